// The checksum of one file: a digest of bytes for the job and the command line, or the lower-case
// hexadecimal text that the list shows and exports.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "checksum/algorithms.h"
#include "checksum/digest.h"

// Reads the file at `nativePath` in 1 MiB blocks and returns its checksum text: 8 hex digits for
// CRC32, 32 for MD5, 40 for SHA1, and 2 per byte of the digest for SHA2 and SHA3.
// `sizeBits` chooses the SHA2/SHA3 variant (224, 256, 384, 512; 0 means 256) and is ignored by
// the other algorithms. The empty text means no checksum: unknown algorithm or size, a path that
// is not a readable regular file, a read error, or a file that was replaced or changed while it was
// read (its size or its modification and change times moved).
// `betweenBlocks`, when given, is called after every block so that the caller can pause there.
// `progress`, when given, receives the file's size once it is open and the bytes read so far
// after every block, so that another thread can show how far the file has got.
struct ReadProgress {
  std::atomic<int64_t> size{-1};  // from fstat when the file was opened; -1 until then
  std::atomic<int64_t> read{0};
};
std::u16string FileChecksum(const std::string& nativePath, int64_t algorithm, int64_t sizeBits,
                            void (*betweenBlocks)() = nullptr, ReadProgress* progress = nullptr);

// Why a digest could not be computed, so that a message can name the cause.
enum class DigestFailure {
  None,
  Unsupported,     // the algorithm cannot be computed here
  Missing,         // no such file (or a broken link)
  Folder,          // a folder
  NotRegularFile,  // a FIFO, device or socket: never opened, so never waited on
  Unreadable,      // open or read refused or failed; `error` holds the errno value
  Changed,         // the size changed while the file was read
};

struct DigestOutcome {
  Digest digest;  // no bytes on failure; of a pass with several algorithms, the first one's
  // The other digests of a pass with several algorithms, in the order they were asked for.
  std::vector<Digest> moreDigests;
  DigestFailure failure = DigestFailure::None;
  int error = 0;  // errno of an Unreadable failure
};

// Called after every block with the number of bytes it held.
using BlockObserver = void (*)(void* context, size_t bytes);

// The digest of any list algorithm over the regular file at `nativePath`, by the same rules as
// FileChecksum: 1 MiB blocks in a buffer per thread, symbolic links followed, anything but a
// regular file refused before it is opened, a size change while reading is a failure.
// `sizeWhenOpened`, when given, receives the size fstat reported as the file was opened, before
// the first block is read.
DigestOutcome DigestOfFile(const std::string& nativePath, Algorithm algorithm,
                           BlockObserver observer = nullptr, void* context = nullptr,
                           std::atomic<int64_t>* sizeWhenOpened = nullptr);

// How DigestOfFile reads one file, for callers that know more than the path.
struct DigestReading {
  // The folder listing says this is a regular file (links followed), so the look before opening
  // is left out. The opened descriptor is still checked, so a path replaced in between by a
  // device or FIFO is refused all the same.
  bool listedAsRegularFile = false;
  // With 2 or more, a file of at least `pipelineFrom` bytes that has to come from the disk is read
  // on a second thread into at most this many 1 MiB buffers while the calling thread hashes the
  // ones already filled.
  size_t pipelineBuffers = 0;
  int64_t pipelineFrom = int64_t{8} << 20;
  // Whether such a file is read on the second thread even when its data is in memory already,
  // where reading it on the calling thread is as fast and costs less CPU.
  bool pipelineCachedFiles = false;
  BlockObserver observer = nullptr;
  void* observerContext = nullptr;
  // Called with observerContext and the size fstat reported once the file is open, before the
  // first block is read.
  void (*opened)(void* context, int64_t size) = nullptr;
  std::atomic<int64_t>* sizeWhenOpened = nullptr;  // receives that size too, when given
  // Called by every thread that works on the file before each block it reads; may block (a
  // pause). False abandons the file: its outcome is an Unreadable failure with ECANCELED.
  bool (*proceed)(void* context) = nullptr;
  void* proceedContext = nullptr;
};
DigestOutcome DigestOfFile(const std::string& nativePath, Algorithm algorithm,
                           const DigestReading& reading);

// One reading of the file for several digests: each block is read once and fed to every algorithm
// of `algorithms` (the first one's digest is the outcome's `digest`, the others `moreDigests`).
// Where there are two processors, a file of more than one block is hashed by two threads that
// share its block buffers, each taking whichever digest is furthest behind, so the pass takes
// about as long as the slowest digest alone. `reading.proceed` and `reading.observer` may then be
// called from either thread (the observer one call at a time, once per block every digest has
// taken). An algorithm after the first that cannot be computed here is left out of the outcome;
// the first one's is needed, as with one digest. One algorithm: exactly DigestOfFile.
DigestOutcome DigestsOfFile(const std::string& nativePath, std::span<const Algorithm> algorithms,
                            const DigestReading& reading);

// How many 1 MiB block buffers exist at most at once in this process since the last reset:
// one per thread that has hashed, plus those of files being read on a second thread.
size_t PeakBlockBuffers();
void ResetPeakBlockBuffers();

// The digest of everything that can be read from the open descriptor `fd` (standard input: a
// pipe, a terminal or a redirected file), up to its end.
DigestOutcome DigestOfStream(int fd, Algorithm algorithm, BlockObserver observer = nullptr,
                             void* context = nullptr);
// The same for several digests in one reading, as DigestsOfFile.
DigestOutcome DigestsOfStream(int fd, std::span<const Algorithm> algorithms,
                              BlockObserver observer = nullptr, void* context = nullptr);
