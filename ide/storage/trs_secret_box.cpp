/*
 * Seals short texts with AES-256-GCM under a key held in a per-user file, and opens them again.
 * Seal and Open both get the key from loadKey, which has checkFolder vet the folder before it
 * touches the file; only Seal lets a missing key be made. A sealed value is the version byte, the
 * nonce, the encrypted text and the tag, in that order, and both methods must agree on these
 * offsets and on kContext. Failures come back as an empty optional with the reason in error.
 */
#include "trs_secret_box.hpp"

#include <QDir>
#include <QFileInfo>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// The length AES-256 takes and also the exact size demanded of the key file.
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
// The first byte of a sealed value; Open refuses any other before it loads the key.
constexpr char kVersion = 1;
// Bound into every sealed value, so that bytes sealed for something else do not open here.
constexpr char kContext[] = "Tarnis-Pro settings secret";

void setError(QString* error, const QString& text) {
  if (error) *error = text;
}

// Reads errno, so it must be called straight after the failing system call, before another one can
// change it.
QString systemError(const QString& what, const QString& path) {
  return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

// The key's folder: made with mode 0700 when missing; an existing one must be a directory of
// the user's own with that mode.
bool checkFolder(const QString& dir, bool create, QString* error) {
  const QByteArray path = QFile::encodeName(dir);
  struct stat st {};
  // lstat does not follow a link, so a link in place of the folder fails the directory test below.
  if (::lstat(path.constData(), &st) != 0) {
    if (errno != ENOENT || !create) {
      setError(error, systemError(QStringLiteral("Cannot use the key folder"), dir));
      return false;
    }
    // Parents get the default modes; only the last folder is made with 0700 and checked.
    QDir().mkpath(QFileInfo(dir).absolutePath());
    // EEXIST means that another process made the folder in the meantime. It is no error here, as
    // the second lstat puts that folder through the same checks.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
      setError(error, systemError(QStringLiteral("Cannot create the key folder"), dir));
      return false;
    }
    if (::lstat(path.constData(), &st) != 0) {
      setError(error, systemError(QStringLiteral("Cannot use the key folder"), dir));
      return false;
    }
  }
  // The mask 07777 covers the set-id and sticky bits too, so the mode has to be exactly 0700.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700) {
    setError(error, QStringLiteral("The key folder %1 is refused: it must be a folder of the "
                                   "user's own with mode 0700")
                        .arg(dir));
    return false;
  }
  return true;
}

struct CipherDeleter {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

// Wipes the key bytes when they go out of scope.
struct KeyGuard {
  QByteArray& key;
  ~KeyGuard() {
    // data() detaches a shared array, and then only the copy would be wiped, so the guarded array
    // must be the sole holder of its bytes.
    if (!key.isEmpty()) OPENSSL_cleanse(key.data(), static_cast<size_t>(key.size()));
  }
};

}  // namespace

TrsSecretBox::TrsSecretBox() : key_file_(DefaultKeyFile()) {}

TrsSecretBox::TrsSecretBox(const QString& key_file) : key_file_(key_file) {}

QString TrsSecretBox::DefaultKeyFile() {
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored like an empty one; otherwise the key's place would depend
  // on the working directory.
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
    base = QDir::homePath() + QStringLiteral("/.local/share");
  }
  return base + QStringLiteral("/Tarnis-Pro/keys/secret.key");
}

