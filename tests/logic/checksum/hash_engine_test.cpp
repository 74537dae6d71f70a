#include "checksum/hash_engine.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace {

constexpr size_t kMiB = 1 << 20;

// Sizes around the block size and one file large enough to be read on a second thread when the
// pipeline threshold is lowered to 2 MiB.
const size_t kSizes[] = {0,   1, 55,       4096, kMiB - 1, kMiB, kMiB + 1, 3 * kMiB + 7,
                         200, 7, 9 * kMiB, 1000};

struct Fixture {
  TempFolder folder;
  std::vector<std::string> paths;
  explicit Fixture(const std::vector<size_t>& sizes) {
    for (size_t i = 0; i < sizes.size(); ++i)
      paths.push_back(
          folder.WriteFile("f" + std::to_string(i), PseudoRandomBytes(sizes[i], 100 + i)));
  }
};

EngineOptions SmallPipeline(int threads) {
  EngineOptions options;
  options.threads = threads;
  options.pipelineFrom = 2 * kMiB;
  options.pipelineBuffers = 3;
  options.pipelineCachedFiles = true;  // the fixture's files were just written
  return options;
}

// Every outcome handed back, in the order it came.
struct Collected {
  std::mutex mutex;
  std::vector<size_t> order;
  std::vector<std::string> checksums;
};

EngineHooks CollectingHooks(const std::vector<std::string>& paths, Collected& collected) {
  EngineHooks hooks;
  hooks.fileAt = [&paths](size_t index) {
    FileToHash file;
    file.path = paths[index];
    file.listedAsRegularFile = index % 2 == 0;  // both ways of opening
    return file;
  };
  hooks.deliver = [&collected](size_t index, DigestOutcome& outcome) {
    std::lock_guard<std::mutex> lock(collected.mutex);
    collected.order.push_back(index);
    collected.checksums.push_back(HexOfDigest(outcome.digest));
    return true;
  };
  return hooks;
}

std::vector<std::string> SingleThreadedDigests(const std::vector<std::string>& paths,
                                               Algorithm algorithm) {
  std::vector<std::string> digests;
  for (const std::string& path : paths)
    digests.push_back(HexOfDigest(DigestOfFile(path, algorithm).digest));
  return digests;
}

TEST(HashEngine, DigestsEqualTheSingleThreadedPathForEveryAlgorithm) {
  const Fixture fixture({std::begin(kSizes), std::end(kSizes)});
  for (int id = static_cast<int>(Algorithm::Crc32); id <= static_cast<int>(Algorithm::Xxh3_128);
       ++id) {
    const AlgorithmInfo& info = *FindAlgorithm(static_cast<Algorithm>(id));
    SCOPED_TRACE(info.name);
    Collected collected;
    const EngineRun run = HashFilesInOrder(fixture.paths.size(), info.id, SmallPipeline(3),
                                           CollectingHooks(fixture.paths, collected));
    EXPECT_FALSE(run.stopped);
    EXPECT_EQ(collected.checksums, SingleThreadedDigests(fixture.paths, info.id));
    for (const std::string& checksum : collected.checksums)
      EXPECT_EQ(checksum.size(), static_cast<size_t>(info.hexDigits));
  }
}

