// OpenPGP signatures checked by GnuPG through GPGME, in a throw-away GnuPG home: the user's own
// home is never written (no trust database update, no agent, no lock) and no key is fetched.
#pragma once

#include <string>
#include <string_view>

#include "signature/list_signature.h"

// Checks `signature` of `signedText` (detached), or, with `verifiedText` given, the
// cleartext-signed block `signature`: `verifiedText` then receives the plaintext GnuPG returns as
// the text it checked the signature of (empty when it checked none). The keys are those of
// `keyringPath` when named, otherwise copies of the user's keyring files (GNUPGHOME, else
// ~/.gnupg). Fills verdict, reason, signer and fingerprint of `check`.
void CheckOpenPgpSignature(std::string_view signature, std::string_view signedText,
                           std::string* verifiedText, const std::string& keyringPath,
                           SignatureCheck& check);
