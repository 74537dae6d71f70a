// Taking files in: the open dialog, drops of files and folders, and the command line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "list/intake.h"
#include "list/rows.h"
#include "main/event_loop.h"
#include "main/startup.h"
#include "os/files.h"
#include "testing/readback.h"
#include "testing/test_hooks.h"
#include "tests/support/app_fixture.h"
#include "tests/support/message_dialog_script.h"
#include "tests/support/temp_folder.h"
#include "widgets/controls.h"
#include "widgets/events.h"
#include "widgets/file_dialogs.h"
#include "widgets/file_list.h"
#include "widgets/window.h"

namespace {

class IntakeTest : public MainWindowTest {
 protected:
  int Rows() { return RowCount(); }
  std::u16string Row(int row) { return platform::ListCellText(MainWindow, FileList, row, 0); }
  std::u16string Source() { return platform::ControlText(MainWindow, SourceField); }
  bool Enabled(int control) { return platform::IsControlEnabled(MainWindow, control); }
  static std::u16string U(const std::string& text) {
    return std::u16string(text.begin(), text.end());
  }
  TempFolder temp;
};

TEST_F(IntakeTest, BrowseAppendsTheChosenFilesAndTakesTheFirstOnesFolder) {
  platform::SetControlText(MainWindow, SourceField, U(temp.path() + "start/x"));
  platform::ScriptFileDialogAnswers({{"/a/one.txt", "/b/two.txt"}});
  BrowseForFiles();
  const platform::FileDialogRecord dialog = platform::LastFileDialog();
  EXPECT_EQ(dialog.title, FixtureText(u"tReqOPENFILE"));
  EXPECT_EQ(dialog.filter, FixtureText(u"tReqOPENPATTERN"));
  EXPECT_EQ(dialog.start, temp.path() + "start/");
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Row(0), u"/a/one.txt");
  EXPECT_EQ(Row(1), u"/b/two.txt");
  EXPECT_EQ(RowImage(0), ImageRowQueued);
  EXPECT_EQ(Source(), u"/a/");
  EXPECT_TRUE(Enabled(DeleteAllButton));
  EXPECT_TRUE(Enabled(CalculateButton));
  EXPECT_FALSE(Enabled(ClipboardButton));  // until the list reports activity
}

TEST_F(IntakeTest, TypedNameInTheOpenDialogBecomesARowEvenWhenTheFileIsMissing) {
  temp.WriteFile("present.txt", "x");
  temp.WriteFile("sub/inside.txt", "y");
  const struct {
    std::string typed;  // inside the temporary folder
    bool becomesRow;
  } cases[] = {
      {"missing.txt", true},
      {"present.txt", true},
      {"sub", false},  // a folder is opened in the dialog, not returned
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ClearRows();
    platform::SetControlText(MainWindow, SourceField, u"");
    platform::TypeIntoNextOpenDialog(temp.path() + c.typed);
    BrowseForFiles();
    ASSERT_EQ(Rows(), c.becomesRow ? 1 : 0);
    if (c.becomesRow) {
      EXPECT_EQ(RowPath(0), temp.path() + c.typed);
      EXPECT_EQ(Source(), U(temp.path()));
    }
  }
}

TEST_F(IntakeTest, CancelledBrowseChangesNothing) {
  platform::ScriptFileDialogAnswers({{}});
  BrowseForFiles();
  EXPECT_EQ(Rows(), 0);
  EXPECT_FALSE(Enabled(CalculateButton));
}

TEST_F(IntakeTest, DroppedFolderGivesItsFilesSortedButNotItsSubFolders) {
  temp.WriteFile("drop/b.txt", "b");
  temp.WriteFile("drop/A.txt", "a");
  temp.WriteFile("drop/.hidden", "h");
  temp.WriteFile("drop/sub/deep.txt", "d");
  AddDroppedPaths({temp.path() + "drop"});
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(Row(0), U(temp.path() + "drop/.hidden"));
  EXPECT_EQ(Row(1), U(temp.path() + "drop/A.txt"));
  EXPECT_EQ(Row(2), U(temp.path() + "drop/b.txt"));
  EXPECT_EQ(Source(), U(temp.path() + "drop/"));
}

