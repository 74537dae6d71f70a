#include "checksum/file_checksum.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "checksum/crc32.h"
#include "os/files.h"

namespace {

constexpr size_t kBlockSize = 1 << 20;

// The OpenSSL names of the digests OpenSSL computes for us; the others have their own code.
struct OpensslName {
  Algorithm id;
  const char* name;
};
constexpr OpensslName kOpensslNames[] = {
    {Algorithm::Md5, "MD5"},
    {Algorithm::Sha1, "SHA1"},
    {Algorithm::Sha224, "SHA2-224"},
    {Algorithm::Sha256, "SHA2-256"},
    {Algorithm::Sha384, "SHA2-384"},
    {Algorithm::Sha512, "SHA2-512"},
    {Algorithm::Sha3_224, "SHA3-224"},
    {Algorithm::Sha3_256, "SHA3-256"},
    {Algorithm::Sha3_384, "SHA3-384"},
    {Algorithm::Sha3_512, "SHA3-512"},
    {Algorithm::Blake2b512, "BLAKE2B-512"},
    {Algorithm::Blake2s256, "BLAKE2S-256"},
};
constexpr size_t kOpensslCount = std::size(kOpensslNames);

// OpenSSL 3 looks an algorithm up in its provider store on every implicit use (EVP_sha256()
// and friends); fetching each one once and keeping it for the life of the process avoids that
// cost per file. Only the digests in use are fetched, which keeps a short run short. A digest
// that cannot be fetched stays null and its checksums fail.
const EVP_MD* FetchedDigest(Algorithm id) {
  static std::array<std::once_flag, kOpensslCount> once;
  static std::array<EVP_MD*, kOpensslCount> fetched{};
  for (size_t i = 0; i < kOpensslCount; ++i) {
    if (kOpensslNames[i].id == id) {
      std::call_once(once[i],
                     [i] { fetched[i] = EVP_MD_fetch(nullptr, kOpensslNames[i].name, nullptr); });
      return fetched[i];
    }
  }
  return nullptr;
}

// One block buffer per thread, reused for every file: no allocation per file, and the memory in
// use stays the same whatever the size of the file. Page-aligned, so the kernel's copy out of the
// page cache fills whole pages; that measurably speeds up reading cached files.
std::atomic<size_t> g_liveBuffers{0};
std::atomic<size_t> g_peakBuffers{0};

struct FreeDeleter {
  void operator()(unsigned char* bytes) const {
    std::free(bytes);
    --g_liveBuffers;
  }
};
using BlockBuffer = std::unique_ptr<unsigned char, FreeDeleter>;

BlockBuffer NewBlockBuffer() {
  constexpr size_t kPageSize = 4096;
  BlockBuffer buffer(static_cast<unsigned char*>(std::aligned_alloc(kPageSize, kBlockSize)));
  if (buffer) {
    const size_t live = ++g_liveBuffers;
    size_t peak = g_peakBuffers.load();
    while (live > peak && !g_peakBuffers.compare_exchange_weak(peak, live)) {
    }
  } else {
    ++g_liveBuffers;  // the deleter counts every buffer out, even a null one
  }
  return buffer;
}

unsigned char* ThreadBlockBuffer() {
  thread_local BlockBuffer buffer;
  if (!buffer) {
    buffer = NewBlockBuffer();
  }
  return buffer.get();
}

struct FileDescriptor {
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) {
      close(fd);
    }
  }
};

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct Xxh64StateDeleter {
  void operator()(XXH64_state_t* state) const { XXH64_freeState(state); }
};
struct Xxh3StateDeleter {
  void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

// The running state of one digest. The contexts belong to the thread and are reset for every
// file: hashing many small files then allocates nothing per file.
struct Hasher {
  Algorithm id = Algorithm::None;
  uint32_t crc = 0;
  EVP_MD_CTX* evp = nullptr;
  XXH64_state_t* xxh64 = nullptr;
  XXH3_state_t* xxh3 = nullptr;
};

// Where a hasher keeps its state: a thread's own contexts, reused for every file, or those of one
// digest of a pass with several.
struct HasherContexts {
  EVP_MD_CTX* evp = nullptr;
  XXH64_state_t* xxh64 = nullptr;
  XXH3_state_t* xxh3 = nullptr;
};

bool StartHasherIn(Hasher& hasher, Algorithm id, const HasherContexts& contexts) {
  hasher = {};
  hasher.id = id;
  switch (id) {
    case Algorithm::None:
      return false;
    case Algorithm::Crc32:
      return true;
    case Algorithm::Xxh64:
      hasher.xxh64 = contexts.xxh64;
      return hasher.xxh64 != nullptr && XXH64_reset(hasher.xxh64, 0) == XXH_OK;
    case Algorithm::Xxh3_64:
      hasher.xxh3 = contexts.xxh3;
      return hasher.xxh3 != nullptr && XXH3_64bits_reset(hasher.xxh3) == XXH_OK;
    case Algorithm::Xxh3_128:
      hasher.xxh3 = contexts.xxh3;
      return hasher.xxh3 != nullptr && XXH3_128bits_reset(hasher.xxh3) == XXH_OK;
    default: {
      const EVP_MD* digest = FetchedDigest(id);
      hasher.evp = contexts.evp;
      return digest != nullptr && hasher.evp != nullptr &&
             EVP_DigestInit_ex(hasher.evp, digest, nullptr) == 1;
    }
  }
}

bool StartHasher(Hasher& hasher, Algorithm id) {
  thread_local std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> evp(EVP_MD_CTX_new());
  thread_local std::unique_ptr<XXH64_state_t, Xxh64StateDeleter> xxh64(XXH64_createState());
  thread_local std::unique_ptr<XXH3_state_t, Xxh3StateDeleter> xxh3(XXH3_createState());
  return StartHasherIn(hasher, id, {evp.get(), xxh64.get(), xxh3.get()});
}

bool FeedHasher(Hasher& hasher, const unsigned char* data, size_t length) {
  switch (hasher.id) {
    case Algorithm::Crc32:
      hasher.crc = Crc32Update(hasher.crc, data, length);
      return true;
    case Algorithm::Xxh64:
      return XXH64_update(hasher.xxh64, data, length) == XXH_OK;
    case Algorithm::Xxh3_64:
      return XXH3_64bits_update(hasher.xxh3, data, length) == XXH_OK;
    case Algorithm::Xxh3_128:
      return XXH3_128bits_update(hasher.xxh3, data, length) == XXH_OK;
    default:
      return EVP_DigestUpdate(hasher.evp, data, length) == 1;
  }
}

std::vector<uint8_t> BytesOf(const unsigned char* bytes, size_t count) {
  return std::vector<uint8_t>(bytes, bytes + count);
}

// The finished digest, most significant byte first for the CRC and the xxHash values (their
// canonical forms), leading zeros kept.
std::vector<uint8_t> FinishHasher(Hasher& hasher) {
  switch (hasher.id) {
    case Algorithm::Crc32: {
      const unsigned char bytes[] = {static_cast<unsigned char>(hasher.crc >> 24),
                                     static_cast<unsigned char>(hasher.crc >> 16),
                                     static_cast<unsigned char>(hasher.crc >> 8),
                                     static_cast<unsigned char>(hasher.crc)};
      return BytesOf(bytes, sizeof bytes);
    }
    case Algorithm::Xxh64: {
      XXH64_canonical_t canonical;
      XXH64_canonicalFromHash(&canonical, XXH64_digest(hasher.xxh64));
      return BytesOf(canonical.digest, sizeof canonical.digest);
    }
    case Algorithm::Xxh3_64: {
      XXH64_canonical_t canonical;
      XXH64_canonicalFromHash(&canonical, XXH3_64bits_digest(hasher.xxh3));
      return BytesOf(canonical.digest, sizeof canonical.digest);
    }
    case Algorithm::Xxh3_128: {
      XXH128_canonical_t canonical;
      XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(hasher.xxh3));
      return BytesOf(canonical.digest, sizeof canonical.digest);
    }
    default: {
      unsigned char value[EVP_MAX_MD_SIZE];
      unsigned int length = 0;
      if (EVP_DigestFinal_ex(hasher.evp, value, &length) != 1)
        return {};
      return BytesOf(value, length);
    }
  }
}

