// Hashing a sequence of files on several threads while the results come out in input order.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "checksum/hash_engine.h"

struct HashJob {
  std::string path;  // what is opened
  std::string name;  // what the output shows
  // Standard input is read by one job at a time, in job order: two jobs reading descriptor 0 at
  // once would each hash a part of it.
  bool fromStandardInput = false;
  bool listedAsRegularFile = false;  // found as a regular file while listing a folder
  // Named by the user or a list: a FIFO, device or /dev/stdin is read to its end in its turn, as
  // a filter would. Files met while walking folders are reported instead, never waited on.
  bool streamIfNotRegular = false;
  // A failure known before hashing (a folder given without -r, a folder that cannot be listed):
  // the job is not hashed and reports this failure in its turn.
  DigestFailure knownFailure = DigestFailure::None;
  int knownError = 0;
};

// Hashes every job on the hashing engine with up to `workers` files at once and hands each
// outcome to `consume` in job order; memory stays bounded whatever the number and size of the
// files. With `progress`, a
// line on standard error shows files, bytes, speed and time left; it is cleared before `consume`
// runs, so output and messages never mix with it.
void HashInOrder(const std::vector<HashJob>& jobs, Algorithm algorithm, int workers, bool progress,
                 const std::function<void(size_t, const DigestOutcome&)>& consume);