// Early files are made slow, so later ones finish first; they must still come out in order.
TEST(HashEngine, HandsResultsBackInOrderWhateverFinishesFirst) {
  std::vector<size_t> sizes;
  for (size_t i = 0; i < 40; ++i)
    sizes.push_back(i % 7 == 0 ? 2 * kMiB + 3 : 100 + i);
  const Fixture fixture(sizes);
  for (const int threads : {1, 2, 4}) {
    SCOPED_TRACE(threads);
    Collected collected;
    EngineHooks hooks = CollectingHooks(fixture.paths, collected);
    hooks.onBlock = [](size_t index, size_t) {
      if (index % 7 == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    };
    std::vector<std::atomic<int64_t>> openedSizes(sizes.size());
    hooks.onOpened = [&](size_t index, int64_t size) { openedSizes[index] = size; };
    EngineOptions options = SmallPipeline(threads);
    options.waitingResults = 5;
    const EngineRun run = HashFilesInOrder(fixture.paths.size(), Algorithm::Sha256, options, hooks);
    for (size_t i = 0; i < sizes.size(); ++i)
      EXPECT_EQ(openedSizes[i].load(), static_cast<int64_t>(sizes[i])) << i;
    EXPECT_EQ(run.delivered, fixture.paths.size());
    std::vector<size_t> expected(fixture.paths.size());
    for (size_t i = 0; i < expected.size(); ++i)
      expected[i] = i;
    EXPECT_EQ(collected.order, expected);
    EXPECT_EQ(collected.checksums, SingleThreadedDigests(fixture.paths, Algorithm::Sha256));
  }
}

TEST(HashEngine, FailuresComeBackInTheirTurn) {
  TempFolder folder;
  const std::string file = folder.WriteFile("a", "abc");
  const std::vector<FileToHash> files = {
      {file, true, false, false, DigestFailure::None, 0, {}},
      {folder.PathOf("missing"), false, false, false, DigestFailure::None, 0, {}},
      {"/dev/null", false, false, false, DigestFailure::None, 0, {}},
      {folder.MakeFolder("sub"), false, false, false, DigestFailure::None, 0, {}},
      {file, false, false, false, DigestFailure::Unreadable, EACCES, {}},
      {file, false, false, false, DigestFailure::None, 0, {}},
  };
  const DigestFailure expected[] = {DigestFailure::None,           DigestFailure::Missing,
                                    DigestFailure::NotRegularFile, DigestFailure::Folder,
                                    DigestFailure::Unreadable,     DigestFailure::None};
  std::vector<DigestFailure> got;
  EngineHooks hooks;
  hooks.fileAt = [&](size_t index) { return files[index]; };
  hooks.deliver = [&](size_t, DigestOutcome& outcome) {
    got.push_back(outcome.failure);
    return true;
  };
  EngineOptions options;
  options.threads = 2;
  HashFilesInOrder(files.size(), Algorithm::Md5, options, hooks);
  EXPECT_EQ(got, std::vector<DigestFailure>(std::begin(expected), std::end(expected)));
}

// However slow the hashing, a large file read on a second thread holds only its few buffers, and
// no file starts while too many results wait for their turn.
TEST(HashEngine, BuffersAndWaitingResultsStayBounded) {
  std::vector<size_t> sizes(12, 100);
  sizes[0] = 6 * kMiB;  // slow: every later file must wait behind it
  sizes[5] = 6 * kMiB;
  const Fixture fixture(sizes);
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    EngineOptions options = SmallPipeline(threads);
    options.waitingResults = 2;
    options.hintFiles = 0;  // the read-ahead looks at files early on purpose
    std::atomic<size_t> delivered{0};
    std::atomic<size_t> furthestAhead{0};
    EngineHooks hooks;
    hooks.fileAt = [&](size_t index) {
      const size_t ahead = index - delivered.load();
      size_t seen = furthestAhead.load();
      while (ahead > seen && !furthestAhead.compare_exchange_weak(seen, ahead)) {
      }
      FileToHash file;
      file.path = fixture.paths[index];
      return file;
    };
    hooks.deliver = [&](size_t, DigestOutcome&) {
      ++delivered;
      return true;
    };
    hooks.onBlock = [](size_t, size_t) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    // Buffers of threads that hashed before belong to those threads and stay until they end.
    std::thread([] { DigestOfFile("/proc/self/status", Algorithm::Md5); }).join();
    ResetPeakBlockBuffers();
    const size_t before = PeakBlockBuffers();
    HashFilesInOrder(fixture.paths.size(), Algorithm::Crc32, options, hooks);
    EXPECT_EQ(delivered.load(), fixture.paths.size());
    EXPECT_LE(PeakBlockBuffers() - before, threads * (1 + options.pipelineBuffers));
    EXPECT_LE(furthestAhead.load(), options.waitingResults);
  }
}

// A gate that the test shuts and opens; every engine thread that reaches it while shut is held.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool shut = false;
  int held = 0;
  bool Pass() {
    std::unique_lock<std::mutex> lock(mutex);
    ++held;
    changed.notify_all();
    changed.wait(lock, [&] { return !shut; });
    --held;
    return true;
  }
  void Set(bool value) {
    std::lock_guard<std::mutex> lock(mutex);
    shut = value;
    changed.notify_all();
  }
};

