#pragma once
// Keys and certificates made at run time for the update tests: nothing secret is kept in the
// repository.

#include <QByteArray>

#include <memory>

namespace tarn::update::test {

// A self-signed server certificate for 127.0.0.1 and its private key, both PEM.
struct TlsIdentity {
  QByteArray certificate_pem;
  QByteArray key_pem;
};
TlsIdentity MakeLoopbackTlsIdentity();

// An Ed25519 key pair that signs control files.
class SigningKey {
 public:
  SigningKey();
  ~SigningKey();
  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;

  QByteArray publicKey() const;                      // 32 raw bytes
  QByteArray sign(const QByteArray& message) const;  // 64 bytes

 private:
  struct Key;
  std::unique_ptr<Key> key_;
};

}  // namespace tarn::update::test
