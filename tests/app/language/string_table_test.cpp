// Texts with placeholders: "%1", "%2" … take the values given, each where it stands.
#include <gtest/gtest.h>

#include "language/string_table.h"
#include "state/app_state.h"

namespace {

TEST(LookupTextFilled, PutsEachValueWhereItsNumberStandsAndKeepsOtherPercentSigns) {
  const struct {
    const char* name;
    std::u16string text;
    std::u16string expected;
  } cases[] = {
      {"two places, two values", u"File %1 of %2", u"File 3 of 10"},
      {"the second value first", u"%2 Dateien, Datei %1", u"10 Dateien, Datei 3"},
      {"one number twice", u"a %1 value: the options compute %1",
       u"a 3 value: the options compute 3"},
      {"a percent sign after a number", u"%1%", u"3%"},
      {"a number no value has", u"%1 and %3", u"3 and %3"},
      {"a percent sign at the end", u"100 %", u"100 %"},
      {"no text for the key", u"", u""},
  };
  for (const auto& c : cases) {
    AppState.StringTable[u"tTestFILLED"] = c.text;
    EXPECT_EQ(LookupTextFilled(u"tTestFILLED", {u"3", u"10"}), c.expected) << c.name;
  }
  AppState.StringTable.erase(u"tTestFILLED");
}

// A value that itself holds "%2" stays as it is: it is not searched again.
TEST(LookupTextFilled, AValueIsNeverFilledAgain) {
  AppState.StringTable[u"tTestFILLED"] = u"%1 / %2";
  EXPECT_EQ(LookupTextFilled(u"tTestFILLED", {u"50%2", u"x"}), u"50%2 / x");
  AppState.StringTable.erase(u"tTestFILLED");
}

}  // namespace
