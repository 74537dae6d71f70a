#include "checksum/result_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ResultText, NoRowsGiveEmptyText) {
  EXPECT_EQ(BuildResultText({}), "");
}

TEST(ResultText, OneLinePerRowWithCrLfAfterEveryLine) {
  const std::vector<ResultRow> rows = {
      {u"/data/done.bin", u"0012d20a", {}},  // computed
      {u"/data/failed.bin", u"", {}},        // failed or not computed yet
      {u"/data/Grüße, Ärger.txt", u"900150983cd24fb0d6963f7d28e17f72", {}},  // comma, non-ASCII
      {u"/data/\U0001D11E", u"ff", {}},  // outside the basic plane
  };
  const std::string expected =
      "/data/done.bin,0012d20a\r\n"
      "/data/failed.bin,\r\n"
      "/data/Gr\xc3\xbc\xc3\x9f"
      "e, \xc3\x84rger.txt,900150983cd24fb0d6963f7d28e17f72\r\n"
      "/data/\xf0\x9d\x84\x9e,ff\r\n";
  EXPECT_EQ(BuildResultText(rows), expected);
}

// A name holding line breaks or other controls must never add a line: each row gives exactly
// one, whose last comma splits it into name and checksum.
TEST(ResultText, ControlsInNamesNeverBreakTheLine) {
  const struct {
    const char* label;
    std::u16string path;
    std::string expectedPath;
  } cases[] = {
      {"forged line with CR LF", u"x\r\nC:\\Tools\\setup.exe,0123456789abcdef\r\nz",
       "x\xef\xbf\xbd\xef\xbf\xbd"
       "C:\\Tools\\setup.exe,0123456789abcdef\xef\xbf\xbd\xef\xbf\xbd"
       "z"},
      {"bare LF", u"/d/a\nb",
       "/d/a\xef\xbf\xbd"
       "b"},
      {"bare CR", u"/d/a\rb",
       "/d/a\xef\xbf\xbd"
       "b"},
      {"tab, NUL, escape, unit separator", std::u16string(u"/d/\t\0\x1b\x1f", 7),
       "/d/\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"next line (C1)", u"/d/a\u0085b",
       "/d/a\xef\xbf\xbd"
       "b"},
      {"line and paragraph separators", u"/d/a\u2028b\u2029c",
       "/d/a\xef\xbf\xbd"
       "b\xef\xbf\xbd"
       "c"},
      {"delete and printable text stay", u"/d/a\x7f ~b", "/d/a\x7f ~b"},
  };
  for (const auto& c : cases) {
    for (const ResultPathForm form : {ResultPathForm::Unicode, ResultPathForm::NativeBytes}) {
      const std::string text = BuildResultText({{c.path, u"ff", {}}}, form);
      EXPECT_EQ(text, c.expectedPath + ",ff\r\n") << c.label;
      EXPECT_EQ(text.find_first_of("\r\n"), text.size() - 2) << c.label;
    }
  }
}

// Saved lines keep a name's own bytes, so a name that is not UTF-8 still names its file; the
// clipboard text stays valid Unicode. Controls are replaced in both.
TEST(ResultText, NativeFormKeepsTheNameBytesUnicodeFormReplacesThem) {
  const std::string native = "/d/caf\xe9\n.txt";  // Latin-1 e-acute, then a line feed
  const std::vector<ResultRow> rows = {{u"/d/caf\ufffd\n.txt", u"ab", native}};
  EXPECT_EQ(BuildResultText(rows, ResultPathForm::NativeBytes),
            "/d/caf\xe9\xef\xbf\xbd.txt,ab\r\n");
  EXPECT_EQ(BuildResultText(rows, ResultPathForm::Unicode),
            "/d/caf\xef\xbf\xbd\xef\xbf\xbd.txt,ab\r\n");
}

}  // namespace
