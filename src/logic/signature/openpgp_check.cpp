#include "signature/openpgp_check.h"

#include <dirent.h>
#include <fcntl.h>
#include <gpgme.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <vector>

#include "os/files.h"

namespace {

// The keyring files of a GnuPG home that a check needs: the keys, and the trust database that
// says which of them the user has refused.
constexpr const char* kKeyringFiles[] = {"pubring.kbx", "pubring.gpg", "trustdb.gpg"};
constexpr size_t kMaxKeyringBytes = size_t{512} << 20;

// Nothing is fetched and no agent or key server helper is started: a check reads only what is
// on this machine. The home is this check's alone, so it needs no locks and no random seed.
constexpr std::string_view kOfflineOptions =
    "no-auto-key-retrieve\n"
    "disable-dirmngr\n"
    "no-autostart\n"
    "lock-never\n"
    "no-random-seed-file\n";

std::string UserGnupgHome() {
  std::string home = platform::EnvironmentValue("GNUPGHOME");
  if (home.empty()) {
    const std::string user = platform::EnvironmentValue("HOME");
    if (user.empty())
      return {};
    home = user + "/.gnupg";
  }
  if (home.back() != '/')
    home.push_back('/');
  return home;
}

// The system's words for an error number.
std::string ErrorText(int error) {
  char buffer[256];
  return strerror_r(error, buffer, sizeof buffer);
}

// Why `path` cannot be opened for reading ("path: reason"); empty when it can, or when there is
// nothing at `path`.
std::string ReasonFileCannotBeRead(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return {};
  }
  return errno == ENOENT ? std::string() : path + ": " + ErrorText(errno);
}

// The keyring files a GnuPG home names in its gpg.conf ("keyring FILE"): GnuPG reads them
// besides its own, so a check does too. A name without a slash lies in the home.
std::vector<std::string> KeyringsNamedInConf(const std::string& home) {
  std::vector<std::string> named;
  const std::optional<std::string> conf = platform::ReadWholeFile(home + "gpg.conf", 1u << 20);
  if (!conf)
    return named;
  constexpr std::string_view kBlanks = " \t\r";
  size_t start = 0;
  while (start < conf->size()) {
    size_t end = conf->find('\n', start);
    if (end == std::string::npos)
      end = conf->size();
    std::string_view line = std::string_view(*conf).substr(start, end - start);
    start = end + 1;
    const size_t first = line.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
      continue;
    line.remove_prefix(first);
    line.remove_suffix(line.size() - (line.find_last_not_of(kBlanks) + 1));
    if (!line.starts_with("keyring") || line.size() == 7 ||
        kBlanks.find(line[7]) == std::string_view::npos)
      continue;
    std::string_view file = line.substr(7);
    file.remove_prefix(file.find_first_not_of(kBlanks));
    if (file.empty())
      continue;
    if (file.starts_with("~/")) {
      const std::string user = platform::EnvironmentValue("HOME");
      named.push_back(user + std::string(file.substr(1)));
    } else {
      named.push_back(file.find('/') == std::string_view::npos ? home + std::string(file)
                                                               : std::string(file));
    }
  }
  return named;
}

// Whether the bytes are a keybox file (GnuPG's pubring.kbx): it cannot be imported, only used
// as the keyring of a home.
bool IsKeybox(std::string_view bytes) {
  return bytes.size() >= 12 && bytes.substr(8, 4) == "KBXf";
}

// A GnuPG home of its own for one check, removed with everything in it. Its path is short,
// since GnuPG puts its sockets there and a socket's path is limited to about a hundred bytes.
class ThrowAwayHome {
 public:
  ThrowAwayHome() {
    char pattern[] = "/tmp/sumvane-gpg.XXXXXX";
    if (mkdtemp(pattern) != nullptr)
      path_ = pattern;
  }
  ~ThrowAwayHome() {
    if (path_.empty())
      return;
    // GnuPG may still be ending and writing its last file as the answer arrives: try again
    // until the home is gone.
    std::error_code error;
    for (int attempt = 0; attempt < 50; ++attempt) {
      std::filesystem::remove_all(path_, error);
      if (!std::filesystem::exists(path_, error))
        return;
      usleep(20000);
    }
  }
  ThrowAwayHome(const ThrowAwayHome&) = delete;
  ThrowAwayHome& operator=(const ThrowAwayHome&) = delete;
  const std::string& path() const { return path_; }
  bool Write(const char* name, std::string_view bytes) const {
    return platform::WriteFileAtomically(path_ + "/" + name, bytes);
  }

