// Every digest Sumvane knows, in one table: its names in lists, tags and on the command line,
// the length of its hexadecimal text, and where the window offers it, the pair of options that
// choose it. The engine, the list reader and writer, the command-line program, the window and
// the preferences all speak of an algorithm through this table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

enum class Algorithm : int {
  None,
  Crc32,
  Md5,
  Sha1,
  Sha224,
  Sha256,
  Sha384,
  Sha512,
  Sha3_224,
  Sha3_256,
  Sha3_384,
  Sha3_512,
  Blake2b512,
  Blake2s256,
  Xxh64,
  Xxh3_64,
  Xxh3_128,
};

// The window's algorithm options, in option order, as the preferences store them.
enum AlgorithmIndex : int64_t {
  AlgorithmCrc32 = 0,
  AlgorithmMd5 = 1,
  AlgorithmSha1 = 2,
  AlgorithmSha2 = 3,
  AlgorithmSha3 = 4,
};
constexpr int64_t kAlgorithmCount = 5;

// The window's digest-size options, in option order, as the preferences store them.
enum BitsIndex : int64_t {
  Bits224 = 0,
  Bits256 = 1,
  Bits384 = 2,
  Bits512 = 3,
};
constexpr int64_t kBitsCount = 4;
// Digest size in bits by BitsIndex.
constexpr int64_t kDigestBitsByIndex[] = {224, 256, 384, 512};

struct AlgorithmInfo {
  Algorithm id;
  const char* name;         // lower-case name on the command line and as a list's file extension:
                            // "sha256", "sha3-256", "xxh3-128"
  const char* tag;          // the BSD tag we write: "SHA256", "SHA3-256"
  int hexDigits;            // length of the checksum text
  int64_t windowAlgorithm;  // AlgorithmIndex of the window, -1 when the window lacks it
  int64_t windowBits;       // digest-size option in bits for SHA2/SHA3, 0 for the others
  const char* shownName;    // as a verdict names it: "SHA-256", "SHA3-256", "BLAKE2b-512"
};

// The whole table, in Algorithm order (None left out).
std::span<const AlgorithmInfo> Algorithms();
// The row of `id`; nullptr for Algorithm::None.
const AlgorithmInfo* FindAlgorithm(Algorithm id);
// By command-line name, case-insensitively; nullptr when unknown.
const AlgorithmInfo* FindAlgorithmByName(std::string_view name);
// The algorithm the window's algorithm and digest-size options choose (a size of 0 means 256);
// None when the window has no such pair.
Algorithm AlgorithmOfWindow(int64_t windowAlgorithm, int64_t windowBits);
// Digest length in bytes; 0 for None.
size_t DigestBytes(Algorithm id);
// The algorithm a hexadecimal text of `hexDigits` digits most likely comes from: `preferred`
// when its length fits, else the common one of that length (SHA2 before SHA3, which shares its
// lengths); None when no algorithm gives that length.
Algorithm AlgorithmOfHexLength(size_t hexDigits, Algorithm preferred = Algorithm::None);
// Every algorithm of the table whose values have `hexDigits` digits, in table order: what a value
// of that length may come from when neither a tag nor a list's name says.
std::vector<Algorithm> AlgorithmsOfHexLength(size_t hexDigits);
