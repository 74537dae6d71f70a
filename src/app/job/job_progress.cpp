/*
 * Turns a reading of a running checksum job into the figures for the progress bar, then into the
 * bar's text. ComputeJobProgress works out the share done, the current file and, once known, the
 * rate and time left. ProgressBarText formats those through the language's texts and uses
 * DurationText for the time left.
 */
#include "job/job_progress.h"

#include <algorithm>
#include <cstdint>

#include "language/string_table.h"
#include "os/text.h"

namespace {

constexpr int64_t kMinimumMsForRate = 1000;
constexpr int64_t kBytesPerMegabyte = 1000 * 1000;

std::u16string TwoDigits(int64_t value) {
  std::u16string text = platform::NumberToUtf16(value);
  if (text.size() < 2)
    text.insert(text.begin(), u'0');
  return text;
}

}  // namespace

JobProgressFigures ComputeJobProgress(const JobMeterReading& reading) {
  JobProgressFigures progress;
  if (reading.rowsTotal > 0) {
    const int64_t rows = std::clamp<int64_t>(reading.rowsDone, 0, reading.rowsTotal);
    const int64_t inRow =
        rows < reading.rowsTotal ? std::clamp<int64_t>(reading.currentRowPermille, 0, 1000) : 0;
    // With 10 rows, 3 done and the current one at 500 permille: (3000 + 500) / 10 = 350. Once all
    // rows are done, inRow is 0, so the share reaches exactly 1000.
    progress.permille = (rows * 1000 + inRow) / reading.rowsTotal;
    // The fill stands in the row after those done; once all are done, in the last.
    progress.file = std::min(rows + 1, reading.rowsTotal);
    progress.files = reading.rowsTotal;
  }
  // Without rows the share stays 0.
  progress.permille = std::clamp<int64_t>(progress.permille, 0, 1000);
  if (reading.elapsedMs >= kMinimumMsForRate && reading.bytesDone > 0) {
    // 50,000,000 bytes in 2,000 ms give 25,000,000 bytes per second.
    progress.bytesPerSecond = static_cast<int64_t>(static_cast<double>(reading.bytesDone) * 1000.0 /
                                                   static_cast<double>(reading.elapsedMs));
    const int64_t left = std::max<int64_t>(reading.bytesTotal - reading.bytesDone, 0);
    if (progress.bytesPerSecond > 0 && reading.bytesTotal > 0)
      progress.secondsLeft = (left + progress.bytesPerSecond - 1) / progress.bytesPerSecond;
  }
  return progress;
}

std::u16string DurationText(int64_t seconds) {
  seconds = std::max<int64_t>(seconds, 0);
  const int64_t hours = seconds / 3600;
  // 3723 seconds give 1 hour, 2 minutes and 3 seconds, shown as 1:02:03.
  const int64_t minutes = seconds / 60 % 60;
  const std::u16string tail = TwoDigits(seconds % 60);
  if (hours > 0)
    return platform::NumberToUtf16(hours) + u":" + TwoDigits(minutes) + u":" + tail;
  return platform::NumberToUtf16(minutes) + u":" + tail;
}

std::u16string ProgressBarText(const JobProgressFigures& progress) {
  std::u16string text;
  if (progress.files > 0) {
    text = LookupTextFilled(u"tProgFILE", {platform::NumberToUtf16(progress.file),
                                           platform::NumberToUtf16(progress.files)});
  }
  if (text.empty()) {
    // Whole percent, rounded down: 999 permille shows as 99.
    const std::u16string percent = platform::NumberToUtf16(progress.permille / 10);
    text = LookupTextFilled(u"tProgPERCENT", {percent});
    if (text.empty())
      text = percent + u" %";
  }
  constexpr std::u16string_view kSeparator = u" \u00B7 ";
  if (progress.bytesPerSecond >= 0) {
    // Whole megabytes, rounded down; a rate under one megabyte per second shows as <1.
    const int64_t megabytes = progress.bytesPerSecond / kBytesPerMegabyte;
    const std::u16string rate = LookupTextFilled(
        u"tProgSPEED", {megabytes >= 1 ? platform::NumberToUtf16(megabytes) : u"<1"});
    if (!rate.empty())
      text += std::u16string(kSeparator) + rate;
  }
  if (progress.secondsLeft >= 0) {
    const std::u16string left =
        LookupTextFilled(u"tProgLEFT", {DurationText(progress.secondsLeft)});
    if (!left.empty())
      text += std::u16string(kSeparator) + left;
  }
  return text;
}
