/*
 * Maps between Algorithm values, their names, the window's option pair and hexadecimal digest
 * lengths, all by linear scans over one constant table. Each lookup walks kAlgorithms in row
 * order, so the first matching row wins. Guessing an algorithm from a length consults the shorter
 * kAlgorithmByLength instead, so SHA3, BLAKE2 and XXH rows are picked only when the caller prefers
 * them.
 */
#include "checksum/algorithms.h"

#include <algorithm>

namespace {

// Rows with windowAlgorithm -1 are never matched by AlgorithmOfWindow; windowBits 0 rows match any
// digest-size option.
constexpr AlgorithmInfo kAlgorithms[] = {
    {Algorithm::Crc32, "crc32", "CRC32", 8, AlgorithmCrc32, 0, "CRC32"},
    {Algorithm::Md5, "md5", "MD5", 32, AlgorithmMd5, 0, "MD5"},
    {Algorithm::Sha1, "sha1", "SHA1", 40, AlgorithmSha1, 0, "SHA-1"},
    {Algorithm::Sha224, "sha224", "SHA224", 56, AlgorithmSha2, 224, "SHA-224"},
    {Algorithm::Sha256, "sha256", "SHA256", 64, AlgorithmSha2, 256, "SHA-256"},
    {Algorithm::Sha384, "sha384", "SHA384", 96, AlgorithmSha2, 384, "SHA-384"},
    {Algorithm::Sha512, "sha512", "SHA512", 128, AlgorithmSha2, 512, "SHA-512"},
    {Algorithm::Sha3_224, "sha3-224", "SHA3-224", 56, AlgorithmSha3, 224, "SHA3-224"},
    {Algorithm::Sha3_256, "sha3-256", "SHA3-256", 64, AlgorithmSha3, 256, "SHA3-256"},
    {Algorithm::Sha3_384, "sha3-384", "SHA3-384", 96, AlgorithmSha3, 384, "SHA3-384"},
    {Algorithm::Sha3_512, "sha3-512", "SHA3-512", 128, AlgorithmSha3, 512, "SHA3-512"},
    {Algorithm::Blake2b512, "blake2b-512", "BLAKE2b", 128, -1, 0, "BLAKE2b-512"},
    {Algorithm::Blake2s256, "blake2s-256", "BLAKE2s", 64, -1, 0, "BLAKE2s-256"},
    {Algorithm::Xxh64, "xxh64", "XXH64", 16, -1, 0, "XXH64"},
    {Algorithm::Xxh3_64, "xxh3-64", "XXH3", 16, -1, 0, "XXH3-64"},
    {Algorithm::Xxh3_128, "xxh3-128", "XXH128", 32, -1, 0, "XXH3-128"},
};

// Digest lengths that name their algorithm without a tag or a telling file name. SHA3 shares its
// lengths with SHA2, which is far more common in the wild.
constexpr Algorithm kAlgorithmByLength[] = {
    Algorithm::Crc32,  Algorithm::Md5,    Algorithm::Sha1,   Algorithm::Sha224,
    Algorithm::Sha256, Algorithm::Sha384, Algorithm::Sha512,
};

// Only ASCII A to Z are folded; other bytes, UTF-8 included, compare as they are.
char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

}  // namespace

std::span<const AlgorithmInfo> Algorithms() {
  return kAlgorithms;
}

const AlgorithmInfo* FindAlgorithm(Algorithm id) {
  for (const AlgorithmInfo& info : kAlgorithms) {
    if (info.id == id)
      return &info;
  }
  return nullptr;
}

const AlgorithmInfo* FindAlgorithmByName(std::string_view name) {
  for (const AlgorithmInfo& info : kAlgorithms) {
    if (EqualsIgnoringCase(name, info.name))
      return &info;
  }
  return nullptr;
}

// A bits value of 0 counts as 256: (AlgorithmSha3, 0) skips Sha3_224 and returns Sha3_256, while
// (AlgorithmMd5, 384) returns Md5 because its row has windowBits 0.
Algorithm AlgorithmOfWindow(int64_t windowAlgorithm, int64_t windowBits) {
  for (const AlgorithmInfo& info : kAlgorithms) {
    if (info.windowAlgorithm >= 0 && info.windowAlgorithm == windowAlgorithm &&
        (info.windowBits == 0 || info.windowBits == (windowBits == 0 ? 256 : windowBits)))
      return info.id;
  }
  return Algorithm::None;
}

size_t DigestBytes(Algorithm id) {
  const AlgorithmInfo* info = FindAlgorithm(id);
  // Two hex digits per byte: 64 digits for SHA-256 give 32 bytes.
  return info == nullptr ? 0 : static_cast<size_t>(info->hexDigits) / 2;
}

// For 64 digits this yields Sha256, Sha3_256 and Blake2s256, in that order.
std::vector<Algorithm> AlgorithmsOfHexLength(size_t hexDigits) {
  std::vector<Algorithm> found;
  for (const AlgorithmInfo& info : kAlgorithms) {
    if (static_cast<size_t>(info.hexDigits) == hexDigits)
      found.push_back(info.id);
  }
  return found;
}

// With 64 digits, a preferred Blake2s256 is returned as is; with no preference Sha256 wins. A
// 16-digit length gives None unless XXH64 or XXH3-64 is preferred.
Algorithm AlgorithmOfHexLength(size_t hexDigits, Algorithm preferred) {
  if (preferred != Algorithm::None && DigestBytes(preferred) * 2 == hexDigits)
    return preferred;
  for (const Algorithm id : kAlgorithmByLength) {
    if (DigestBytes(id) * 2 == hexDigits)
      return id;
  }
  return Algorithm::None;
}