TEST_F(IntakeTest, EmptyFolderAddsNothingButSetsTheSourceWhenRowsExist) {
  const std::string empty = temp.MakeFolder("empty");
  AddPath(empty);
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(Source(), u"");
  EXPECT_FALSE(Enabled(CalculateButton));

  AddPath(temp.WriteFile("f.bin", "x"));
  AddPath(empty + "/");  // a trailing separator names the same folder
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(Source(), U(empty + "/"));
}

TEST_F(IntakeTest, SeveralDroppedItemsAddInOrderAndTheLastSetsTheSource) {
  const std::string first = temp.WriteFile("one/1.txt", "1");
  temp.WriteFile("two/2.txt", "2");
  const std::string third = temp.WriteFile("three/3.txt", "3");
  AddDroppedPaths({first, temp.path() + "two", "", temp.path() + "missing", third});
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(Row(1), U(temp.path() + "two/2.txt"));
  EXPECT_EQ(Source(), U(temp.path() + "three/"));
}

TEST_F(IntakeTest, SameFileTwiceGivesTwoRows) {
  const std::string file = temp.WriteFile("twice/f", "x");
  AddPath(file);
  AddPath(temp.path() + "twice");
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Row(0), Row(1));
}

TEST_F(IntakeTest, MissingPathIsIgnoredSilently) {
  AddPath(temp.path() + "nothing-here");
  AddPath("");
  EXPECT_EQ(Rows(), 0);
}

TEST_F(IntakeTest, RelativeCommandLineFileIsAddedUnchangedWithAnEmptySource) {
  const std::string file = temp.WriteFile("relative.txt", "r");
  ASSERT_EQ(chdir(temp.path().c_str()), 0);
  AppState.CommandLineSource = "relative.txt";
  AddStartupPath();
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Row(0), u"relative.txt");
  EXPECT_EQ(Source(), u"");
  ASSERT_EQ(chdir("/"), 0);
}

TEST_F(IntakeTest, NameThatIsNotUtf8KeepsItsBytes) {
  const std::string bytes = temp.path() + "bad\xff\xfe.bin";
  temp.WriteFile("bad\xff\xfe.bin", "content");
  AddPath(temp.path());
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(RowPath(0), bytes);
  EXPECT_NE(Row(0).find(u'\xFFFD'), std::u16string::npos);  // shown with replacement marks
}

TEST_F(IntakeTest, DropFromAFileManagerDecodesItsUriList) {
  const std::string spaced = temp.WriteFile("with space/a b.txt", "x");
  temp.WriteFile("raw\xff.bin", "y");
  const std::string uris = "# a comment line\r\nfile://" + temp.path() + "with%20space\r\n" +
                           "http://example.invalid/ignored\r\nfile://localhost" + temp.path() +
                           "raw%FF.bin\r\n";
  platform::SimulateDrop(MainWindow, FileList, uris);
  const std::optional<platform::Event> drop = platform::PollEvent();
  ASSERT_TRUE(drop.has_value());
  EXPECT_EQ(drop->kind, platform::EventKind::Drop);
  EXPECT_EQ(drop->id, FileList);
  EXPECT_EQ(drop->paths,
            (std::vector<std::string>{temp.path() + "with space", temp.path() + "raw\xff.bin"}));
  DispatchEvent(*drop);
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(RowPath(0), spaced);
  EXPECT_EQ(RowPath(1), temp.path() + "raw\xff.bin");
}

// A dropped name holding a line feed is that one file: never split into two names, of which
// the second would be taken relative to the working folder (where a decoy waits).
TEST_F(IntakeTest, DroppedNameWithALineFeedStaysOneFile) {
  const std::string dropped = temp.WriteFile("drop/a\nb", "real");
  temp.WriteFile("work/b", "decoy");
  ASSERT_EQ(chdir((temp.path() + "work").c_str()), 0);
  platform::SimulateDrop(MainWindow, FileList, "file://" + temp.path() + "drop/a%0Ab\r\n");
  const std::optional<platform::Event> drop = platform::PollEvent();
  ASSERT_TRUE(drop.has_value());
  DispatchEvent(*drop);
  ASSERT_EQ(chdir("/"), 0);
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(RowPath(0), dropped);
}

