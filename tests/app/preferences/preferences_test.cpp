/*
 * Tests where the preferences file is found, read and written. A file beside the program wins over
 * the per-user file under XDG_CONFIG_HOME or HOME; with neither file present the per-user folder
 * is created, and without HOME the working folder holds the file. The Preferences fixture gives
 * each test its own program and home folders under a temporary root, pins the locale variables,
 * and restores them and the working folder afterwards. Other tests cover the locale-to-language
 * mapping, the per-user folder rule, round trips of every setting, and where the data folder is
 * taken from.
 */
#include "preferences/preferences.h"
#include "tests/support/app_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "os/files.h"
#include "state/app_state.h"
#include "tests/support/system_seams.h"
#include "tests/support/temp_folder.h"

namespace {

// saved_ holds one value per name in this order, and TearDown restores them by index, so the two
// must stay aligned.
constexpr const char* kEnvironmentNames[] = {"HOME", "XDG_CONFIG_HOME", "LC_ALL", "LC_MESSAGES",
                                             "LANG"};

// The file written for the initial settings with the language en_GB.
constexpr char kDefaultFileForEnGb[] =
    "\xEF\xBB\xBF\r\n"
    "; Sumvane Preferences\r\n"
    "[Language]\r\n"
    "Language = en_GB\r\n"
    "[General]\r\n"
    "Fingerprint = 0\r\n"
    "Bits = 0\r\n"
    "[Window]\r\n"
    "WindowWidth = 840\r\n"
    "WindowHeight = 600\r\n";

// An empty optional unsets the variable, which is not the same as setting it to an empty string:
// SetUp does one for XDG_CONFIG_HOME and the other for LC_ALL.
void SetEnvironment(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

// Any kind other than Missing counts, so a folder at the path also exists.
bool Exists(const std::string& path) {
  return platform::KindOfPath(path) != platform::PathKind::Missing;
}

// A program folder and a home folder of their own; the locale is German unless a test says
// otherwise.
class Preferences : public ::testing::Test {
 protected:
  // Each variable is saved before anything changes, with nullopt recording that it was absent, so
  // TearDown can restore absence too. The working folder is saved because one test changes it;
  // getcwd(nullptr, 0) allocates the buffer, which is freed once copied. Both mkdir calls must
  // succeed, so the root must be new for each test.
  void SetUp() override {
    for (const char* name : kEnvironmentNames) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    char* cwd = getcwd(nullptr, 0);
    workingFolder_ = cwd;
    free(cwd);

    ASSERT_EQ(mkdir(programFolder().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(home().c_str(), 0755), 0);
    platform::SetProgramFolderForTests(programFolder());
    SetEnvironment("HOME", home());
    SetEnvironment("XDG_CONFIG_HOME", std::nullopt);
    // LC_ALL is set to empty rather than left as inherited; the locale rows below show that an
    // empty LC_ALL falls through to LC_MESSAGES and then LANG. That makes LANG the source of the
    // guessed language, de_DE unless a test changes it.
    SetEnvironment("LC_ALL", "");
    SetEnvironment("LC_MESSAGES", std::nullopt);
    SetEnvironment("LANG", "de_DE.UTF-8");
    ResetAppState();
  }

  // The program-folder override is cleared with an empty string, and the state is reset so no
  // setting leaks into the next test.
  void TearDown() override {
    for (size_t i = 0; i < saved_.size(); ++i)
      SetEnvironment(kEnvironmentNames[i], saved_[i]);
    platform::SetProgramFolderForTests("");
    ASSERT_EQ(chdir(workingFolder_.c_str()), 0);
    ResetAppState();
  }

  // The program folder ends in a slash because AppState.ProgramFolder and PrefsHome are compared
  // with it directly. home() has no slash, and perUserFolder() adds "/.config/…" with a trailing
  // slash.
  std::string programFolder() const { return root_ / "program/"; }
  std::string home() const { return root_ / "home"; }
  std::string perUserFolder() const { return home() + "/.config/Morvandel/Sumvane/"; }
  // The per-user folder chain is created first because the home folder starts empty.
  void WritePerUserFile(const std::string& bytes) const {
    platform::CreateFolders(perUserFolder());
    WriteBytes(perUserFolder() + "Sumvane.prefs", bytes);
  }

  // Paths under the root are joined with `/` and compared as strings.
  TempFolder root_;

 private:
  std::vector<std::optional<std::string>> saved_;
  std::string workingFolder_;
};

// A file in the program folder sets Algorithm to 3 from Fingerprint and WindowWidth to 1000; the
// absent WindowHeight keeps 600. PrefsFolder is still worked out from HOME, but PrefsHome points
// at the program folder and Language stays empty.
TEST_F(Preferences, FileBesideTheProgramWinsAndNoPerUserFolderIsMade) {
  WriteBytes(programFolder() + "Sumvane.prefs",
             "[General]\nFingerprint = 3\n[Window]\nWindowWidth = 1000\n");
  LocatePreferences();
  EXPECT_EQ(AppState.ProgramFolder, programFolder());
  EXPECT_EQ(AppState.PrefsFolder, perUserFolder());
  EXPECT_EQ(AppState.PrefsHome, programFolder());
  EXPECT_EQ(AppState.Algorithm, 3);
  EXPECT_EQ(AppState.WindowWidth, 1000);
  EXPECT_EQ(AppState.WindowHeight, 600);
  EXPECT_EQ(AppState.Language, u"");  // not guessed for a file beside the program

  AppState.Language = u"en_GB";
  // Saving rewrites the program-folder file with every key, in a fixed group order with CRLF line
  // ends, and nothing is created under home.
  ASSERT_TRUE(SavePreferences());
  EXPECT_FALSE(Exists(home() + "/.config"));
  EXPECT_EQ(ReadBytes(programFolder() + "Sumvane.prefs"),
            "\xEF\xBB\xBF\r\n; Sumvane Preferences\r\n[Language]\r\nLanguage = en_GB\r\n"
            "[General]\r\nFingerprint = 3\r\nBits = 0\r\n"
            "[Window]\r\nWindowWidth = 1000\r\nWindowHeight = 600\r\n");
}

// Even when a per-user file names fr_FR and Fingerprint 2, the program-folder value 1 wins and the
// per-user file's language is not read.
TEST_F(Preferences, FileBesideTheProgramWinsOverThePerUserFile) {
  WriteBytes(programFolder() + "Sumvane.prefs", "[General]\nFingerprint = 1\n");
  WritePerUserFile("[Language]\nLanguage = fr_FR\n[General]\nFingerprint = 2\n");
  LocatePreferences();
  EXPECT_EQ(AppState.PrefsHome, programFolder());
  EXPECT_EQ(AppState.Algorithm, 1);
  EXPECT_EQ(AppState.Language, u"");
}

// With no file anywhere, LocatePreferences creates the per-user folder but writes no file. The
// first save then writes the full default file, with en_GB taken from LANG, and that file is the
// folder's only entry.
TEST_F(Preferences, NoFileAnywhereMakesThePerUserFolderAndWritesThere) {
  SetEnvironment("LANG", "en_GB.UTF-8");
  LocatePreferences();
  EXPECT_EQ(AppState.PrefsHome, perUserFolder());
  EXPECT_EQ(platform::KindOfPath(perUserFolder()), platform::PathKind::Folder);
  EXPECT_FALSE(Exists(perUserFolder() + "Sumvane.prefs"));  // only written at exit
  EXPECT_EQ(AppState.Language, u"en_GB");

  ASSERT_TRUE(SavePreferences());
  EXPECT_EQ(ReadBytes(perUserFolder() + "Sumvane.prefs"), kDefaultFileForEnGb);
  EXPECT_FALSE(Exists(programFolder() + "Sumvane.prefs"));
  EXPECT_EQ(NamesIn(perUserFolder()), std::vector<std::string>{"Sumvane.prefs"});
}

// The same file is read from two places. From the per-user folder, the empty Language is replaced
// by de_DE from LANG; from the program folder it stays empty. Bits 2 is read in both cases, and
// ResetAppState in between keeps the first result from carrying over.
TEST_F(Preferences, EmptyLanguageIsGuessedOnlyForThePerUserFile) {
  const std::string file = "[Language]\nLanguage =\n[General]\nBits = 2\n";
  WritePerUserFile(file);
  LocatePreferences();
  EXPECT_EQ(AppState.PrefsHome, perUserFolder());
  EXPECT_EQ(AppState.Language, u"de_DE");
  EXPECT_EQ(AppState.Bits, 2);

  ResetAppState();
  WriteBytes(programFolder() + "Sumvane.prefs", file);
  LocatePreferences();
  EXPECT_EQ(AppState.PrefsHome, programFolder());
  EXPECT_EQ(AppState.Language, u"");
  EXPECT_EQ(AppState.Bits, 2);
}

// Group and key names match regardless of case, CRLF line ends are accepted, and spaces around '='
// are optional. Algorithm and Bits, preset to 4 and 3, come back as 0, so a load starts from
// initial values rather than merging into the current ones.
TEST_F(Preferences, FileWithOnlyTheWindowGroupKeepsOtherDefaults) {
  WritePerUserFile("[window]\r\nwindowwidth = 1024\r\nWINDOWHEIGHT=700\r\n");
  AppState.Algorithm = 4;  // what the file does not name takes its initial value
  AppState.Bits = 3;
  LocatePreferences();
  EXPECT_EQ(AppState.Algorithm, 0);
  EXPECT_EQ(AppState.Bits, 0);
  EXPECT_EQ(AppState.WindowWidth, 1024);
  EXPECT_EQ(AppState.WindowHeight, 700);
  EXPECT_EQ(AppState.Language, u"de_DE");
}

// An absolute XDG_CONFIG_HOME takes the per-user folder under it and creates that folder; HOME's
// .config is never made.
TEST_F(Preferences, XdgConfigHomeComesBeforeHome) {
  SetEnvironment("XDG_CONFIG_HOME", root_ / "config");
  LocatePreferences();
  EXPECT_EQ(AppState.PrefsFolder, root_ / "config/Morvandel/Sumvane/");
  EXPECT_EQ(AppState.PrefsHome, AppState.PrefsFolder);
  EXPECT_EQ(platform::KindOfPath(AppState.PrefsFolder), platform::PathKind::Folder);
  EXPECT_FALSE(Exists(home() + "/.config"));
}

// With HOME unset and no XDG_CONFIG_HOME, PrefsFolder and PrefsHome are empty and the file in the
// working folder is read. Reloading from that folder by its full path shows the save also landed
// there.
TEST_F(Preferences, WithoutHomeTheWorkingFolderHoldsTheFile) {
  SetEnvironment("HOME", std::nullopt);
  ASSERT_EQ(mkdir((root_ / "work").c_str(), 0755), 0);
  ASSERT_EQ(chdir((root_ / "work").c_str()), 0);
  WriteBytes(root_ / "work/Sumvane.prefs", "[General]\nFingerprint = 2\n");
  LocatePreferences();
  EXPECT_EQ(AppState.PrefsFolder, "");
  EXPECT_EQ(AppState.PrefsHome, "");
  EXPECT_EQ(AppState.Algorithm, 2);
  AppState.Algorithm = 1;
  ASSERT_TRUE(SavePreferences());
  ResetAppState();
  ASSERT_TRUE(LoadPreferences(root_ / "work/"));
  EXPECT_EQ(AppState.Algorithm, 1);
}

// Each row is saved, state is reset, and the file is loaded back. The values include non-ASCII
// language text, INT64_MAX, INT64_MIN and out-of-range choices, which all return unchanged, so
// this layer does no range checking. PrefsHome is set again on each pass because ResetAppState
// clears it.
TEST_F(Preferences, EverySettingSurvivesSaveAndLoad) {
  struct Settings {
    std::u16string language;
    int64_t algorithm, bits, width, height;
  };
  const Settings rows[] = {
      {u"en_US", 1, 0, 800, 500}, {u"sr_Latn_RS", 3, 1, 1024, 768},
      {u"fr_FR", 3, 2, 1, 1},     {u"\u00E9l\u00E8ve", 4, 3, -5, INT64_MAX},
      {u"", 9, -1, INT64_MIN, 0},  // out-of-range choices are written back as they are
  };
  AppState.PrefsHome = programFolder();
  for (const Settings& row : rows) {
    AppState.Language = row.language;
    AppState.Algorithm = row.algorithm;
    AppState.Bits = row.bits;
    AppState.WindowWidth = row.width;
    AppState.WindowHeight = row.height;
    ASSERT_TRUE(SavePreferences());
    ResetAppState();
    ASSERT_TRUE(LoadPreferences(programFolder()));
    EXPECT_EQ(AppState.Language, row.language);
    EXPECT_EQ(AppState.Algorithm, row.algorithm);
    EXPECT_EQ(AppState.Bits, row.bits);
    EXPECT_EQ(AppState.WindowWidth, row.width);
    EXPECT_EQ(AppState.WindowHeight, row.height);
    AppState.PrefsHome = programFolder();
  }
}

// A folder with no file makes LoadPreferences return false and leaves every setting as it was,
// unlike a successful load, which resets settings the file does not name.
TEST_F(Preferences, MissingFileLeavesAppStateUntouched) {
  AppState.Algorithm = 4;
  AppState.Language = u"nl_NL";
  EXPECT_FALSE(LoadPreferences(root_ / "nowhere/"));
  EXPECT_EQ(AppState.Algorithm, 4);
  EXPECT_EQ(AppState.Language, u"nl_NL");
}

// A missing target folder makes SavePreferences fail, and the folder is not created.
TEST_F(Preferences, SaveReportsAFolderThatCannotBeWritten) {
  AppState.PrefsHome = root_ / "nowhere/";
  EXPECT_FALSE(SavePreferences());
  EXPECT_FALSE(Exists(root_ / "nowhere"));
}

// A locale value is outside the program's control; a line break in it must not smuggle entries
// into the file.
TEST_F(Preferences, LanguageWithALineBreakCannotAddSettings) {
  // LANG carries CR LF and a whole group line. After a save and reload, Algorithm is still 0 and
  // Language is empty, so none of that text became a setting.
  SetEnvironment("LANG", "xx\r\n[General]\r\nFingerprint = 4");
  LocatePreferences();
  ASSERT_TRUE(SavePreferences());
  ResetAppState();
  ASSERT_TRUE(LoadPreferences(perUserFolder()));
  EXPECT_EQ(AppState.Algorithm, 0);
  EXPECT_EQ(AppState.Language, u"");
}

// LC_ALL is used first, then LC_MESSAGES, then LANG, and an empty variable is skipped. Text after
// '.' and after '@' is dropped, and '-' becomes '_'. An empty value, C, C.UTF-8, POSIX or a value
// with only a codeset all give en_GB, and a non-empty LC_ALL of "C" still wins over LANG.
TEST(PreferencesLocale, LanguageKeyFollowsTheLocaleVariables) {
  struct Row {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    std::u16string key;
  };
  const Row rows[] = {
      {"", "", "de_DE.UTF-8", u"de_DE"},
      {"", "", "sr_RS@latin", u"sr_RS"},
      {"", "", "de_DE.UTF-8@euro", u"de_DE"},
      {"", "", "sr-Latn-RS", u"sr_Latn_RS"},
      {"", "", "en_US", u"en_US"},
      {"", "fr_FR.UTF-8", "de_DE.UTF-8", u"fr_FR"},
      {"it_IT", "fr_FR", "de_DE", u"it_IT"},
      {"", "", "", u"en_GB"},
      {"", "", "C", u"en_GB"},
      {"", "", "C.UTF-8", u"en_GB"},
      {"", "", "POSIX", u"en_GB"},
      {"C", "", "de_DE.UTF-8", u"en_GB"},  // LC_ALL overrides, even when it says "no language"
      {"", "", ".UTF-8", u"en_GB"},
      {"", "", "pt_BR.ISO-8859-1", u"pt_BR"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.lcAll) + "|" + row.lcMessages + "|" + row.lang);
    EXPECT_EQ(LanguageKeyFromLocale(row.lcAll, row.lcMessages, row.lang), row.key);
  }
}

// An absolute XDG_CONFIG_HOME wins, and a trailing slash is not doubled. A relative one is ignored
// in favour of HOME, and HOME "/" gives "/.config/…". With neither usable the result is empty,
// which is the working-folder case above.
TEST(PreferencesLocale, PerUserFolderFollowsXdgConfigHomeThenHome) {
  struct Row {
    const char* xdg;
    const char* home;
    const char* folder;
  };
  const Row rows[] = {
      {"/x/config", "/home/u", "/x/config/Morvandel/Sumvane/"},
      {"/x/config/", "/home/u", "/x/config/Morvandel/Sumvane/"},
      {"", "/home/u", "/home/u/.config/Morvandel/Sumvane/"},
      {"", "/home/u/", "/home/u/.config/Morvandel/Sumvane/"},
      {"relative/config", "/home/u", "/home/u/.config/Morvandel/Sumvane/"},
      {"/x/config", "", "/x/config/Morvandel/Sumvane/"},
      {"", "/", "/.config/Morvandel/Sumvane/"},
      {"", "", ""},
      {"relative/config", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.xdg) + "|" + row.home);
    EXPECT_EQ(PerUserPrefsFolder(row.xdg, row.home), row.folder);
  }
}

}  // namespace

// Where the language pack and the help files are looked for, from the program's folder.
TEST_F(Preferences, DataFolderIsBesideTheProgramWhenThePackIsThereElseTheInstalledOne) {
  // The data folder is the program folder when the language pack is there; otherwise it is a share
  // folder two levels up. The pack is removed at the start of each case so the first case's file
  // cannot affect the second, and only its presence differs between cases.
  struct Case {
    const char* name;
    bool packBesideProgram;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a build tree: the pack beside the program", true, programFolder()},
      {"installed: the data folder named from the program's", false,
       programFolder() + "../../share/sumvane/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove((programFolder() + "Sumvane.lang").c_str());
    if (c.packBesideProgram)
      WriteBytes(programFolder() + "Sumvane.lang", "PK");
    EXPECT_EQ(DataFolderOf(programFolder()), c.expected);
    LocatePreferences();
    EXPECT_EQ(AppState.DataFolder, c.expected);
  }
}