TEST(HashEngine, ShutGateHoldsEveryThreadWithSeveralFilesInFlight) {
  std::vector<size_t> sizes(30, 3000);
  sizes[1] = 14 * kMiB;
  sizes[2] = 12 * kMiB;
  const Fixture fixture(sizes);
  for (const int threads : {1, 2, 4}) {
    SCOPED_TRACE(threads);
    Gate gate;
    std::atomic<size_t> blocks{0};
    std::atomic<size_t> blocksBeforeGate{0};
    // Taken as the gate shuts: other threads may hash on between the second block and the
    // shutting, most of all on a loaded machine, and those blocks came before the gate.
    std::atomic<size_t> blocksAtShut{0};
    Collected collected;
    EngineHooks hooks = CollectingHooks(fixture.paths, collected);
    hooks.proceed = [&] { return gate.Pass(); };
    hooks.onBlock = [&](size_t, size_t) {
      // Shut as the first large file is under way, with other files in flight beside it.
      if (++blocks == 2) {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.shut = true;
        blocksAtShut = blocks.load();
        gate.changed.notify_all();
      }
    };
    std::thread runner([&] {
      HashFilesInOrder(fixture.paths.size(), Algorithm::Sha1, SmallPipeline(threads), hooks);
    });
    {
      // Blocks already read when the gate shut may still be hashed; after that nothing moves.
      std::unique_lock<std::mutex> lock(gate.mutex);
      ASSERT_TRUE(gate.changed.wait_for(lock, std::chrono::seconds(30),
                                        [&] { return gate.shut && gate.held >= 1; }));
    }
    size_t settled = blocks.load();
    for (int i = 0; i < 100; ++i) {  // at most 10 s for the blocks in hand to be hashed
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (blocks.load() == settled)
        break;
      settled = blocks.load();
    }
    blocksBeforeGate = settled;
    // What may still be hashed: per hashing thread, the block it was reading and the buffers its
    // second thread had filled.
    const EngineOptions options = SmallPipeline(threads);
    EXPECT_LE(settled - blocksAtShut.load(), threads * (1 + options.pipelineBuffers));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(blocks.load(), blocksBeforeGate.load()) << "a thread read past the shut gate";
    EXPECT_LT(collected.order.size(), fixture.paths.size());
    gate.Set(false);
    runner.join();
    EXPECT_EQ(collected.checksums, SingleThreadedDigests(fixture.paths, Algorithm::Sha1));
  }
}

enum class CancelPoint { BeforeAnything, InsideLargeFile, AtThirdDelivery, AtLastDelivery };

// A cancel stops every thread: nothing is handed back after it, nothing cut short is handed back
// as a result, and no engine thread outlives the call.
TEST(HashEngine, CancelStopsEveryThreadAtAnyPoint) {
  std::vector<size_t> sizes(16, 2000);
  sizes[3] = 6 * kMiB;
  sizes[9] = 3 * kMiB;
  const Fixture fixture(sizes);
  const std::vector<std::string> reference =
      SingleThreadedDigests(fixture.paths, Algorithm::Sha256);
  for (const int threads : {1, 2, 4}) {
    for (const CancelPoint point : {CancelPoint::BeforeAnything, CancelPoint::InsideLargeFile,
                                    CancelPoint::AtThirdDelivery, CancelPoint::AtLastDelivery}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, point " << static_cast<int>(point));
      std::atomic<bool> cancelled{point == CancelPoint::BeforeAnything};
      std::atomic<size_t> callsAfterCancel{0};
      std::atomic<size_t> largeBlocks{0};
      std::vector<std::string> delivered;
      EngineHooks hooks;
      hooks.fileAt = [&](size_t index) {
        FileToHash file;
        file.path = fixture.paths[index];
        return file;
      };
      hooks.proceed = [&] {
        if (cancelled)
          ++callsAfterCancel;
        return !cancelled.load();
      };
      hooks.onBlock = [&](size_t index, size_t) {
        if (point == CancelPoint::InsideLargeFile && index == 3 && ++largeBlocks == 2)
          cancelled = true;
      };
      hooks.deliver = [&](size_t index, DigestOutcome& outcome) {
        EXPECT_FALSE(cancelled.load()) << "handed back after the cancel";
        if ((point == CancelPoint::AtThirdDelivery && index == 2) ||
            (point == CancelPoint::AtLastDelivery && index == sizes.size() - 1)) {
          cancelled = true;
          return false;
        }
        delivered.push_back(HexOfDigest(outcome.digest));
        return true;
      };
      const EngineRun run =
          HashFilesInOrder(fixture.paths.size(), Algorithm::Sha256, SmallPipeline(threads), hooks);
      EXPECT_TRUE(run.stopped);
      EXPECT_EQ(run.delivered, delivered.size());
      const size_t expected[] = {0, 3, 2, sizes.size() - 1};
      if (point == CancelPoint::InsideLargeFile)
        EXPECT_LE(run.delivered, expected[static_cast<int>(point)]);
      else
        EXPECT_EQ(run.delivered, expected[static_cast<int>(point)]);
      EXPECT_EQ(delivered,
                std::vector<std::string>(reference.begin(), reference.begin() + delivered.size()));
      // Every thread has ended: the hooks are not called any more.
      const size_t calls = callsAfterCancel.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_EQ(callsAfterCancel.load(), calls);
    }
  }
}

// Read-ahead hints go out for files not in memory and stop once files are found cached.
TEST(HashEngine, ReadAheadStopsOnceFilesAreFoundCached) {
  std::vector<size_t> sizes(80, 5000);
  const Fixture fixture(sizes);
  for (const std::string& path : fixture.paths)
    DigestOfFile(path, Algorithm::Crc32);  // now in the page cache
  Collected collected;
  EngineOptions options;
  options.threads = 2;
  options.hintStopAfterHits = 8;
  const EngineRun run = HashFilesInOrder(fixture.paths.size(), Algorithm::Crc32, options,
                                         CollectingHooks(fixture.paths, collected));
  EXPECT_EQ(run.delivered, fixture.paths.size());
  EXPECT_EQ(run.hinted, 0u);
}