DigestOutcome Failed(DigestFailure failure, int error = 0) {
  DigestOutcome outcome;
  outcome.failure = failure;
  outcome.error = error;
  return outcome;
}

// The outcome of a file or stream read to its end: its digest, or "unsupported" when the hash
// could not be finished.
DigestOutcome Finished(Hasher& hasher, Algorithm algorithm) {
  DigestOutcome outcome;
  outcome.digest = {algorithm, FinishHasher(hasher)};
  if (outcome.digest.bytes.empty())
    outcome.failure = DigestFailure::Unsupported;
  return outcome;
}

DigestFailure DigestFailureOf(platform::OpenFailure failure) {
  switch (failure) {
    case platform::OpenFailure::None:
      return DigestFailure::None;
    case platform::OpenFailure::Missing:
      return DigestFailure::Missing;
    case platform::OpenFailure::Folder:
      return DigestFailure::Folder;
    case platform::OpenFailure::NotRegularFile:
      return DigestFailure::NotRegularFile;
    case platform::OpenFailure::Unreadable:
      break;
  }
  return DigestFailure::Unreadable;
}

// Opens through the shared safe-open routine, sparing it the calls this reader makes redundant:
// the look before opening when the listing already saw a regular file, and clearing O_NONBLOCK,
// which ReadBlock does itself on the rare EAGAIN.
DigestFailure OpenRegularFile(const std::string& path, bool listedAsRegularFile,
                              FileDescriptor& file, struct stat& opened, int& error) {
  platform::OpenOptions options;
  options.listedAsRegularFile = listedAsRegularFile;
  options.keepNonBlocking = true;
  const platform::RegularFile regular = platform::OpenRegularFile(path, options);
  if (regular.fd < 0) {
    error = regular.error;
    return DigestFailureOf(regular.failure);
  }
  file.fd = regular.fd;
  opened = regular.info;
  // Read-ahead advice only pays off beyond a few blocks; for small files it is a wasted call.
  if (opened.st_size > static_cast<off_t>(kBlockSize))
    posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return DigestFailure::None;
}

