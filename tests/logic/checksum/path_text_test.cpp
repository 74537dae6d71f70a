#include "checksum/path_text.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

#include "os/text.h"

namespace {

struct PathCase {
  const char* path;
  const char* expected;
};

TEST(PathText, WithTrailingSeparatorAppendsOneSlash) {
  const PathCase cases[] = {
      {"", ""},
      {"/", "/"},
      {"/tmp", "/tmp/"},
      {"/tmp/", "/tmp/"},
      {"relative", "relative/"},
      {"dir\\", "dir\\/"},  // a backslash is a name character here, not the separator
      {"/data/\xff\xfe", "/data/\xff\xfe/"},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(WithTrailingSeparator(std::string(c.path)), c.expected) << "'" << c.path << "'";
    const bool isUtf8 = std::string(c.path).find('\xff') == std::string::npos;
    if (isUtf8) {
      EXPECT_EQ(WithTrailingSeparator(platform::Utf8ToUtf16(c.path)),
                platform::Utf8ToUtf16(c.expected))
          << "'" << c.path << "'";
    }
  }
}

TEST(PathText, FolderPartEndsAtTheLastSlashOnly) {
  const PathCase cases[] = {
      {"", ""},
      {"name.txt", ""},
      {"/", "/"},
      {"/a", "/"},
      {"/tmp/a.txt", "/tmp/"},
      {"/tmp/sub/", "/tmp/sub/"},
      // A backslash is an ordinary character of a name.
      {"C:\\x\\y.txt", ""},
      {"a\\b/c", "a\\b/"},
      {"a/b\\c", "a/"},
      {"bs/we\\ird.txt", "bs/"},
      {"bs/trailing\\", "bs/"},
      {"/data/\xff\xfe/file", "/data/\xff\xfe/"},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(FolderPart(std::string(c.path)), c.expected) << "'" << c.path << "'";
  }
  EXPECT_EQ(FolderPart(std::u16string(u"/home/jörg/Grüße.txt")), u"/home/jörg/");
  EXPECT_EQ(FolderPart(std::u16string(u"Grüße.txt")), u"");
}

TEST(PathText, HasExtension) {
  const struct {
    const char16_t* name;
    bool expected;
  } cases[] = {
      {u"results", false},
      {u"results.csv", true},
      {u"results.", false},            // nothing after the dot
      {u"archive.2024 final", false},  // the dot lies before the last blank
      {u"archive.tar.gz", true},
      {u"my results.txt", true},
      {u".bashrc", false},  // the name starts with its only dot
      {u"/home/u/.bashrc", false},
      {u"C:\\u\\.profile", true},  // backslashes are characters of the one name
      {u"dir.d/name", false},      // the dot belongs to a folder
      {u"dir.d\\name", true},      // one name, "d\\name" after its dot
      {u"folder.v2/", false},
      {u"/tmp/out/results.txt", true},
      {u"C:\\out\\résumé.docx", true},
      {u"", false},
      {u".", false},
      {u"..", false},
      {u"a..", false},
      {u"..txt", true},  // the last dot follows another dot, not a separator
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasExtension(c.name), c.expected) << platform::Utf16ToUtf8(c.name);
  }
}

}  // namespace

namespace {

struct ShownNameCase {
  const char* name;
  std::u16string text;
  std::u16string shown;
};

class DirectionControlTest : public testing::TestWithParam<ShownNameCase> {};

// A name cannot turn itself around on screen: every direction control is shown as its code,
// everything else (right-to-left letters among them) as it is.
TEST_P(DirectionControlTest, DirectionControlsAreShownAsVisibleMarks) {
  EXPECT_EQ(WithDirectionControlsShown(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    PathText, DirectionControlTest,
    testing::Values(
        ShownNameCase{"PlainNameIsUnchanged", u"report.pdf", u"report.pdf"},
        ShownNameCase{"RightToLeftOverrideInAProgramName", u"invoice\u202Efdp.exe",
                      u"invoice\u27E8U+202E\u27E9fdp.exe"},
        ShownNameCase{"EmbeddingsAndPopEach", u"\u202A\u202B\u202C\u202D",
                      u"\u27E8U+202A\u27E9\u27E8U+202B\u27E9\u27E8U+202C\u27E9\u27E8U+202D\u27E9"},
        ShownNameCase{
            "IsolatesEach", u"a\u2066b\u2067c\u2068d\u2069",
            u"a\u27E8U+2066\u27E9b\u27E8U+2067\u27E9c\u27E8U+2068\u27E9d\u27E8U+2069\u27E9"},
        ShownNameCase{"LeftAndRightMarks", u"\u200Ex\u200F",
                      u"\u27E8U+200E\u27E9x\u27E8U+200F\u27E9"},
        ShownNameCase{"HebrewLettersStayAsTheyAre", u"/\u05E9\u05DC\u05D5\u05DD.txt",
                      u"/\u05E9\u05DC\u05D5\u05DD.txt"},
        ShownNameCase{"NeighboursOfTheControlsStay", u"\u200D\u2010\u2029\u206A",
                      u"\u200D\u2010\u2029\u206A"},
        ShownNameCase{"EmptyNameStaysEmpty", u"", u""}),
    CaseName());

}  // namespace
