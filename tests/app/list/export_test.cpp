// Exporting results: the saved file and the clipboard carry the same bytes; saving never
// leaves a half-written file and says when it failed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "dialogs/message_dialog.h"
#include "list/export.h"
#include "list/rows.h"
#include "list/verify.h"
#include "os/text.h"
#include "testing/readback.h"
#include "testing/test_hooks.h"
#include "tests/support/app_fixture.h"
#include "tests/support/message_dialog_script.h"
#include "tests/support/temp_folder.h"
#include "widgets/clipboard.h"
#include "widgets/controls.h"
#include "widgets/file_dialogs.h"
#include "widgets/file_list.h"
#include "widgets/window.h"

namespace {

class ExportTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Computed, failed and not yet computed rows; a comma and non-ASCII letters in paths.
    AddRow("/data/a,b.txt", u"0a1b2c3d");
    AddRow("/data/failed.bin", u"");
    AddRow("/data/\xc3\xa9t\xc3\xa9.txt", u"ffffffff");
  }
  void AddRow(const std::string& path, const std::u16string& checksum) {
    const int row = RowCount();
    ::AddRow(path);
    SetComputedChecksumText(row, checksum);
  }
  static constexpr char kExpected[] =
      "/data/a,b.txt,0a1b2c3d\r\n/data/failed.bin,\r\n/data/\xc3\xa9t\xc3\xa9.txt,ffffffff\r\n";
  TempFolder temp;
};

TEST_F(ExportTest, SaveWritesOneLinePerRowInUtf8WithoutMark) {
  platform::SetControlText(MainWindow, SourceField, u"/data/");
  platform::ScriptFileDialogAnswers({{temp.path() + "results"}});
  SaveResults();
  const platform::FileDialogRecord dialog = platform::LastFileDialog();
  EXPECT_EQ(dialog.title, FixtureText(u"tReqSAVEDATA"));
  // The text format's filters come first, so they stay the preselected default.
  EXPECT_TRUE(dialog.filter.starts_with(FixtureText(u"tReqSAVEPATTERN") + u"|"));
  EXPECT_EQ(dialog.start, "/data/Checksum");
  EXPECT_EQ(ReadFileBytes(temp.path() + "results.txt"), kExpected);
  EXPECT_TRUE(ShownMessageDialogs().empty());
  EXPECT_TRUE(platform::IsWindowEnabled(MainWindow));
}

TEST_F(ExportTest, SaveProposesChecksumInTheDefaultFolderWithoutASource) {
  platform::ScriptFileDialogAnswers({{}});
  SaveResults();
  EXPECT_EQ(platform::LastFileDialog().start, "Checksum");
}

TEST_F(ExportTest, SaveNamesGetTxtOnlyWithoutAnExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"results", "results.txt"},
      {"results.csv", "results.csv"},
      {"results.", "results..txt"},
      {"archive.2024 final", "archive.2024 final.txt"},
  };
  for (const auto& [typed, written] : cases) {
    platform::ScriptFileDialogAnswers({{temp.path() + typed}});
    SaveResults();
    EXPECT_EQ(ReadFileBytes(temp.path() + written), kExpected) << typed;
  }
}

TEST_F(ExportTest, SaveReplacesAnExistingFileWithoutAsking) {
  const std::string target = temp.WriteFile("old.txt", "old content that is longer than the new");
  platform::ScriptFileDialogAnswers({{target}});
  SaveResults();
  EXPECT_EQ(ReadFileBytes(target), kExpected);
  EXPECT_TRUE(ShownMessageDialogs().empty());
}

TEST_F(ExportTest, FailedSaveWarnsAndLeavesTheOldFileWhole) {
  // A folder of that name cannot be replaced by a file.
  const std::string folder = temp.MakeFolder("taken.txt");
  temp.WriteFile("taken.txt/inside", "keep");
  platform::ScriptFileDialogAnswers({{folder}});
  ScriptMessageDialogAnswers({0});
  SaveResults();
  ASSERT_EQ(ShownMessageDialogs().size(), 1u);
  EXPECT_EQ(ShownMessageDialogs()[0].text, FixtureText(u"tReqSAVEERROR"));
  EXPECT_EQ(ShownMessageDialogs()[0].spec.Image, ImageWarning);
  EXPECT_EQ(ReadFileBytes(folder + "/inside"), "keep");
  EXPECT_TRUE(platform::IsWindowEnabled(MainWindow));

  // A folder that does not exist: nothing is created, and the user is told.
  ClearShownMessageDialogs();
  platform::ScriptFileDialogAnswers({{temp.path() + "no/such/folder/out.txt"}});
  ScriptMessageDialogAnswers({0});
  SaveResults();
  ASSERT_EQ(ShownMessageDialogs().size(), 1u);
  struct stat info {};
  EXPECT_NE(stat((temp.path() + "no").c_str(), &info), 0);
}

