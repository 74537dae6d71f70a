/*
 * Converts between hexadecimal text and digest bytes, and judges an expected digest against
 * computed ones. CompareDigests weighs one pair, while CompareWithDigests tries every candidate
 * algorithm from CandidateAlgorithms against a file's computed digests. WorseVerdict then folds
 * several such verdicts into one for the file.
 */
#include "checksum/digest.h"

#include <algorithm>

namespace {

// Any character that is not a hexadecimal digit gives -1, which FromHex takes as a refusal of the
// whole text.
template <typename Char>
int HexValue(Char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

template <typename Char>
std::optional<Digest> FromHex(Algorithm algorithm, std::basic_string_view<Char> hex) {
  // An algorithm of size 0 refuses every text, the empty one included. SHA-256's 32 bytes accept
  // only 64 characters.
  const size_t size = DigestBytes(algorithm);
  if (size == 0 || hex.size() != 2 * size)
    return std::nullopt;
  Digest digest{algorithm, std::vector<uint8_t>(size)};
  for (size_t at = 0; at < size; ++at) {
    const int high = HexValue(hex[2 * at]);
    const int low = HexValue(hex[2 * at + 1]);
    if (high < 0 || low < 0)
      return std::nullopt;
    // High digit first: "a7" gives 10 << 4 | 7 = 167.
    digest.bytes[at] = static_cast<uint8_t>(high << 4 | low);
  }
  return digest;
}

template <typename Text>
Text HexOf(const Digest& digest) {
  constexpr char kDigits[] = "0123456789abcdef";
  // Prefilled to two characters per byte, so each byte only overwrites its own pair.
  Text text(2 * digest.bytes.size(), '0');
  for (size_t at = 0; at < digest.bytes.size(); ++at) {
    text[2 * at] = static_cast<typename Text::value_type>(kDigits[digest.bytes[at] >> 4]);
    text[2 * at + 1] = static_cast<typename Text::value_type>(kDigits[digest.bytes[at] & 0xF]);
  }
  return text;
}

}  // namespace

std::optional<Digest> DigestFromHex(Algorithm algorithm, std::string_view hex) {
  return FromHex(algorithm, hex);
}

std::optional<Digest> DigestFromHex(Algorithm algorithm, std::u16string_view hex) {
  return FromHex(algorithm, hex);
}

std::string HexOfDigest(const Digest& digest) {
  return HexOf<std::string>(digest);
}

std::u16string Utf16HexOfDigest(const Digest& digest) {
  return HexOf<std::u16string>(digest);
}

// The order matters: a row expecting nothing is None even when nothing was computed for it.
Verdict CompareDigests(const Digest* expected, const Digest* computed) {
  if (expected == nullptr)
    return Verdict::None;
  if (computed == nullptr)
    return Verdict::Failed;
  if (expected->algorithm != computed->algorithm)
    return Verdict::NotChecked;
  return expected->bytes == computed->bytes ? Verdict::Match : Verdict::Mismatch;
}

std::vector<Algorithm> CandidateAlgorithms(const Digest& expected, bool anyOfItsLength) {
  if (!anyOfItsLength)
    return {expected.algorithm};
  // Length in hexadecimal digits: 32 bytes ask for every algorithm of 64 digits.
  return AlgorithmsOfHexLength(expected.bytes.size() * 2);
}

Verdict CompareWithDigests(const Digest& expected, bool anyOfItsLength,
                           std::span<const Digest> computed, Algorithm* matchedBy) {
  if (computed.empty())
    return Verdict::Failed;
  bool everyCandidateComputed = true;
  for (const Algorithm candidate : CandidateAlgorithms(expected, anyOfItsLength)) {
    const auto digest = std::find_if(computed.begin(), computed.end(),
                                     [&](const Digest& d) { return d.algorithm == candidate; });
    if (digest == computed.end()) {
      everyCandidateComputed = false;
    } else if (digest->bytes == expected.bytes) {
      if (matchedBy != nullptr)
        *matchedBy = candidate;
      return Verdict::Match;
    }
  }
  // A candidate that was never computed turns a failed search into NotChecked, since it might have
  // matched.
  return everyCandidateComputed ? Verdict::Mismatch : Verdict::NotChecked;
}

Verdict WorseVerdict(Verdict a, Verdict b) {
  // How much each verdict says against the file, in the order of Verdict.
  constexpr int kWeight[] = {0, 1, 4, 2, 3};
  // A tie keeps `a`. Failed (2) against NotChecked (3) gives NotChecked.
  return kWeight[static_cast<size_t>(a)] >= kWeight[static_cast<size_t>(b)] ? a : b;
}
