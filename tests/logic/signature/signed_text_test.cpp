// The readers of inline-signed lists and of minisign and signify files, on bytes made by hand.
#include "signature/signed_text.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace {

struct ClearSignedCase {
  const char* name;
  std::string_view bytes;
  std::string_view block;  // what GnuPG is given
  int64_t linesOutside;
  bool signatureMissing;
};

constexpr std::string_view kSignatureBlock =
    "-----BEGIN PGP SIGNATURE-----\n\niQEz\n=abcd\n-----END PGP SIGNATURE-----\n";

class ClearSignedTextTest : public testing::TestWithParam<ClearSignedCase> {};

TEST_P(ClearSignedTextTest, GivesTheWholeBlockGnupgReadsAndCountsWhatLiesOutside) {
  const ClearSignedCase& c = GetParam();
  const std::optional<ClearSignedText> read = ReadClearSignedText(c.bytes);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->block, c.block);
  EXPECT_EQ(read->linesOutside, c.linesOutside);
  EXPECT_EQ(read->signatureMissing, c.signatureMissing);
}

const std::string kPlain = std::string("-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n") +
                           "aaaa  a.iso\nbbbb  b.iso\n" + std::string(kSignatureBlock);
const std::string kDashEscaped =
    std::string("-----BEGIN PGP SIGNED MESSAGE-----\r\nHash: SHA512\r\n\r\n") +
    "- -----BEGIN PGP SIGNATURE-----\r\n- --x\r\naaaa  a.iso \t\r\n" + std::string(kSignatureBlock);
const std::string kOutside = std::string("cccc  evil.iso\n\n-----BEGIN PGP SIGNED MESSAGE-----\n") +
                             "Hash: SHA256\n\naaaa  a.iso\n" + std::string(kSignatureBlock) +
                             "dddd  evil2.iso\n";
// Another armour line ends the signed text as GnuPG ends it, and GnuPG reads every armour after
// it for signatures: all of them are in the block, and a line between them is outside.
const std::string kOtherArmour =
    std::string("-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\naaaa  a.iso\n") +
    "-----BEGIN PGP MESSAGE-----\n\niQEz\n=abcd\n-----END PGP SIGNATURE-----\neeee  evil.iso\n" +
    std::string(kSignatureBlock);
// A second signed block (say, signed by whoever altered the mirror) is outside the first.
const std::string kTwoBlocks = kPlain + kPlain;
const std::string kCutOff = std::string("-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n") +
                            "aaaa  a.iso\n-----BEGIN PGP SIGNATURE-----\n\niQEz\n";

INSTANTIATE_TEST_SUITE_P(
    Lists, ClearSignedTextTest,
    testing::Values(ClearSignedCase{"Plain", kPlain, kPlain, 0, false},
                    ClearSignedCase{"DashEscapedWithCarriageReturnsAndTrailingBlanks", kDashEscaped,
                                    kDashEscaped, 0, false},
                    ClearSignedCase{
                        "LinesBeforeAndAfterTheBlock", kOutside,
                        std::string_view(kOutside).substr(16, kOutside.size() - 16 - 16), 2, false},
                    ClearSignedCase{"OtherArmourLineEndsTheTextInsideTheBlock", kOtherArmour,
                                    kOtherArmour, 1, false},
                    ClearSignedCase{"SecondSignedBlockIsOutside", kTwoBlocks, kPlain, 8, false},
                    ClearSignedCase{"SignatureCutOff", kCutOff, kCutOff, 0, true}),
    CaseName());

TEST(ClearSignedText, ListWithoutTheBeginLineIsNotSignedInline) {
  EXPECT_FALSE(ReadClearSignedText("aaaa  a.iso\n").has_value());
  EXPECT_FALSE(HasClearSignedMessage("aaaa  -----BEGIN PGP SIGNED MESSAGE-----\n"));
  EXPECT_TRUE(HasClearSignedMessage(kPlain));
}

TEST(ClearSignedText, ArmourAnywhereInALineLooksSigned) {
  EXPECT_TRUE(HasOpenPgpArmour("\xEF\xBB\xBF-----BEGIN PGP SIGNED MESSAGE-----\n"));
  EXPECT_TRUE(HasOpenPgpArmour("aaaa  a.iso\n  -----BEGIN PGP SIGNATURE-----\n"));
  EXPECT_FALSE(HasOpenPgpArmour("aaaa  a.iso\n-----BEGIN CERTIFICATE-----\n"));
}

struct PlaintextCase {
  const char* name;
  std::string_view plaintext;  // as GnuPG returns it
  std::string_view text;       // the list's text read from it
};

class VerifiedPlaintextTest : public testing::TestWithParam<PlaintextCase> {};