// Whether the file's last page is in memory, found without waiting for the disk: a sign that the
// whole file was read or written lately. Reading on a second thread pays only while the disk is
// the limit; for data already in memory the hand-over costs more than the copy it overlaps (the
// block, filled by one core, has to travel to the other one's cache before it can be hashed).
bool LastPageCached(int fd, off_t size) {
  return platform::PageInMemory(fd, size - 1);
}

// One read of up to a block; EINTR retried, and an EAGAIN of a descriptor opened with O_NONBLOCK
// answered by dropping the flag and reading again.
ssize_t ReadBlock(int fd, unsigned char* buffer) {
  for (;;) {
    const ssize_t got = read(fd, buffer, kBlockSize);
    if (got >= 0)
      return got;
    if (errno == EINTR)
      continue;
    if (errno == EAGAIN && fcntl(fd, F_SETFL, 0) == 0)
      continue;
    return got;
  }
}

// Where reading ends. With the size seen at the open, a short block that brings the total to that
// size is the end: the look at the descriptor after reading catches a file that grew meanwhile.
// Without it (a stream, or a file system whose sizes mean nothing), only read() returning 0 is.
bool EndOfFileReached(ssize_t got, int64_t total, int64_t expectedSize) {
  return got == 0 ||
         (expectedSize >= 0 && static_cast<size_t>(got) < kBlockSize && total == expectedSize);
}

bool Proceed(const DigestReading& reading) {
  return reading.proceed == nullptr || reading.proceed(reading.proceedContext);
}

DigestFailure ReadFailure(int& error) {
  error = errno;
  return errno == EISDIR ? DigestFailure::Folder : DigestFailure::Unreadable;
}