TEST_F(IntakeTest, DisabledListTakesNoDrop) {
  platform::SetControlEnabled(MainWindow, FileList, false);
  platform::SimulateDrop(MainWindow, FileList, "file://" + temp.path() + "\r\n");
  EXPECT_FALSE(platform::PollEvent().has_value());
}

TEST_F(IntakeTest, OnlyTheFileListTakesDrops) {
  const std::string file = temp.WriteFile("dropped.txt", "x");
  const std::string uris = "file://" + file + "\r\n";
  const int others[] = {SourceField, SourceFrame, BrowseButton, AlgorithmLabel,
                        Md5Option,   JobProgress, SettingsFrame};
  for (const int control : others) {
    platform::SimulateDrop(MainWindow, control, uris);
    EXPECT_EQ(platform::ControlText(MainWindow, SourceField), u"") << "control " << control;
    EXPECT_FALSE(platform::PollEvent().has_value()) << "control " << control;
  }
  EXPECT_EQ(Rows(), 0);
  platform::SimulateDrop(MainWindow, FileList, uris);
  const std::optional<platform::Event> drop = platform::PollEvent();
  ASSERT_TRUE(drop.has_value());
  EXPECT_EQ(drop->id, FileList);
}

// A folder too big to list in one step of the window: files of mixed case, more than one batch
// of them, and a sub-folder that is not entered.
class BigFolderIntakeTest : public IntakeTest {
 protected:
  static constexpr int kFiles = 20000;
  void SetUp() override {
    IntakeTest::SetUp();
    big = temp.MakeFolder("big");
    for (int file = 0; file < kFiles; ++file) {
      const std::string name = big + "/" + "aBcD"[file % 4] + std::to_string(file);
      const int fd = open(name.c_str(), O_CREAT | O_WRONLY, 0600);
      ASSERT_GE(fd, 0);
      close(fd);
    }
    temp.MakeFolder("big/sub");
  }
  // The rows a listing in one step gives: the folder's files in ListFolder's order.
  std::vector<std::string> RowsOfAListingInOneStep() const {
    std::vector<std::string> rows;
    const std::optional<std::vector<platform::FolderEntry>> listing = platform::ListFolder(big);
    for (const platform::FolderEntry& entry :
         listing.value_or(std::vector<platform::FolderEntry>{})) {
      if (!entry.isFolder)
        rows.push_back(big + "/" + entry.name);
    }
    return rows;
  }
  // Runs the window's loop until the intake ends; the row counts seen after each event.
  std::vector<int> RunUntilIntakeEnds() {
    std::vector<int> counts;
    RunEventsUntil([&counts] {
      if (counts.empty() || counts.back() != RowCount())
        counts.push_back(RowCount());
      return !IntakeRunning();
    });
    return counts;
  }
  std::vector<std::string> AllRowPaths() {
    std::vector<std::string> paths;
    for (int row = 0; row < Rows(); ++row)
      paths.push_back(RowPath(row));
    return paths;
  }
  std::string big;
};

TEST_F(BigFolderIntakeTest, RowsComeInBatchesInTheOrderOfAListingInOneStep) {
  AddPath(big);
  EXPECT_TRUE(IntakeRunning());
  EXPECT_FALSE(Enabled(CalculateButton));  // the job waits for every row
  EXPECT_FALSE(Enabled(DeleteAllButton));
  const std::vector<int> counts = RunUntilIntakeEnds();
  EXPECT_GT(counts.size(), 2u) << "the rows came in one step";
  EXPECT_EQ(AllRowPaths(), RowsOfAListingInOneStep());
  EXPECT_EQ(Source(), U(big + "/"));
  EXPECT_TRUE(Enabled(CalculateButton));
  EXPECT_TRUE(Enabled(DeleteAllButton));
}