 private:
  std::string path_;
};

struct Context {
  gpgme_ctx_t ctx = nullptr;
  ~Context() {
    if (ctx != nullptr)
      gpgme_release(ctx);
  }
};

struct Data {
  gpgme_data_t data = nullptr;
  ~Data() {
    if (data != nullptr)
      gpgme_data_release(data);
  }
};

bool DataOf(std::string_view bytes, Data& data) {
  return gpgme_data_new_from_mem(&data.data, bytes.data(), bytes.size(), 0) == GPG_ERR_NO_ERROR;
}

// The bytes GnuPG wrote to `data`; false when they cannot be read back.
bool ReadAll(const Data& data, std::string& bytes) {
  if (gpgme_data_seek(data.data, 0, SEEK_SET) != 0)
    return false;
  char buffer[16384];
  for (;;) {
    const ssize_t got = gpgme_data_read(data.data, buffer, sizeof buffer);
    if (got < 0)
      return false;
    if (got == 0)
      return true;
    bytes.append(buffer, static_cast<size_t>(got));
  }
}

int Rank(SignatureVerdict verdict) {
  // Among several signatures, a bad one decides; otherwise the best of the rest.
  constexpr int kRankOf[] = {0, 4, 3, 2, 5, 1};  // in the order of SignatureVerdict
  static_assert(std::size(kRankOf) == static_cast<size_t>(SignatureVerdict::Unreadable) + 1);
  return kRankOf[static_cast<size_t>(verdict)];
}

OpenPgpAnswer AnswerOf(gpgme_signature_t signature, gpgme_key_t key) {
  OpenPgpAnswer answer;
  const gpgme_err_code_t code = gpgme_err_code(signature->status);
  answer.goodSignature = code == GPG_ERR_NO_ERROR || code == GPG_ERR_KEY_EXPIRED ||
                         code == GPG_ERR_SIG_EXPIRED || code == GPG_ERR_CERT_REVOKED;
  answer.badSignature = code == GPG_ERR_BAD_SIGNATURE;
  answer.keyMissing = code == GPG_ERR_NO_PUBKEY;
  answer.keyRevoked =
      code == GPG_ERR_CERT_REVOKED || (signature->summary & GPGME_SIGSUM_KEY_REVOKED);
  answer.keyExpired =
      code == GPG_ERR_KEY_EXPIRED || (signature->summary & GPGME_SIGSUM_KEY_EXPIRED);
  answer.signatureExpired =
      code == GPG_ERR_SIG_EXPIRED || (signature->summary & GPGME_SIGSUM_SIG_EXPIRED);
  answer.keyInvalid =
      signature->validity == GPGME_VALIDITY_NEVER || (key != nullptr && key->disabled);
  return answer;
}

}  // namespace