TEST_F(ExportTest, ClipboardHoldsTheSameTextAsTheSavedFile) {
  ScriptMessageDialogAnswers({0});
  CopyResults();
  EXPECT_EQ(platform::ClipboardText(), platform::Utf8ToUtf16(kExpected));
  ASSERT_EQ(ShownMessageDialogs().size(), 1u);
  EXPECT_EQ(ShownMessageDialogs()[0].text, FixtureText(u"tReqCLIPBOARD"));
  EXPECT_EQ(ShownMessageDialogs()[0].spec.Height, 120);
  EXPECT_EQ(AppState.NoticePreset.Height, 160);
}

// A name that is not UTF-8 is saved with its own bytes (the saved line names a file that
// exists); the clipboard carries the text the list shows. A line feed in a name never splits
// the row's line in either.
TEST_F(ExportTest, SaveKeepsNativeNameBytesClipboardStaysUnicode) {
  ClearRows();
  AddRow("/d/caf\xe9.txt", u"00000001");
  AddRow("/d/a\nb", u"00000002");
  platform::ScriptFileDialogAnswers({{temp.path() + "native.txt"}});
  SaveResults();
  EXPECT_EQ(ReadFileBytes(temp.path() + "native.txt"),
            "/d/caf\xe9.txt,00000001\r\n/d/a\xef\xbf\xbd"
            "b,00000002\r\n");
  ScriptMessageDialogAnswers({0});
  CopyResults();
  EXPECT_EQ(platform::ClipboardText(),
            u"/d/caf\ufffd.txt,00000001\r\n/d/a\ufffd"
            "b,00000002\r\n");
}

// A name with a right-to-left override cannot turn itself around on screen: the list and its
// tool tip show the control as a visible mark, while the saved file, the copied results and the
// copied path keep the name's own characters.
TEST_F(ExportTest, DirectionControlIsShownAsAMarkButExportedAsItIs) {
  ClearRows();
  const std::string name = "/d/invoice\xe2\x80\xaegpj.exe";  // U+202E before "gpj.exe"
  AddRow(name, u"00000001");
  const std::u16string shown = u"/d/invoice\u27e8U+202E\u27e9gpj.exe";
  EXPECT_EQ(platform::ListCellText(MainWindow, FileList, 0, 0), shown);
  EXPECT_EQ(platform::ListCellToolTip(MainWindow, FileList, 0, 0), shown);
  platform::ScriptFileDialogAnswers({{temp.path() + "bidi.txt"}});
  SaveResults();
  EXPECT_EQ(ReadFileBytes(temp.path() + "bidi.txt"), name + ",00000001\r\n");
  ScriptMessageDialogAnswers({0});
  CopyResults();
  EXPECT_EQ(platform::ClipboardText(), platform::Utf8ToUtf16(name + ",00000001\r\n"));
  platform::ListSelectOnly(MainWindow, FileList, 0);
  CopyPathOfSelection();
  EXPECT_EQ(platform::ClipboardText(), platform::Utf8ToUtf16(name));
}

TEST_F(ExportTest, EmptyListExportsNothing) {
  ClearRows();
  ScriptMessageDialogAnswers({0});
  CopyResults();
  EXPECT_EQ(platform::ClipboardText(), u"");
}

// Every notice after a failed save tells the truth about the file on disk. Root runs these (as
// CI does): the link's owner, the small disk and the user who may not create files need it.
class SaveFailureTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    if (geteuid() != 0) {
      GTEST_SKIP() << "needs root to act as other users and mount a small disk";
    }
    AppState.StringTable[u"tReqSAVEDAMAGED"] = u"damaged: %1";
    AppState.StringTable[u"tReqSAVELINK"] = u"another user's link: %1";
  }
  static constexpr uid_t kSaver = 60102;
  static constexpr uid_t kOtherUser = 60101;
};

TEST_F(SaveFailureTest, AnotherUsersLinkIsRefusedAndTheNoticeNamesIt) {
  // Root saves too: only a link of the saver or of root is followed.
  const std::string mine = temp.WriteFile("mine.txt", "mine");
  const std::string link = temp / "Checksum.txt";
  ASSERT_EQ(symlink(mine.c_str(), link.c_str()), 0);
  ASSERT_EQ(lchown(link.c_str(), kOtherUser, kOtherUser), 0);
  platform::ScriptFileDialogAnswers({{link}});
  ScriptMessageDialogAnswers({0});
  SaveResults();
  ASSERT_EQ(ShownMessageDialogs().size(), 1u);
  EXPECT_EQ(ShownMessageDialogs()[0].text, u"another user's link: " + platform::Utf8ToUtf16(link));
  EXPECT_EQ(ShownMessageDialogs()[0].spec.Image, ImageWarning);
  EXPECT_EQ(ReadFileBytes(mine), "mine");
  EXPECT_EQ(NamesIn(temp.path()), (std::vector<std::string>{"Checksum.txt", "mine.txt"}));
}