TEST_F(BigFolderIntakeTest, PathsAddedMeanwhileComeAfterItInTheirOrder) {
  const std::string before = temp.WriteFile("before.txt", "b");
  const std::string file = temp.WriteFile("file.txt", "f");
  temp.WriteFile("small/s1", "1");
  temp.WriteFile("small/s2", "2");
  AddPath(before);
  AddDroppedPaths({big, file, temp.path() + "small"});
  platform::ScriptFileDialogAnswers({{"/chosen/c.txt"}});
  BrowseForFiles();
  EXPECT_EQ(Rows(), 1);  // the drop waits for the big folder
  RunUntilIntakeEnds();
  std::vector<std::string> expected = {before};
  for (const std::string& row : RowsOfAListingInOneStep())
    expected.push_back(row);
  expected.insert(expected.end(),
                  {file, temp.path() + "small/s1", temp.path() + "small/s2", "/chosen/c.txt"});
  EXPECT_EQ(AllRowPaths(), expected);
  EXPECT_EQ(Source(), u"/chosen/");
}

// A click on Calculate or Remove all queued as the folder came in does nothing until its rows
// are all in: the job would count only some, and the list would fill again after emptying.
TEST_F(BigFolderIntakeTest, CalculateAndRemoveAllWaitForTheWholeFolder) {
  AddPath(big);
  DispatchEvent({platform::EventKind::Control, MainWindow, CalculateButton, {}});
  DispatchEvent({platform::EventKind::Control, MainWindow, DeleteAllButton, {}});
  EXPECT_EQ(AppState.JobRunning, 0);
  EXPECT_TRUE(ShownMessageDialogs().empty());
  RunUntilIntakeEnds();
  EXPECT_EQ(Rows(), kFiles);
}

// A list named with "--verify" beside a big folder is matched once every row is in: before, its
// entries for rows still to come would be added again as rows of their own.
TEST_F(BigFolderIntakeTest, StartupListIsMatchedAgainstTheWholeFolder) {
  const std::vector<std::string> rows = RowsOfAListingInOneStep();
  const char* kSha256OfNothing = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  const std::string list =
      temp.WriteFile("SHA256SUMS", std::string(kSha256OfNothing) + "  " + rows.front() + "\n" +
                                       kSha256OfNothing + "  " + rows.back() + "\n");
  AppState.CommandLineSource = big;
  AppState.CommandLineVerifyList = list;
  ScriptMessageDialogAnswers({0, 0});
  platform::DestroyWindow(MainWindow);
  ClearRows();
  ASSERT_TRUE(OpenStartWindow());
  RunUntilIntakeEnds();
  EXPECT_EQ(AllRowPaths(), rows);
  EXPECT_FALSE(RowExpectations(0).empty());
  EXPECT_FALSE(RowExpectations(kFiles - 1).empty());
}

TEST_F(BigFolderIntakeTest, StoppingEndsTheListerAndLaterBatchesAddNothing) {
  AddPath(big);
  AddPath(temp.WriteFile("after.txt", "a"));
  StopIntake();
  EXPECT_FALSE(IntakeRunning());
  const int rows = Rows();
  while (const std::optional<platform::Event> event = platform::PollEvent())
    DispatchEvent(*event);
  EXPECT_EQ(Rows(), rows);
  EXPECT_LT(rows, kFiles);
}

TEST_F(IntakeTest, NoStartupPathAddsNothing) {
  AppState.CommandLineSource.clear();
  AddStartupPath();
  EXPECT_EQ(Rows(), 0);
}

}  // namespace

// A folder's listing tells regular files from the rest, and the row keeps that, so the job can
// open a listed file without looking at it first; a FIFO, a link to one, or a path added on its
// own is looked at before it is opened.
TEST_F(IntakeTest, RowsRememberWhetherTheListingFoundARegularFile) {
  temp.WriteFile("kinds/a.txt", "a");
  ASSERT_EQ(mkfifo((temp.path() + "kinds/b.pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink("a.txt", (temp.path() + "kinds/c.link").c_str()), 0);
  ASSERT_EQ(symlink("b.pipe", (temp.path() + "kinds/d.link").c_str()), 0);
  AddPath(temp.path() + "kinds");
  AddPath(temp.path() + "kinds/a.txt");
  const bool expected[] = {true, false, true, false, false};
  ASSERT_EQ(RowCount(), 5);
  for (int row = 0; row < 5; ++row)
    EXPECT_EQ(RowListedAsRegularFile(row), expected[row]) << row;
}
