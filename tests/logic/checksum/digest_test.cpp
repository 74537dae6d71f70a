// Digests as bytes that know their algorithm: hexadecimal in and out, and the verdict between an
// expected and a computed value.
#include <gtest/gtest.h>

#include "checksum/digest.h"

namespace {

// Parses hex that the test knows is valid. The result is taken with value(), so a literal that
// fails to parse stops the test here rather than at a later expectation.
Digest Of(Algorithm algorithm, std::string_view hex) {
  return DigestFromHex(algorithm, hex).value();
}

// Mixed-case input gives the same bytes, and both printers write them back in lower case. The
// UTF-16 overload of DigestFromHex parses to an equal digest, so the round trip holds for both
// string widths.
TEST(Digest, HexadecimalOfEitherCaseGivesBytesBackInLowerCase) {
  const Digest digest = Of(Algorithm::Crc32, "0A1b2C3d");
  EXPECT_EQ(digest.bytes, (std::vector<uint8_t>{0x0a, 0x1b, 0x2c, 0x3d}));
  EXPECT_EQ(HexOfDigest(digest), "0a1b2c3d");
  EXPECT_EQ(Utf16HexOfDigest(digest), u"0a1b2c3d");
  EXPECT_EQ(DigestFromHex(Algorithm::Crc32, std::u16string_view(u"0a1b2c3d")), digest);
}

// Each row must be refused. 64 digits are more than CRC32's eight, seven digits leave half a byte,
// 'g' is not hexadecimal, and Algorithm::None takes no text at all, not even an empty one.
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
  // The name streamed after the check labels the row that failed, since every row runs through one
  // expectation.
  for (const auto& c : cases)
    EXPECT_FALSE(DigestFromHex(c.algorithm, c.hex)) << c.name;
}

// CompareDigests gives None whenever nothing was expected, even if something was computed. An
// expected value with nothing computed gives Failed. Digests of two different algorithms give
// NotChecked rather than Mismatch, whichever side holds which.
TEST(Digest, VerdictComparesOnlyValuesOfOneAlgorithm) {
  const Digest crc = Of(Algorithm::Crc32, "352441c2");
  // This differs from crc only in its last digit, so the Mismatch row turns on the bytes alone and
  // not on algorithm or length.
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

// When two algorithms share a length, as SHA-256 and SHA3-256 share 64 digits, the preferred
// algorithm is kept only if it has that length. Otherwise another algorithm of that length is
// named; under CRC32, 64 digits give SHA-256. A length no algorithm has gives None.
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

// A value whose algorithm no tag or name fixed is a match when any algorithm of its length gives
// it, and differs only once every one of them was computed and none does. The values are the
// SHA-256 and SHA3-256 of "abc" (FIPS 180-4 appendix B.1, FIPS 202 examples) and its BLAKE2s-256
// (RFC 7693 appendix B).
TEST(Digest, ValueOfAnyAlgorithmOfItsLengthMatchesByTheOneThatGivesIt) {
  const Digest sha256 =
      Of(Algorithm::Sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const Digest sha3 =
      Of(Algorithm::Sha3_256, "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532");
  const Digest blake2s =
      Of(Algorithm::Blake2s256, "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982");
  // The SHA3-256 value, read as if it were SHA-256 (its length says no more).
  const Digest sha3AsSha256{Algorithm::Sha256, sha3.bytes};
  const Digest crc = Of(Algorithm::Crc32, "352441c2");
  // With anyOfItsLength set, every algorithm whose digest has the expected length is a candidate.
  // The third row is NotChecked because only SHA-256, of the three 64-digit candidates, was
  // computed. With it unset, only the tagged algorithm counts, so equal SHA3-256 bytes are a
  // Mismatch. An empty computed list gives Failed.
  const struct {
    const char* name;
    Digest expected;
    bool anyOfItsLength;
    std::vector<Digest> computed;
    Verdict verdict;
    Algorithm matchedBy;
  } cases[] = {
      {"open value matched by the second candidate",
       sha3AsSha256,
       true,
       {sha256, sha3, blake2s},
       Verdict::Match,
       Algorithm::Sha3_256},
      {"open value that no candidate gives differs",
       Of(Algorithm::Sha256, std::string(64, '0')),
       true,
       {sha256, sha3, blake2s},
       Verdict::Mismatch,
       Algorithm::None},
      {"open value with a candidate not computed is not checked",
       Of(Algorithm::Sha256, std::string(64, '0')),
       true,
       {sha256, crc},
       Verdict::NotChecked,
       Algorithm::None},
      {"tagged SHA-256 value is not matched by an equal SHA3-256 digest",
       sha3AsSha256,
       false,
       {sha256, sha3},
       Verdict::Mismatch,
       Algorithm::None},
      {"tagged value of an algorithm not computed is not checked",
       sha256,
       false,
       {crc},
       Verdict::NotChecked,
       Algorithm::None},
      {"nothing computed is a failure", sha256, true, {}, Verdict::Failed, Algorithm::None},
  };
  for (const auto& c : cases) {
    // The value is reset before each row, so an algorithm left by the previous row cannot pass as
    // this row's matchedBy.
    Algorithm matchedBy = Algorithm::None;
    EXPECT_EQ(CompareWithDigests(c.expected, c.anyOfItsLength, c.computed, &matchedBy), c.verdict)
        << c.name;
    EXPECT_EQ(matchedBy, c.matchedBy) << c.name;
  }
}

// Across these rows, a Mismatch outweighs both Match and NotChecked in either order, and
// NotChecked outweighs Match. The result therefore does not depend on the order of the claims.
TEST(Digest, ClaimsOfOneFileAddUpToTheirWorstVerdict) {
  const struct {
    const char* name;
    std::vector<Verdict> claims;
    Verdict verdict;
  } cases[] = {
      {"every claim matches", {Verdict::Match, Verdict::Match}, Verdict::Match},
      {"a wrong claim then a right one", {Verdict::Mismatch, Verdict::Match}, Verdict::Mismatch},
      {"a right claim then a wrong one", {Verdict::Match, Verdict::Mismatch}, Verdict::Mismatch},
      {"a match and a claim not checked",
       {Verdict::Match, Verdict::NotChecked},
       Verdict::NotChecked},
      {"a difference outweighs a claim not checked",
       {Verdict::NotChecked, Verdict::Mismatch},
       Verdict::Mismatch},
      {"a failure is no match", {Verdict::Failed, Verdict::Failed}, Verdict::Failed},
  };
  for (const auto& c : cases) {
    // The fold starts from None, so a file with no claims stays None. With claims, the first one
    // takes over from the starting value.
    Verdict verdict = Verdict::None;
    for (const Verdict claim : c.claims)
      verdict = WorseVerdict(verdict, claim);
    EXPECT_EQ(verdict, c.verdict) << c.name;
  }
}

}  // namespace