TEST_F(SaveFailureTest, FullDiskSaysTheOldFileIsUnchangedAndItIs) {
  SmallDisk disk;
  if (!disk.Mounted()) {
    GTEST_SKIP() << "no small disk could be mounted here";
  }
  const std::string target = disk.Path() + "/Checksum.txt";
  WriteBytes(target, "old");
  // Fills the disk to the last byte.
  const int filler = open((disk.Path() + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(filler, 0);
  const std::string block(4096, 'f');
  while (write(filler, block.data(), block.size()) > 0) {
  }
  close(filler);
  platform::ScriptFileDialogAnswers({{target}});
  ScriptMessageDialogAnswers({0});
  SaveResults();
  ASSERT_EQ(ShownMessageDialogs().size(), 1u);
  EXPECT_EQ(ShownMessageDialogs()[0].text, FixtureText(u"tReqSAVEERROR"));
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_EQ(NamesIn(disk.Path()), (std::vector<std::string>{"Checksum.txt", "filler"}));
}

// A user who may write the file but not create files in its folder: the file is rewritten in
// place, and a write that fails after its first byte (the file size limit stops it) is reported
// as the damage it is, naming the file.
TEST_F(SaveFailureTest, InPlaceSaveFailingPartWaySaysTheFileIsDamaged) {
  const std::string folder = temp.MakeFolder("results");
  const std::string target = folder + "/Checksum.txt";
  WriteBytes(target, std::string(200, 'o'));
  ASSERT_EQ(chown(target.c_str(), kSaver, kSaver), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  platform::ScriptFileDialogAnswers({{target}});
  ScriptMessageDialogAnswers({0});
  const std::u16string expected = u"damaged: " + platform::Utf8ToUtf16(target);
  EXPECT_EQ(RunAsUser(kSaver,
                      [&expected] {
                        std::signal(SIGXFSZ, SIG_IGN);
                        const rlimit small{16, 16};
                        if (setrlimit(RLIMIT_FSIZE, &small) != 0)
                          return false;
                        SaveResults();
                        return ShownMessageDialogs().size() == 1 &&
                               ShownMessageDialogs()[0].text == expected;
                      }),
            true);
  EXPECT_EQ(ReadFileBytes(target), std::string(kExpected, 16) + std::string(200 - 16, 'o'));
}

// Killed while it rewrites a file in place (here by the file size limit's signal, after the first
// bytes), the program leaves a note; the next start warns that the file may be damaged, once.
TEST_F(SaveFailureTest, InPlaceSaveKilledMidWriteIsReportedAtTheNextStart) {
  AppState.StringTable[u"tReqSAVEINTERRUPTED"] = u"interrupted: %1";
  const std::string prefs = temp.MakeFolder("prefs");
  ASSERT_EQ(chown(prefs.c_str(), kSaver, kSaver), 0);
  AppState.PrefsHome = prefs + "/";
  const std::string folder = temp.MakeFolder("results");
  const std::string target = folder + "/Checksum.txt";
  WriteBytes(target, std::string(200, 'o'));
  ASSERT_EQ(chown(target.c_str(), kSaver, kSaver), 0);
  platform::ScriptFileDialogAnswers({{target}});
  ASSERT_LT(target.size() + 16, 64u) << "the note must fit under the limit";
  const std::optional<bool> saved = RunAsUser(kSaver, [] {
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit small{64, 64};
    const rlimit noCore{0, 0};
    if (setrlimit(RLIMIT_FSIZE, &small) != 0 || setrlimit(RLIMIT_CORE, &noCore) != 0)
      return false;
    SaveResults();
    return true;
  });
  EXPECT_FALSE(saved.has_value()) << "the saver was not killed mid-write";
  EXPECT_EQ(ReadFileBytes(target), std::string(kExpected, 64) + std::string(200 - 64, 'o'));

  ScriptMessageDialogAnswers({0});
  ReportInterruptedSave();
  ASSERT_EQ(ShownMessageDialogs().size(), 1u);
  EXPECT_EQ(ShownMessageDialogs()[0].text, u"interrupted: " + platform::Utf8ToUtf16(target));
  EXPECT_EQ(ShownMessageDialogs()[0].spec.Image, ImageWarning);
  ClearShownMessageDialogs();
  ReportInterruptedSave();
  EXPECT_TRUE(ShownMessageDialogs().empty()) << "told twice";
}

// A note of a save that another running instance is making right now is no interruption: it is
// left alone. A note that cannot be read as one is removed without a word.
TEST_F(ExportTest, NoteOfARunningSaveOrAnUnreadableOneGivesNoWarning) {
  AppState.PrefsHome = temp.path();
  const std::string note = temp / "Sumvane.saving";
  const struct {
    const char* name;
    std::string text;
    bool kept;
  } cases[] = {
      {"another instance still saving", "1\n/data/Checksum.txt", true},
      {"no process number", "x\n/data/Checksum.txt", false},
      {"an empty process number", "\n/data/Checksum.txt", false},
      {"no file named", std::to_string(getpid() + 1000000) + "\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(note, c.text);
    ReportInterruptedSave();
    EXPECT_TRUE(ShownMessageDialogs().empty());
    EXPECT_EQ(ReadBytes(note).has_value(), c.kept);
  }
}

}  // namespace