// Feeds every block of `fd` to the hasher until the end. A failure on a read error: a checksum of
// the bytes that came before the error would pass for the checksum of the whole file.
DigestFailure ReadAllBlocks(int fd, int64_t expectedSize, Hasher& hasher, int64_t& total,
                            const DigestReading& reading, int& error) {
  unsigned char* buffer = ThreadBlockBuffer();
  if (buffer == nullptr)
    return DigestFailure::Unsupported;
  total = 0;
  for (;;) {
    if (!Proceed(reading)) {
      error = ECANCELED;
      return DigestFailure::Unreadable;
    }
    const ssize_t got = ReadBlock(fd, buffer);
    if (got < 0)
      return ReadFailure(error);
    if (got > 0) {
      if (!FeedHasher(hasher, buffer, static_cast<size_t>(got)))
        return DigestFailure::Unsupported;
      total += got;
      if (reading.observer != nullptr)
        reading.observer(reading.observerContext, static_cast<size_t>(got));
    }
    if (EndOfFileReached(got, total, expectedSize))
      break;
  }
  return DigestFailure::None;
}

// A large file read on a second thread while this one hashes: on two cores the copy out of the
// page cache (or the wait for the disk) overlaps with the hashing. The reader fills at most
// `pipelineBuffers` buffers ahead, so memory stays bounded however slow the hashing is.
struct Pipeline {
  struct Block {
    BlockBuffer buffer;
    ssize_t length = 0;
    int error = 0;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<BlockBuffer> empty;
  std::vector<Block> filled;  // in file order
  size_t firstFilled = 0;
  bool finished = false;  // the reader has stopped: end, error or told to
  bool abandon = false;   // the hashing side has stopped; the reader must too
};

void PipelineReader(Pipeline& pipe, int fd, int64_t expectedSize, const DigestReading& reading) {
  int64_t total = 0;
  for (;;) {
    BlockBuffer buffer;
    {
      std::unique_lock<std::mutex> lock(pipe.mutex);
      pipe.changed.wait(lock, [&] { return pipe.abandon || !pipe.empty.empty(); });
      if (pipe.abandon)
        break;
      buffer = std::move(pipe.empty.back());
      pipe.empty.pop_back();
    }
    Pipeline::Block block;
    if (!Proceed(reading)) {
      block.length = -1;
      block.error = ECANCELED;
    } else {
      block.length = ReadBlock(fd, buffer.get());
      block.error = block.length < 0 ? errno : 0;
    }
    if (block.length > 0)
      total += block.length;
    const bool last = block.length < 0 || EndOfFileReached(block.length, total, expectedSize);
    block.buffer = std::move(buffer);
    std::lock_guard<std::mutex> lock(pipe.mutex);
    pipe.filled.push_back(std::move(block));
    if (last)
      pipe.finished = true;
    pipe.changed.notify_all();
    if (last)
      break;
  }
  std::lock_guard<std::mutex> lock(pipe.mutex);
  pipe.finished = true;
  pipe.changed.notify_all();
}

DigestFailure ReadAllBlocksPipelined(int fd, int64_t expectedSize, Hasher& hasher, int64_t& total,
                                     const DigestReading& reading, int& error) {
  Pipeline pipe;
  for (size_t i = 0; i < reading.pipelineBuffers; ++i) {
    BlockBuffer buffer = NewBlockBuffer();
    if (!buffer)
      return DigestFailure::Unsupported;
    pipe.empty.push_back(std::move(buffer));
  }
  std::thread reader([&] { PipelineReader(pipe, fd, expectedSize, reading); });
  total = 0;
  DigestFailure failure = DigestFailure::None;
  for (;;) {
    Pipeline::Block block;
    {
      std::unique_lock<std::mutex> lock(pipe.mutex);
      pipe.changed.wait(lock,
                        [&] { return pipe.firstFilled < pipe.filled.size() || pipe.finished; });
      if (pipe.firstFilled == pipe.filled.size())
        break;  // the reader stopped after handing over its last block
      block = std::move(pipe.filled[pipe.firstFilled++]);
      if (pipe.firstFilled == pipe.filled.size()) {
        pipe.filled.clear();
        pipe.firstFilled = 0;
      }
    }
    if (block.length < 0) {
      errno = block.error;
      failure = ReadFailure(error);
    } else if (block.length > 0) {
      if (!FeedHasher(hasher, block.buffer.get(), static_cast<size_t>(block.length))) {
        failure = DigestFailure::Unsupported;
      } else {
        total += block.length;
        if (reading.observer != nullptr)
          reading.observer(reading.observerContext, static_cast<size_t>(block.length));
      }
    }
    std::lock_guard<std::mutex> lock(pipe.mutex);
    pipe.empty.push_back(std::move(block.buffer));
    if (failure != DigestFailure::None)
      pipe.abandon = true;
    pipe.changed.notify_all();
    if (failure != DigestFailure::None)
      break;
  }
  {
    std::lock_guard<std::mutex> lock(pipe.mutex);
    pipe.abandon = true;
    pipe.changed.notify_all();
  }
  reader.join();
  return failure;
}

// A pass with several digests. Every digest is a lane that takes the blocks in file order; the
// blocks wait in a ring of buffers until every lane has taken them. Each thread of the pass
// (one, or two where there are two processors) repeatedly takes a task under the lock: read the
// next block when a buffer is free, else feed a block to the lane furthest behind that no other
// thread is feeding. The slowest digest so keeps one thread busy while the other reads and feeds
// the rest, and no block is read twice.
constexpr size_t kPassBuffers = 6;

struct Lane {
  Hasher hasher;
  std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> evp;
  std::unique_ptr<XXH64_state_t, Xxh64StateDeleter> xxh64;
  std::unique_ptr<XXH3_state_t, Xxh3StateDeleter> xxh3;
  size_t taken = 0;  // blocks fed to this digest
  bool busy = false;
};

struct SharedPass {
  int fd = -1;
  int64_t expectedSize = -1;
  const DigestReading* reading = nullptr;
  std::mutex mutex;
  std::condition_variable changed;
  std::mutex observing;
  std::vector<BlockBuffer> buffers;  // block n in buffers[n % size]
  std::vector<size_t> lengths;
  std::vector<Lane> lanes;
  size_t blocksRead = 0;
  size_t blocksDone = 0;  // taken by every lane: their buffers are free again
  bool readerBusy = false;
  bool ended = false;
  int64_t total = 0;
  DigestFailure failure = DigestFailure::None;
  int error = 0;
};

size_t FewestTaken(const SharedPass& pass) {
  size_t fewest = pass.blocksRead;
  for (const Lane& lane : pass.lanes)
    fewest = std::min(fewest, lane.taken);
  return fewest;
}

// One thread's share of a pass; returns when the pass is over for every thread.
void WorkOnPass(SharedPass& pass) {
  std::unique_lock<std::mutex> lock(pass.mutex);
  for (;;) {
    if (pass.failure != DigestFailure::None)
      return;
    if (pass.ended && pass.blocksDone == pass.blocksRead)
      return;
    if (!pass.readerBusy && !pass.ended &&
        pass.blocksRead - pass.blocksDone < pass.buffers.size()) {
      pass.readerBusy = true;
      const size_t slot = pass.blocksRead % pass.buffers.size();
      lock.unlock();
      ssize_t got = -1;
      int error = ECANCELED;
      if (Proceed(*pass.reading)) {
        got = ReadBlock(pass.fd, pass.buffers[slot].get());
        error = errno;
      }
      lock.lock();
      pass.readerBusy = false;
      if (got < 0) {
        errno = error;
        pass.failure = error == ECANCELED ? DigestFailure::Unreadable : ReadFailure(pass.error);
        pass.error = error;
      } else {
        if (got > 0) {
          pass.lengths[slot] = static_cast<size_t>(got);
          pass.total += got;
          ++pass.blocksRead;
        }
        pass.ended = EndOfFileReached(got, pass.total, pass.expectedSize);
      }
      pass.changed.notify_all();
      continue;
    }
    Lane* behind = nullptr;
    for (Lane& lane : pass.lanes) {
      if (!lane.busy && lane.taken < pass.blocksRead &&
          (behind == nullptr || lane.taken < behind->taken))
        behind = &lane;
    }
    if (behind == nullptr) {
      pass.changed.wait(lock);
      continue;
    }
    behind->busy = true;
    const size_t slot = behind->taken % pass.buffers.size();
    const unsigned char* block = pass.buffers[slot].get();
    const size_t length = pass.lengths[slot];
    lock.unlock();
    const bool fed = FeedHasher(behind->hasher, block, length);
    lock.lock();
    behind->busy = false;
    ++behind->taken;
    if (!fed)
      pass.failure = DigestFailure::Unsupported;
    // Blocks every digest has taken free their buffers and count as hashed.
    std::vector<size_t> finished;
    for (const size_t done = FewestTaken(pass); pass.blocksDone < done; ++pass.blocksDone)
      finished.push_back(pass.lengths[pass.blocksDone % pass.buffers.size()]);
    pass.changed.notify_all();
    if (!finished.empty() && pass.reading->observer != nullptr) {
      lock.unlock();
      {
        // One call at a time, as with one thread: observers add the bytes up without a lock.
        std::lock_guard<std::mutex> observing(pass.observing);
        for (const size_t bytes : finished)
          pass.reading->observer(pass.reading->observerContext, bytes);
      }
      lock.lock();
    }
  }
}

// A digest beyond the first that cannot be computed here is left out: the outcome's digests
// name their algorithms, so its claims are "not checked" rather than the whole file failing.
bool StartLanes(std::span<const Algorithm> algorithms, std::vector<Lane>& lanes) {
  lanes.clear();
  lanes.reserve(algorithms.size());
  for (size_t i = 0; i < algorithms.size(); ++i) {
    Lane lane;
    lane.evp.reset(EVP_MD_CTX_new());
    lane.xxh64.reset(XXH64_createState());
    lane.xxh3.reset(XXH3_createState());
    if (StartHasherIn(lane.hasher, algorithms[i],
                      {lane.evp.get(), lane.xxh64.get(), lane.xxh3.get()}))
      lanes.push_back(std::move(lane));
    else if (i == 0)
      return false;
  }
  return true;
}

// Reads `fd` to its end once, feeding every lane. A second thread joins only for a file known to
// span more than one block, where there are two processors.
DigestFailure ReadIntoLanes(int fd, int64_t expectedSize, std::vector<Lane>& lanes,
                            const DigestReading& reading, int64_t& total, int& error) {
  SharedPass pass;
  pass.fd = fd;
  pass.expectedSize = expectedSize;
  pass.reading = &reading;
  pass.lanes = std::move(lanes);
  const size_t buffers =
      expectedSize >= 0
          ? std::clamp<size_t>(static_cast<size_t>(expectedSize) / kBlockSize + 1, 1, kPassBuffers)
          : kPassBuffers;
  for (size_t i = 0; i < buffers; ++i) {
    BlockBuffer buffer = NewBlockBuffer();
    if (!buffer)
      return DigestFailure::Unsupported;
    pass.buffers.push_back(std::move(buffer));
  }
  pass.lengths.resize(buffers);
  const bool helped = std::thread::hardware_concurrency() >= 2 &&
                      expectedSize > static_cast<int64_t>(kBlockSize) && pass.lanes.size() >= 2;
  std::thread helper;
  if (helped)
    helper = std::thread([&pass] { WorkOnPass(pass); });
  WorkOnPass(pass);
  if (helper.joinable())
    helper.join();
  lanes = std::move(pass.lanes);
  total = pass.total;
  error = pass.error;
  return pass.failure;
}

// The outcome of a pass with several digests read to its end.
DigestOutcome FinishedLanes(std::vector<Lane>& lanes) {
  DigestOutcome outcome;
  for (size_t i = 0; i < lanes.size(); ++i) {
    Digest digest{lanes[i].hasher.id, FinishHasher(lanes[i].hasher)};
    if (digest.bytes.empty())
      return Failed(DigestFailure::Unsupported);
    if (i == 0)
      outcome.digest = std::move(digest);
    else
      outcome.moreDigests.push_back(std::move(digest));
  }
  return outcome;
}

// File systems whose files are made up by the kernel as they are read: their sizes say nothing
// about what a read gives (/proc claims 0 bytes, /sys attributes 4096) and their times need not
// move when the content does. Such a file is hashed as read; only its identity is checked.
constexpr int64_t kConfigFsMagic = 0x62656570;  // not in every kernel header
constexpr int64_t kPseudoFileSystems[] = {
    PROC_SUPER_MAGIC, SYSFS_MAGIC,      DEBUGFS_MAGIC,      TRACEFS_MAGIC,
    kConfigFsMagic,   SECURITYFS_MAGIC, CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC,
};

bool IsOnPseudoFileSystem(int fd) {
  struct statfs system;
  if (fstatfs(fd, &system) != 0) {
    return false;  // judged as an ordinary file: the stricter checks apply
  }
  for (const int64_t magic : kPseudoFileSystems) {
    if (static_cast<int64_t>(system.f_type) == magic) {
      return true;
    }
  }
  return false;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether the file read is still the file opened, unchanged: a writer that replaced, rewrote,
// truncated or extended it while it was read leaves a checksum of neither version. A rewrite of
// the same size in place changes only the times, so they are compared too (the file system's
// clock granularity bounds what can be seen: a rewrite within the same tick as the open is not).
bool UnchangedSinceOpened(const struct stat& opened, const struct stat& finished, bool pseudo) {
  if (finished.st_dev != opened.st_dev || finished.st_ino != opened.st_ino) {
    return false;
  }
  if (pseudo) {
    return true;
  }
  return finished.st_size == opened.st_size && SameTime(finished.st_mtim, opened.st_mtim) &&
         SameTime(finished.st_ctim, opened.st_ctim);
}

// What the window's worker wants to hear of each block: its pause point and its count of bytes.
struct WorkerBlockContext {
  void (*betweenBlocks)() = nullptr;
  ReadProgress* progress = nullptr;
  int64_t read = 0;
};

void ReportBlockToWorker(void* context, size_t bytes) {
  auto* worker = static_cast<WorkerBlockContext*>(context);
  if (worker->progress != nullptr) {
    worker->read += static_cast<int64_t>(bytes);
    worker->progress->read.store(worker->read, std::memory_order_relaxed);
  }
  if (worker->betweenBlocks != nullptr)
    worker->betweenBlocks();
}

// A file that changed while it was read has no single content that the checksum could stand for,
// so it fails. So does a file that ended before the size it had when it was opened, unless the
// kernel makes it up as it is read. The file system is only asked about when the strict rules
// fail, which spares ordinary files that call.
bool ReadWhole(int fd, const struct stat& opened, int64_t total) {
  struct stat finished;
  if (fstat(fd, &finished) != 0)
    return false;
  if (UnchangedSinceOpened(opened, finished, false) && total >= opened.st_size)
    return true;
  return IsOnPseudoFileSystem(fd) && UnchangedSinceOpened(opened, finished, true);
}

}  // namespace

DigestOutcome DigestOfFile(const std::string& nativePath, Algorithm algorithm,
                           BlockObserver observer, void* context,
                           std::atomic<int64_t>* sizeWhenOpened) {
  DigestReading reading;
  reading.observer = observer;
  reading.observerContext = context;
  reading.sizeWhenOpened = sizeWhenOpened;
  return DigestOfFile(nativePath, algorithm, reading);
}

size_t PeakBlockBuffers() {
  return g_peakBuffers.load();
}

void ResetPeakBlockBuffers() {
  g_peakBuffers.store(g_liveBuffers.load());
}

namespace {

// Opens the file to hash and tells the caller its size as it was opened, before any block: one
// way for a single digest and for several.
DigestFailure OpenAndReportSize(const std::string& nativePath, const DigestReading& reading,
                                FileDescriptor& file, struct stat& opened, int& error) {
  const DigestFailure failure =
      OpenRegularFile(nativePath, reading.listedAsRegularFile, file, opened, error);
  if (failure != DigestFailure::None)
    return failure;
  if (reading.sizeWhenOpened != nullptr)
    reading.sizeWhenOpened->store(opened.st_size, std::memory_order_relaxed);
  if (reading.opened != nullptr)
    reading.opened(reading.observerContext, opened.st_size);
  return DigestFailure::None;
}

}  // namespace

DigestOutcome DigestOfFile(const std::string& nativePath, Algorithm algorithm,
                           const DigestReading& reading) {
  Hasher hasher;
  if (!StartHasher(hasher, algorithm))
    return Failed(DigestFailure::Unsupported);
  FileDescriptor file;
  struct stat opened {};
  int error = 0;
  const DigestFailure openFailure = OpenAndReportSize(nativePath, reading, file, opened, error);
  if (openFailure != DigestFailure::None)
    return Failed(openFailure, error);
  int64_t total = 0;
  // Sizes of an empty-looking file are not trusted to end the reading: /proc claims 0 bytes.
  const int64_t expectedSize = opened.st_size > 0 ? opened.st_size : -1;
  const bool pipelined = reading.pipelineBuffers >= 2 && opened.st_size >= reading.pipelineFrom &&
                         (reading.pipelineCachedFiles || !LastPageCached(file.fd, opened.st_size));
  const DigestFailure readFailure =
      pipelined ? ReadAllBlocksPipelined(file.fd, expectedSize, hasher, total, reading, error)
                : ReadAllBlocks(file.fd, expectedSize, hasher, total, reading, error);
  if (readFailure != DigestFailure::None)
    return Failed(readFailure, error);
  if (!ReadWhole(file.fd, opened, total))
    return Failed(DigestFailure::Changed);
  return Finished(hasher, algorithm);
}

DigestOutcome DigestOfStream(int fd, Algorithm algorithm, BlockObserver observer, void* context) {
  Hasher hasher;
  if (!StartHasher(hasher, algorithm))
    return Failed(DigestFailure::Unsupported);
  int64_t total = 0;
  int error = 0;
  DigestReading reading;
  reading.observer = observer;
  reading.observerContext = context;
  const DigestFailure readFailure = ReadAllBlocks(fd, -1, hasher, total, reading, error);
  if (readFailure != DigestFailure::None)
    return Failed(readFailure, error);
  return Finished(hasher, algorithm);
}

DigestOutcome DigestsOfFile(const std::string& nativePath, std::span<const Algorithm> algorithms,
                            const DigestReading& reading) {
  if (algorithms.size() == 1)
    return DigestOfFile(nativePath, algorithms.front(), reading);
  std::vector<Lane> lanes;
  if (algorithms.empty() || !StartLanes(algorithms, lanes))
    return Failed(DigestFailure::Unsupported);
  FileDescriptor file;
  struct stat opened {};
  int error = 0;
  const DigestFailure openFailure = OpenAndReportSize(nativePath, reading, file, opened, error);
  if (openFailure != DigestFailure::None)
    return Failed(openFailure, error);
  int64_t total = 0;
  const int64_t expectedSize = opened.st_size > 0 ? opened.st_size : -1;
  const DigestFailure readFailure =
      ReadIntoLanes(file.fd, expectedSize, lanes, reading, total, error);
  if (readFailure != DigestFailure::None)
    return Failed(readFailure, error);
  if (!ReadWhole(file.fd, opened, total))
    return Failed(DigestFailure::Changed);
  return FinishedLanes(lanes);
}

DigestOutcome DigestsOfStream(int fd, std::span<const Algorithm> algorithms, BlockObserver observer,
                              void* context) {
  if (algorithms.size() == 1)
    return DigestOfStream(fd, algorithms.front(), observer, context);
  std::vector<Lane> lanes;
  if (algorithms.empty() || !StartLanes(algorithms, lanes))
    return Failed(DigestFailure::Unsupported);
  DigestReading reading;
  reading.observer = observer;
  reading.observerContext = context;
  int64_t total = 0;
  int error = 0;
  const DigestFailure readFailure = ReadIntoLanes(fd, -1, lanes, reading, total, error);
  if (readFailure != DigestFailure::None)
    return Failed(readFailure, error);
  return FinishedLanes(lanes);
}

std::u16string FileChecksum(const std::string& nativePath, int64_t algorithm, int64_t sizeBits,
                            void (*betweenBlocks)(), ReadProgress* progress) {
  const Algorithm id = AlgorithmOfWindow(algorithm, sizeBits);
  if (id == Algorithm::None)
    return {};
  WorkerBlockContext worker{betweenBlocks, progress};
  const DigestOutcome outcome = betweenBlocks == nullptr && progress == nullptr
                                    ? DigestOfFile(nativePath, id)
                                    : DigestOfFile(nativePath, id, ReportBlockToWorker, &worker,
                                                   progress != nullptr ? &progress->size : nullptr);
  return Utf16HexOfDigest(outcome.digest);  // no bytes: the empty text
}
