// Digests as bytes that know their algorithm: hexadecimal in and out, and the verdict between an
// expected and a computed value.
#include <gtest/gtest.h>

#include "checksum/digest.h"

namespace {

Digest Of(Algorithm algorithm, std::string_view hex) {
  return DigestFromHex(algorithm, hex).value();
}

TEST(Digest, HexadecimalOfEitherCaseGivesBytesBackInLowerCase) {
  const Digest digest = Of(Algorithm::Crc32, "0A1b2C3d");
  EXPECT_EQ(digest.bytes, (std::vector<uint8_t>{0x0a, 0x1b, 0x2c, 0x3d}));
  EXPECT_EQ(HexOfDigest(digest), "0a1b2c3d");
  EXPECT_EQ(Utf16HexOfDigest(digest), u"0a1b2c3d");
  EXPECT_EQ(DigestFromHex(Algorithm::Crc32, std::u16string_view(u"0a1b2c3d")), digest);
}

TEST(Digest, TextOfAnotherLengthOrNotHexadecimalIsRefused) {
  const struct {
    const char* name;
    Algorithm algorithm;
    const char* hex;
  } cases[] = {
      {"a SHA-256 value under CRC32", Algorithm::Crc32,
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"one digit short", Algorithm::Crc32, "0a1b2c3"},
      {"a letter past f", Algorithm::Crc32, "0a1b2c3g"},
      {"no algorithm", Algorithm::None, ""},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(DigestFromHex(c.algorithm, c.hex)) << c.name;
}

TEST(Digest, VerdictComparesOnlyValuesOfOneAlgorithm) {
  const Digest crc = Of(Algorithm::Crc32, "352441c2");
  const Digest otherCrc = Of(Algorithm::Crc32, "352441c3");
  // The SHA-256 of "abc" (FIPS 180-2, appendix B.1), pasted while CRC32 was chosen.
  const Digest sha256 =
      Of(Algorithm::Sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const struct {
    const char* name;
    const Digest* expected;
    const Digest* computed;
    Verdict verdict;
  } cases[] = {
      {"nothing expected", nullptr, &crc, Verdict::None},
      {"nothing expected nor computed", nullptr, nullptr, Verdict::None},
      {"equal values", &crc, &crc, Verdict::Match},
      {"different values of one algorithm", &crc, &otherCrc, Verdict::Mismatch},
      {"expected but not computed", &crc, nullptr, Verdict::Failed},
      {"a SHA-256 expected, a CRC32 computed", &sha256, &crc, Verdict::NotChecked},
      {"a CRC32 expected, a SHA-256 computed", &crc, &sha256, Verdict::NotChecked},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompareDigests(c.expected, c.computed), c.verdict) << c.name;
}

TEST(Digest, LengthNamesTheAlgorithmPreferringTheChosenOne) {
  const struct {
    const char* name;
    size_t digits;
    Algorithm preferred;
    Algorithm expected;
  } cases[] = {
      {"8 digits under SHA-256 are CRC32", 8, Algorithm::Sha256, Algorithm::Crc32},
      {"32 digits are MD5", 32, Algorithm::None, Algorithm::Md5},
      {"40 digits are SHA-1", 40, Algorithm::Crc32, Algorithm::Sha1},
      {"64 digits under CRC32 are SHA-256", 64, Algorithm::Crc32, Algorithm::Sha256},
      {"64 digits under SHA3-256 stay SHA3-256", 64, Algorithm::Sha3_256, Algorithm::Sha3_256},
      {"128 digits are SHA-512", 128, Algorithm::Md5, Algorithm::Sha512},
      {"no algorithm gives 10 digits", 10, Algorithm::Crc32, Algorithm::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AlgorithmOfHexLength(c.digits, c.preferred), c.expected) << c.name;
}

}  // namespace
