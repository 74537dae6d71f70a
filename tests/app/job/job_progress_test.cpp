// How far a job has got: the share, the rate and the time left from the bytes read, and the text
// the progress bar shows in the current language.
#include <gtest/gtest.h>

#include "job/job_progress.h"
#include "state/app_state.h"

namespace {

// 2^30 bytes, so the cases reach totals past 32 bits; at kGiB/2 bytes per second, the two GiB
// still unread in the third case take 4 seconds.
constexpr int64_t kGiB = int64_t{1} << 30;

// One table row: a label for SCOPED_TRACE, the meter reading given, and the three figures
// ComputeJobProgress must return.
struct ProgressCase {
  const char* name;
  JobMeterReading reading;
  JobProgressFigures expected;
};

TEST(JobProgress, ShareCountsRowsAsTheFillDoesAndRateAndTimeLeftFollowTheBytes) {
  // {rowsDone, rowsTotal, bytesDone, bytesTotal, elapsedMs, currentRowPermille}
  //   → {permille, bytes/s, seconds left}
  const ProgressCase cases[] = {
      {"nothing read yet", {0, 3, 0, 3000, 0}, {0, -1, -1}},
      {"under a second: no rate yet", {0, 1, 500, 1000, 999, 500}, {500, -1, -1}},
      {"single huge file a third read", {0, 1, kGiB, 3 * kGiB, 2000, 333}, {333, kGiB / 2, 4}},
      {"huge file, time left rounds up", {0, 1, 1000, 3 * kGiB, 1000}, {0, 1000, 3221225}},
      {"only empty files: counted in rows", {3, 5, 0, 0, 5000}, {600, -1, -1}},
      {"only failed rows: counted in rows", {2, 2, 0, 0, 1500}, {1000, -1, -1}},
      {"failed rows with sizes count as passed", {1, 2, 4000, 8000, 2000}, {500, 2000, 2}},
      {"empty list", {0, 0, 0, 0, 3000}, {0, -1, -1}},
      {"total not known yet: rows, rate, no time left", {1, 4, 3000, 0, 1500}, {250, 2000, -1}},
      {"a file grew while read", {1, 1, 1500, 1000, 1000}, {1000, 1500, 0}},
      {"all done", {4, 4, 8000, 8000, 4000}, {1000, 2000, 0}},
      {"nine small files done, a big one barely begun: the share is the fill's, not the bytes'",
       {9, 10, 18'000'000, 18'000'000 + 6 * kGiB, 1000, 3},
       {900, 18'000'000, 358}},
      {"the file being read counts by its bytes read", {2, 4, 0, 0, 1000, 500}, {625, -1, -1}},
      {"petabytes do not overflow",
       {0, 1, int64_t{4} << 50, int64_t{8} << 50, 1000, 500},
       {500, int64_t{4} << 50, 1}},
  };
  for (const ProgressCase& test : cases) {
    SCOPED_TRACE(test.name);
    // The share follows rows: nine of ten done plus 3 permille gives (9000 + 3) / 10 = 900. Time
    // left rounds up: 6 GiB at 18,000,000 bytes/s is 357.9 s, so 358.
    const JobProgressFigures got = ComputeJobProgress(test.reading);
    EXPECT_EQ(got.permille, test.expected.permille);
    EXPECT_EQ(got.bytesPerSecond, test.expected.bytesPerSecond);
    EXPECT_EQ(got.secondsLeft, test.expected.secondsLeft);
  }
}

// Negative seconds show as 0:00, and hours have no upper bound.
TEST(JobProgress, DurationsShowMinutesAndSecondsAndHoursOnlyWhenNeeded) {
  const std::pair<int64_t, std::u16string> cases[] = {
      {0, u"0:00"},       {7, u"0:07"},
      {59, u"0:59"},      {60, u"1:00"},
      {754, u"12:34"},    {3599, u"59:59"},
      {3600, u"1:00:00"}, {3723, u"1:02:03"},
      {-5, u"0:00"},      {100 * 3600, u"100:00:00"},
  };
  for (const auto& [seconds, text] : cases)
    EXPECT_EQ(DurationText(seconds), text) << seconds;
}

class ProgressTextTest : public testing::Test {
 protected:
  // AppState is shared by every test, so the string table is emptied before and after each test to
  // keep texts from leaking between tests.
  void SetUp() override { AppState.StringTable.clear(); }
  void TearDown() override { AppState.StringTable.clear(); }
};

TEST_F(ProgressTextTest, ShowsShareRateAndTimeLeftInTheLanguagesWords) {
  AppState.StringTable[u"tProgPERCENT"] = u"%1\u00A0%";
  AppState.StringTable[u"tProgSPEED"] = u"%1 Mo/s";
  AppState.StringTable[u"tProgLEFT"] = u"reste %1";
  // The share is permille cut to whole percent, so 375 gives 37. The rate is bytes per second over
  // 1,000,000, shown as "<1" below one. A part whose figure is -1 is dropped together with its
  // separator.
  EXPECT_EQ(ProgressBarText({375, 812'400'000, 12}),
            u"37\u00A0% \u00B7 812 Mo/s \u00B7 reste 0:12");
  EXPECT_EQ(ProgressBarText({0, -1, -1}), u"0\u00A0%");
  EXPECT_EQ(ProgressBarText({999, 400'000, 3}), u"99\u00A0% \u00B7 <1 Mo/s \u00B7 reste 0:03");
}

// The text counts what the fill counts, files, and adds what the bytes tell.
TEST_F(ProgressTextTest, CountsTheFileTheFillStandsInThenRateAndTimeLeft) {
  AppState.StringTable[u"tProgFILE"] = u"File %1 of %2";
  AppState.StringTable[u"tProgPERCENT"] = u"%1%";
  AppState.StringTable[u"tProgSPEED"] = u"%1 MB/s";
  AppState.StringTable[u"tProgLEFT"] = u"%1 left";
  // For the last file, 880,000,000 bytes in 10 s give 88 MB/s, and 62,480,000,000 bytes left take
  // 710 s, shown as 11:50. The file shown is rowsDone + 1, but never more than the total.
  const struct {
    const char* name;
    JobMeterReading reading;
    std::u16string text;
  } cases[] = {
      {"the last file, with rate and time left",
       {9, 10, 880'000'000, 880'000'000 + 62'480'000'000, 10'000, 400},
       u"File 10 of 10 \u00B7 88 MB/s \u00B7 11:50 left"},
      {"before the first row ends, no rate yet", {0, 3, 0, 0, 10}, u"File 1 of 3"},
      {"all done",
       {4, 4, 8'000'000, 8'000'000, 4000},
       u"File 4 of 4 \u00B7 2 MB/s \u00B7 0:00 left"},
      {"no rows: the percentage", {0, 0, 0, 0, 10}, u"0%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProgressBarText(ComputeJobProgress(c.reading)), c.text);
  }
  // A language without the file text falls back to the percentage.
  AppState.StringTable.erase(u"tProgFILE");
  // (1000 + 500) / 4 gives 375 permille, shown as 37%. Under a second has passed, so no rate or
  // time left follows.
  EXPECT_EQ(ProgressBarText(ComputeJobProgress({1, 4, 0, 0, 10, 500})), u"37%");
}

TEST_F(ProgressTextTest, ALanguageWithoutTheTextsShowsJustThePercentage) {
  // With no texts at all, the fallback format puts a space before the percent sign.
  EXPECT_EQ(ProgressBarText({375, 812'400'000, 12}), u"37 %");
}

}  // namespace