// Drops the cached pages of the file; false when they stay (a tmpfs keeps them for good).
bool DropCachedPages(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  fsync(fd);  // dirty pages are never dropped
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  // mincore looks without reading; a read that must not wait would start reading the page.
  bool dropped = false;
  void* map = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
  if (map != MAP_FAILED) {
    unsigned char resident = 1;
    dropped = mincore(map, 4096, &resident) == 0 && (resident & 1) == 0;
    munmap(map, 4096);
  }
  close(fd);
  return dropped;
}

TEST(HashEngine, ReadAheadAsksForFilesNotInMemory) {
  std::vector<size_t> sizes(40, 5000);
  const Fixture fixture(sizes);
  for (const std::string& path : fixture.paths) {
    if (!DropCachedPages(path))
      GTEST_SKIP() << "this file system keeps its pages in memory";
  }
  Collected collected;
  EngineOptions options;
  options.threads = 1;
  options.hintFiles = 16;
  EngineHooks hooks = CollectingHooks(fixture.paths, collected);
  // A slow first file lets the read-ahead get well ahead even where cold reads are quick.
  hooks.onBlock = [](size_t index, size_t) {
    if (index == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  const EngineRun run = HashFilesInOrder(fixture.paths.size(), Algorithm::Md5, options, hooks);
  EXPECT_GT(run.hinted, 0u);
  EXPECT_EQ(collected.checksums, SingleThreadedDigests(fixture.paths, Algorithm::Md5));
}

// A large file whose data is in memory is read by the thread that hashes it; only one that has
// to come from the disk gets a second thread and its buffers.
TEST(HashEngine, SecondReadingThreadOnlyForFilesNotInMemory) {
  const Fixture fixture({9 * kMiB});
  const std::string& path = fixture.paths[0];
  const std::string expected = SingleThreadedDigests(fixture.paths, Algorithm::Sha256)[0];
  struct Case {
    bool dropPages;
    size_t newBuffers;  // the hashing thread's own, or those the second thread fills
  };
  for (const Case& check : {Case{false, 1}, Case{true, 3}}) {
    SCOPED_TRACE(check.dropPages ? "not in memory" : "in memory");
    if (check.dropPages && !DropCachedPages(path))
      GTEST_SKIP() << "this file system keeps its pages in memory";
    DigestReading reading;
    reading.pipelineFrom = 2 * kMiB;
    reading.pipelineBuffers = 3;
    ResetPeakBlockBuffers();
    const size_t before = PeakBlockBuffers();
    DigestOutcome outcome;
    std::thread([&] { outcome = DigestOfFile(path, Algorithm::Sha256, reading); }).join();
    EXPECT_EQ(HexOfDigest(outcome.digest), expected);
    EXPECT_EQ(PeakBlockBuffers() - before, check.newBuffers);
  }
}

// A file may ask for several digests: its outcome carries each with its algorithm, in the order
// asked, while the files beside it get the run's algorithm alone.
TEST(HashEngine, FileWithSeveralAlgorithmsGetsEachDigestFromOneRun) {
  const Fixture fixture({3 * kMiB + 7, 10, 9 * kMiB, 0});
  const std::vector<Algorithm> several = {Algorithm::Sha3_256, Algorithm::Sha256,
                                          Algorithm::Blake2b512};
  std::mutex mutex;
  std::vector<std::vector<Digest>> got(fixture.paths.size());
  EngineHooks hooks;
  hooks.fileAt = [&](size_t index) {
    FileToHash file;
    file.path = fixture.paths[index];
    if (index % 2 == 0)
      file.algorithms = several;
    return file;
  };
  hooks.deliver = [&](size_t index, DigestOutcome& outcome) {
    std::lock_guard<std::mutex> lock(mutex);
    got[index].push_back(outcome.digest);
    for (const Digest& digest : outcome.moreDigests)
      got[index].push_back(digest);
    return true;
  };
  const EngineRun run =
      HashFilesInOrder(fixture.paths.size(), Algorithm::Crc32, SmallPipeline(2), hooks);
  EXPECT_FALSE(run.stopped);
  for (size_t index = 0; index < fixture.paths.size(); ++index) {
    SCOPED_TRACE(index);
    std::vector<Digest> expected;
    for (const Algorithm algorithm : index % 2 == 0 ? several : std::vector{Algorithm::Crc32})
      expected.push_back(DigestOfFile(fixture.paths[index], algorithm).digest);
    EXPECT_EQ(got[index], expected);
  }
}

}  // namespace
