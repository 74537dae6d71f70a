// A computed or expected checksum as bytes, with the algorithm that made it, and the verdict
// between two of them. A value that knows its algorithm is never compared with another
// algorithm's value: that comparison is "not checked", never "differs".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "checksum/algorithms.h"

struct Digest {
  Algorithm algorithm = Algorithm::None;
  std::vector<uint8_t> bytes;

  bool operator==(const Digest&) const = default;
};

// The digest whose hexadecimal text (either case) is `hex`; nothing when the text is not
// hexadecimal or its length is not the algorithm's.
std::optional<Digest> DigestFromHex(Algorithm algorithm, std::string_view hex);
std::optional<Digest> DigestFromHex(Algorithm algorithm, std::u16string_view hex);
// Lower-case hexadecimal, as the list shows and exports it.
std::string HexOfDigest(const Digest& digest);
std::u16string Utf16HexOfDigest(const Digest& digest);

enum class Verdict {
  None,        // nothing expected: the row behaves as any other
  Match,       // computed with the expected value's algorithm, and equal
  Mismatch,    // computed with the expected value's algorithm, and different
  Failed,      // expected, but nothing could be computed (a missing file, a read error)
  NotChecked,  // expected, but computed with another algorithm, so nothing can be said
};

// `expected` and `computed` are nullptr when the row has none.
Verdict CompareDigests(const Digest* expected, const Digest* computed);

// The algorithms an expected value is compared with: its own, or, when neither a tag nor a list's
// name said which algorithm made it (`anyOfItsLength`), every one whose values have its length.
std::vector<Algorithm> CandidateAlgorithms(const Digest& expected, bool anyOfItsLength);
// The verdict of one expected value against every digest computed for the file (none: nothing
// could be computed, Failed). Match when the digest of a candidate equals it, and `matchedBy`
// then names that algorithm; Mismatch only when every candidate was computed and none equals it;
// otherwise NotChecked.
Verdict CompareWithDigests(const Digest& expected, bool anyOfItsLength,
                           std::span<const Digest> computed, Algorithm* matchedBy = nullptr);
// The verdict of a file that several claims are about, one claim at a time: any difference wins,
// then a claim that was not checked, then a failure; only claims that all match make a match.
Verdict WorseVerdict(Verdict a, Verdict b);
