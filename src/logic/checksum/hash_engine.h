// Hashing a sequence of files at the machine's limit while the results come out in sequence
// order: several files in flight, the kernel asked to start reading the next files before they
// are opened, large files read on one thread while another hashes, and every thread of the run
// stopped by one pause-or-cancel hook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "checksum/file_checksum.h"

// One file of a run, as the caller knows it.
// One file to hash: the one record the window's job, the command-line program and the engine
// share.
struct FileToHash {
  std::string path;
  bool listedAsRegularFile = false;  // see DigestReading
  bool fromStandardInput = false;    // hashed with DigestOfStream on descriptor 0
  // Named by the user or a list: a FIFO, device or /dev/stdin is read to its end in its turn, as
  // a filter would, by the caller. Files met while walking folders are reported instead, never
  // waited on.
  bool streamIfNotRegular = false;
  // A failure known before hashing: the file is not read and this outcome is handed back in its
  // turn.
  DigestFailure knownFailure = DigestFailure::None;
  int knownError = 0;
  // The digests this file needs, all from one reading (see DigestsOfFile); the first is the
  // outcome's `digest`, the others its `moreDigests`. Empty: the run's algorithm alone.
  std::vector<Algorithm> algorithms;
};

struct EngineOptions {
  int threads = 0;  // files hashed at once; 0: one per processor
  // Results that may wait for their turn, beyond the one being handed back; 0: 64 per thread.
  size_t waitingResults = 0;
  // Read-ahead: the first `hintBytes` of up to `hintFiles` files beyond the ones being hashed
  // are asked for in advance, so the disk's queue holds more than one request. The hints stop
  // for good once `hintStopAfterHits` files in a row are found already in memory. 0 files: none.
  size_t hintFiles = 64;
  int64_t hintBytes = int64_t{2} << 20;
  size_t hintStopAfterHits = 32;
  // Files of at least `pipelineFrom` bytes are read on a second thread into at most
  // `pipelineBuffers` 1 MiB buffers while the file's own thread hashes; below 2 buffers, never.
  // Files already in memory are read by their own thread: see DigestReading.
  size_t pipelineBuffers = 4;
  int64_t pipelineFrom = int64_t{8} << 20;
  bool pipelineCachedFiles = false;
};

struct EngineHooks {
  // The file at an index. Called once per file, from any engine thread, possibly at once.
  std::function<FileToHash(size_t index)> fileAt;
  // Each outcome in index order, one call at a time, from any engine thread. False stops the run.
  std::function<bool(size_t index, DigestOutcome& outcome)> deliver;
  // Called by every engine thread (hashers, readers, the read-ahead thread) before it starts a
  // file, a block or a hint. It may block: a pause holds every thread of the run. False stops
  // the run: nothing more is read or handed back.
  std::function<bool()> proceed;
  // Called after every block hashed, with the file's index and the block's size, from the thread
  // that hashed it (files ahead of the one being handed back report too).
  std::function<void(size_t index, size_t bytes)> onBlock;
  // Called once a file is open, with its index and the size it had then, before its first block.
  std::function<void(size_t index, int64_t size)> onOpened;
};

struct EngineRun {
  size_t delivered = 0;  // outcomes handed back
  bool stopped = false;  // ended by `deliver` or `proceed` answering false
  size_t hinted = 0;     // files the kernel was asked to read ahead
};

// Hashes files 0 … count-1 with `algorithm` (or each file's own algorithms) and hands each outcome
// to hooks.deliver in order. Memory stays bounded whatever the number and size of the files: each
// thread owns one block buffer, a large file being read ahead adds at most options.pipelineBuffers,
// and at most waitingResults outcomes wait for their turn. Returns once every engine thread has
// ended.
EngineRun HashFilesInOrder(size_t count, Algorithm algorithm, const EngineOptions& options,
                           const EngineHooks& hooks);

// One hashing thread per processor, at least one.
int DefaultEngineThreads();