void CheckOpenPgpSignature(std::string_view signature, std::string_view signedText,
                           std::string* verifiedText, const std::string& keyringPath,
                           SignatureCheck& check) {
  if (verifiedText != nullptr)
    verifiedText->clear();
  check.verdict = SignatureVerdict::Unreadable;
  check.reason = SignatureReason::EngineFailed;
  gpgme_check_version(nullptr);
  ThrowAwayHome home;
  if (home.path().empty())
    return;
  std::string conf(kOfflineOptions);
  std::string keys;
  // Why the user's keyring could not be read: the check still runs, without it, so that the
  // signature's key id can be shown, but its verdict says so rather than "key missing".
  std::string keyringProblem;
  if (keyringPath.empty()) {
    // Copies of the user's keyring: reading them is all this check does to the user's home.
    const std::string userHome = UserGnupgHome();
    if (!userHome.empty()) {
      const std::string folder = userHome.substr(0, userHome.size() - 1);
      if (DIR* listing = opendir(folder.c_str()))
        closedir(listing);
      else
        keyringProblem = folder + ": " + ErrorText(errno);
    }
    for (const char* name : kKeyringFiles) {
      if (userHome.empty() || !keyringProblem.empty())
        break;
      const std::optional<std::string> bytes =
          platform::ReadWholeFile(userHome + name, kMaxKeyringBytes);
      if (!bytes && keyringProblem.empty())
        keyringProblem = ReasonFileCannotBeRead(userHome + name);
      if (bytes && !home.Write(name, *bytes))
        return;
    }
    // Keyrings the user's gpg.conf adds, under names of their own in the throw-away home.
    size_t count = 0;
    for (const std::string& named : userHome.empty() || !keyringProblem.empty()
                                        ? std::vector<std::string>()
                                        : KeyringsNamedInConf(userHome)) {
      const std::optional<std::string> bytes = platform::ReadWholeFile(named, kMaxKeyringBytes);
      if (!bytes) {
        if (keyringProblem.empty())
          keyringProblem = ReasonFileCannotBeRead(named);
        continue;
      }
      const std::string name = "named-keyring-" + std::to_string(++count);
      if (!home.Write(name.c_str(), *bytes))
        return;
      conf += "keyring " + home.path() + "/" + name + "\n";
    }
  } else {
    const std::optional<std::string> bytes = platform::ReadWholeFile(keyringPath, kMaxKeyringBytes);
    if (!bytes) {
      check.reason = SignatureReason::NoKeyFile;
      return;
    }
    // A keybox is the home's keyring itself; anything else is imported.
    if (IsKeybox(*bytes)) {
      if (!home.Write("pubring.kbx", *bytes))
        return;
    } else {
      keys = *bytes;
    }
  }
  if (!home.Write("gpg.conf", conf))
    return;

  Context context;
  if (gpgme_new(&context.ctx) != GPG_ERR_NO_ERROR ||
      gpgme_ctx_set_engine_info(context.ctx, GPGME_PROTOCOL_OpenPGP, nullptr,
                                home.path().c_str()) != GPG_ERR_NO_ERROR)
    return;
  gpgme_set_offline(context.ctx, 1);
  gpgme_set_ctx_flag(context.ctx, "auto-key-retrieve", "0");
  if (!keys.empty()) {
    Data keyData;
    if (!DataOf(keys, keyData) || gpgme_op_import(context.ctx, keyData.data) != GPG_ERR_NO_ERROR)
      return;
  }

  Data signatureData;
  Data textData;
  Data plainData;
  if (!DataOf(signature, signatureData))
    return;
  gpgme_error_t error = GPG_ERR_NO_ERROR;
  if (verifiedText != nullptr) {
    if (gpgme_data_new(&plainData.data) != GPG_ERR_NO_ERROR)
      return;
    error = gpgme_op_verify(context.ctx, signatureData.data, nullptr, plainData.data);
  } else {
    if (!DataOf(signedText, textData))
      return;
    error = gpgme_op_verify(context.ctx, signatureData.data, textData.data, nullptr);
  }
  check.reason = SignatureReason::None;
  const gpgme_verify_result_t result = gpgme_op_verify_result(context.ctx);
  // A cut-off signature, or data that holds none, gives no signature to look at.
  if (error != GPG_ERR_NO_ERROR || result == nullptr || result->signatures == nullptr)
    return;
  if (verifiedText != nullptr && !ReadAll(plainData, *verifiedText)) {
    verifiedText->clear();
    return;
  }
  bool first = true;
  for (gpgme_signature_t one = result->signatures; one != nullptr; one = one->next) {
    gpgme_key_t key = nullptr;
    if (one->fpr != nullptr && gpgme_get_key(context.ctx, one->fpr, &key, 0) != GPG_ERR_NO_ERROR)
      key = nullptr;
    SignatureReason reason = SignatureReason::None;
    const SignatureVerdict verdict = OpenPgpVerdict(AnswerOf(one, key), reason);
    if (first || Rank(verdict) > Rank(check.verdict)) {
      first = false;
      check.verdict = verdict;
      check.reason = reason;
      check.signer.clear();
      check.signedAt = static_cast<int64_t>(one->timestamp);
      check.fingerprint = one->fpr != nullptr ? one->fpr : "";
      if (key != nullptr) {
        if (key->fpr != nullptr)
          check.fingerprint = key->fpr;  // the primary key's, as publishers print it
        if (key->uids != nullptr && key->uids->uid != nullptr)
          check.signer = key->uids->uid;
      }
    }
    if (key != nullptr)
      gpgme_key_unref(key);
  }
  if (!keyringProblem.empty() && check.verdict == SignatureVerdict::KeyMissing) {
    check.reason = SignatureReason::KeyringUnreadable;
    check.reasonDetail = keyringProblem;
  }
}
