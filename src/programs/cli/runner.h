// Hashing a sequence of files on several threads while the results come out in input order.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "checksum/hash_engine.h"

// A file to hash and the name the output shows for it.
struct HashJob {
  FileToHash file;
  std::string name;
};

// Hashes every job on the hashing engine with up to `workers` files at once and hands each
// outcome to `consume` in job order; memory stays bounded whatever the number and size of the
// files. With `progress`, a
// line on standard error shows files, bytes, speed and time left; it is cleared before `consume`
// runs, so output and messages never mix with it.
void HashInOrder(const std::vector<HashJob>& jobs, Algorithm algorithm, int workers, bool progress,
                 const std::function<void(size_t, const DigestOutcome&)>& consume);