// Reads the key, or makes it when it is missing and create is set. An existing file that fails the
// checks is an error, never a reason to write a new key, since values sealed with the old one
// would be lost.
std::optional<QByteArray> TrsSecretBox::loadKey(bool create, QString* error) const {
  const QString dir = QFileInfo(key_file_).absolutePath();
  if (!checkFolder(dir, create, error)) return std::nullopt;
  const QByteArray path = QFile::encodeName(key_file_);
  int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && create) {
    // O_EXCL lets only one process make the key. One that loses the race gets EEXIST and reads the
    // winner's file below, so both use the same key.
    fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      QByteArray key(kKeySize, '\0');
      KeyGuard guard{key};
      // The umask may have trimmed the mode given to open, and later loads insist on exactly 0600.
      // The key is returned only after a full write and fsync, so nothing is sealed with a key
      // that failed to reach its file.
      bool ok = ::fchmod(fd, 0600) == 0 &&
                RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeySize) == 1 &&
                ::write(fd, key.constData(), kKeySize) == kKeySize && ::fsync(fd) == 0;
      ::close(fd);
      if (!ok) {
        ::unlink(path.constData());  // our own half-made file
        setError(error, QStringLiteral("Cannot create the key file %1").arg(key_file_));
        return std::nullopt;
      }
      // A deep copy, because the guard wipes the local array on return.
      return QByteArray(key.constData(), kKeySize);
    }
    if (errno == EEXIST) fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd < 0) {
    setError(error, systemError(QStringLiteral("Cannot open the key file"), key_file_));
    return std::nullopt;
  }
  struct stat st {};
  // fstat looks at the opened descriptor, so the file checked is the very one read below, even if
  // the path is replaced meanwhile. A key file still being written has the wrong size and is
  // refused.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 07777) != 0600 || st.st_size != kKeySize) {
    ::close(fd);
    setError(error, QStringLiteral("The key file %1 is refused: it must be a file of the user's "
                                   "own with mode 0600 and %2 bytes")
                        .arg(key_file_, QString::number(kKeySize)));
    return std::nullopt;
  }
  QByteArray key(kKeySize, '\0');
  const ssize_t got = ::read(fd, key.data(), kKeySize);
  ::close(fd);
  if (got != kKeySize) {
    OPENSSL_cleanse(key.data(), kKeySize);
    setError(error, systemError(QStringLiteral("Cannot read the key file"), key_file_));
    return std::nullopt;
  }
  return key;
}

std::optional<QByteArray> TrsSecretBox::Seal(const QString& text, QString* error) const {
  std::optional<QByteArray> key = loadKey(true, error);
  if (!key) return std::nullopt;
  KeyGuard guard{*key};
  const QByteArray plain = text.toUtf8();
  // GCM adds no padding, so the length is the UTF-8 size plus 29: 8 bytes of text give 37, with
  // the nonce at 1, the encrypted text at 13 and the tag at 21.
  QByteArray out(1 + kNonceSize + plain.size() + kTagSize, '\0');
  out[0] = kVersion;
  // These pointers lead into out, which must not be resized or shared until the tag is written.
  auto* nonce = reinterpret_cast<unsigned char*>(out.data() + 1);
  auto* cipher_text = nonce + kNonceSize;
  CipherPtr ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  // The order is fixed: nonce length before key and nonce, the context (null output, without its
  // final zero) before the text, and the tag only after the final step. The nonce is random for
  // each call, since GCM breaks down when one repeats under the same key.
  bool ok =
      ctx && RAND_bytes(nonce, kNonceSize) == 1 &&
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr,
                         reinterpret_cast<const unsigned char*>(key->constData()), nonce) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kContext),
                        sizeof kContext - 1) == 1 &&
      EVP_EncryptUpdate(ctx.get(), cipher_text, &len,
                        reinterpret_cast<const unsigned char*>(plain.constData()),
                        static_cast<int>(plain.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx.get(), cipher_text + len, &len) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipher_text + plain.size()) ==
          1;
  if (!ok) {
    setError(error, QStringLiteral("Cannot protect the value"));
    return std::nullopt;
  }
  return out;
}

std::optional<QString> TrsSecretBox::Open(const QByteArray& sealed, QString* error) const {
  // 29 bytes is the size of a sealed empty text; anything shorter would make cipher_size negative.
  if (sealed.size() < 1 + kNonceSize + kTagSize || sealed[0] != kVersion) {
    setError(error, QStringLiteral("The value is no protected value"));
    return std::nullopt;
  }
  // Opening never makes a key, as a new one could not open an existing value.
  std::optional<QByteArray> key = loadKey(false, error);
  if (!key) return std::nullopt;
  KeyGuard guard{*key};
  const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData() + 1);
  const auto* cipher_text = nonce + kNonceSize;
  const int cipher_size = static_cast<int>(sealed.size()) - 1 - kNonceSize - kTagSize;
  QByteArray tag = sealed.right(kTagSize);
  QByteArray plain(cipher_size, '\0');
  CipherPtr ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  int final_len = 0;
  // Mirrors the steps of Seal. The tag has to be set before the final call, which is what verifies
  // it; until that returns 1, plain holds unverified bytes.
  const bool ok =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr,
                         reinterpret_cast<const unsigned char*>(key->constData()), nonce) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kContext),
                        sizeof kContext - 1) == 1 &&
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len,
                        cipher_text, cipher_size) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len,
                          &final_len) == 1;
  if (!ok) {
    // The decrypted bytes are wiped on failure too, because DecryptUpdate fills them before the
    // tag is checked.
    OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
    setError(error, QStringLiteral("The protected value does not open with this user's key"));
    return std::nullopt;
  }
  QString text = QString::fromUtf8(plain);
  OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
  return text;
}
