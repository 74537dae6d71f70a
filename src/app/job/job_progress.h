// How far a checksum job has got, from the bytes it has read, and the text the bar shows.
#pragma once

#include <cstdint>
#include <string>

struct JobMeterReading {
  int64_t rowsDone = 0;
  int64_t rowsTotal = 0;
  // Bytes of the rows already ended (read, failed or skipped) plus what the current row has read.
  int64_t bytesDone = 0;
  int64_t bytesTotal = 0;  // the sizes of all rows; 0 while not yet known
  int64_t elapsedMs = 0;
  int64_t currentRowPermille = 0;  // how far the file being read has got, 0 … 1000
};

struct JobProgressFigures {
  int64_t permille = 0;         // 0 … 1000
  int64_t bytesPerSecond = -1;  // -1 while not yet known
  int64_t secondsLeft = -1;     // -1 while not yet known
  int64_t file = 0;             // the file the fill is in, counted from 1
  int64_t files = 0;            // the rows of the job; 0: the text shows the percentage
  bool operator==(const JobProgressFigures&) const = default;
};

// The share done counts rows, the file being read by its bytes read, exactly as the bar's fill
// does, so the bar's text never tells another story than its fill. The rate and the time left
// come from the bytes; they wait for a second of reading and some bytes, so the first figures
// are not wild, and the time left also waits for the total.
JobProgressFigures ComputeJobProgress(const JobMeterReading& reading);

// "File 4 of 10 · 812 MB/s · 0:12 left" in the current language: what the fill counts, then what
// the bytes tell. Parts whose text the language lacks are left out; without the file text (or
// without files) the percentage leads instead.
std::u16string ProgressBarText(const JobProgressFigures& progress);
// "0:07", "12:34", "1:02:03".
std::u16string DurationText(int64_t seconds);