TEST_P(VerifiedPlaintextTest, KeepsWholeLinesWithoutTheBlanksNoSignatureCovers) {
  EXPECT_EQ(ListTextOfVerifiedPlaintext(GetParam().plaintext), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, VerifiedPlaintextTest,
    testing::Values(PlaintextCase{"Empty", "", ""},
                    PlaintextCase{"LastLineWithoutLineFeed", "aaaa  a.iso\nbbbb  b.iso",
                                  "aaaa  a.iso\nbbbb  b.iso\n"},
                    PlaintextCase{"CarriageReturns", "aaaa  a.iso\r\nbbbb  b.iso\r\n",
                                  "aaaa  a.iso\nbbbb  b.iso\n"},
                    PlaintextCase{"TrailingBlanksAfterAName", "aaaa  a.iso \t\n", "aaaa  a.iso\n"},
                    PlaintextCase{"BlankLinesKept", "aaaa  a.iso\n\n", "aaaa  a.iso\n\n"}),
    CaseName());

struct Base64Case {
  const char* name;
  std::string_view text;
  std::optional<std::string> bytes;
};

class Base64Test : public testing::TestWithParam<Base64Case> {};

TEST_P(Base64Test, DecodesOnlyPaddedStandardBase64) {
  EXPECT_EQ(DecodeBase64(GetParam().text), GetParam().bytes);
}

// The vectors of RFC 4648, section 10.
INSTANTIATE_TEST_SUITE_P(Texts, Base64Test,
                         testing::Values(Base64Case{"OneByte", "Zg==", "f"},
                                         Base64Case{"TwoBytes", "Zm8=", "fo"},
                                         Base64Case{"ThreeBytes", "Zm9v", "foo"},
                                         Base64Case{"SixBytes", "Zm9vYmFy", "foobar"},
                                         Base64Case{"Empty", "", std::nullopt},
                                         Base64Case{"MissingPadding", "Zg", std::nullopt},
                                         Base64Case{"PaddingInTheMiddle", "Zg==Zm9v", std::nullopt},
                                         Base64Case{"ThreePaddings", "Z===", std::nullopt},
                                         Base64Case{"UrlAlphabet", "-_-_", std::nullopt}),
                         CaseName());

// A key made with "signify-openbsd -G -n" for this test.
constexpr std::string_view kSignifyKey =
    "untrusted comment: signify public key\n"
    "RWRuPqZqenRLzkLaQZZLBLRcqXE7bKFRhS/qOTChNVIGJkMT0lK1lA2S\n";

TEST(Ed25519Files, KeyGivesItsIdAndKeyLine) {
  const std::optional<Ed25519PublicKey> key = ReadEd25519PublicKey(kSignifyKey);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->base64, "RWRuPqZqenRLzkLaQZZLBLRcqXE7bKFRhS/qOTChNVIGJkMT0lK1lA2S");
  EXPECT_EQ(KeyIdText(key->keyId), "CE4B747A6AA63E6E");
  // The key line alone, as a web page prints it, is the same key.
  EXPECT_EQ(ReadEd25519PublicKey(key->base64)->keyId, key->keyId);
  EXPECT_FALSE(ReadEd25519PublicKey("untrusted comment: x\nRWQz\n").has_value());
}

TEST(Ed25519Files, MinisignSignatureCutOffAfterItsTrustedCommentIsNotRead) {
  // "ED", a key id and 64 zero bytes: the reader reads, it does not check.
  const std::string signatureLine =
      "RUQz8y7chAbyDAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
      "AAAAAAA=";
  const std::string whole = "untrusted comment: x\n" + signatureLine +
                            "\ntrusted comment: timestamp:1\n" + std::string(86, 'A') + "==\n";
  const std::optional<Ed25519Signature> read = ReadEd25519Signature(whole);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->message, Ed25519Message::Blake2bOfFile);
  EXPECT_EQ(read->trustedComment, "timestamp:1");
  EXPECT_FALSE(
      ReadEd25519Signature("untrusted comment: x\n" + signatureLine + "\ntrusted comment: t\n"));
  // The hashed form without any trusted comment is not minisign's.
  EXPECT_FALSE(ReadEd25519Signature("untrusted comment: x\n" + signatureLine + "\n"));
}

TEST(Ed25519Files, SignifyEmbeddedMessageStartsAfterTheSignatureLine) {
  const std::string signatureLine =
      "RWQz8y7chAbyDAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
      "AAAAAAA=";
  const std::string whole = "untrusted comment: x\n" + signatureLine + "\nSHA256 (a) = 00\n";
  const std::optional<Ed25519Signature> read = ReadSignifyEmbedded(whole);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(whole.substr(read->messageOffset), "SHA256 (a) = 00\n");
  EXPECT_FALSE(ReadSignifyEmbedded("untrusted comment: x\n" + signatureLine + "\n"));
}

}  // namespace
