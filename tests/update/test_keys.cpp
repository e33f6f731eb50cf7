/*
 * Makes throwaway keys with OpenSSL: a self-signed P-256 certificate for the loopback server and
 * an Ed25519 pair for signing. OpenSSL objects are held by unique_ptr aliases that call the
 * matching free function, so they are released even when check() throws. Results leave as
 * QByteArray copies.
 */
#include "test_keys.hpp"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace tarn::update::test {

namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using PKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using Ext = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// The pointer leads into the BIO's own memory, so the bytes are copied out before the BIO is
// freed.
QByteArray bioBytes(BIO* bio) {
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  return QByteArray(data, int(n));
}

}  // namespace

TlsIdentity MakeLoopbackTlsIdentity() {
  PKey key(EVP_EC_gen("P-256"));
  check(key != nullptr, "EC key");
  Cert cert(X509_new());
  check(cert != nullptr, "certificate");
  // Version numbers count from 0: 2 means X.509 v3, which extensions need.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // Valid from an hour ago, so a small clock difference does no harm, until a day from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer and subject are the same name, as self-signing requires.
  X509_set_issuer_name(cert.get(), name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
  // TLS clients match an IP address against this extension. X509_add_ext stores a copy, so san
  // still frees its own.
  Ext san(X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1"));
  check(san != nullptr && X509_add_ext(cert.get(), san.get(), -1) == 1, "alt name");
  // Signed last, because the signature covers every field set above.
  check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "sign certificate");

  TlsIdentity out;
  Bio cert_bio(BIO_new(BIO_s_mem()));
  check(PEM_write_bio_X509(cert_bio.get(), cert.get()) == 1, "certificate PEM");
  out.certificate_pem = bioBytes(cert_bio.get());
  Bio key_bio(BIO_new(BIO_s_mem()));
  check(PEM_write_bio_PrivateKey(key_bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) ==
            1,
        "key PEM");
  out.key_pem = bioBytes(key_bio.get());
  return out;
}

struct SigningKey::Key {
  PKey pkey;
};

SigningKey::SigningKey() : key_(std::make_unique<Key>()) {
  key_->pkey.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  check(key_->pkey != nullptr, "Ed25519 key");
}

// Defined here, where Key is complete, as unique_ptr needs that to delete it.
SigningKey::~SigningKey() = default;

QByteArray SigningKey::publicKey() const {
  unsigned char raw[32];
  // Passes the buffer's size in and receives the number of bytes written.
  size_t len = sizeof raw;
  check(EVP_PKEY_get_raw_public_key(key_->pkey.get(), raw, &len) == 1, "public key");
  return QByteArray(reinterpret_cast<const char*>(raw), int(len));
}

QByteArray SigningKey::sign(const QByteArray& message) const {
  MdCtx ctx(EVP_MD_CTX_new());
  // No digest is named, as Ed25519 does its own hashing; the message is therefore signed in one
  // call.
  check(EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_->pkey.get()) == 1, "init");
  unsigned char sig[64];
  size_t len = sizeof sig;
  check(EVP_DigestSign(ctx.get(), sig, &len, reinterpret_cast<const unsigned char*>(message.data()),
                       size_t(message.size())) == 1,
        "sign");
  return QByteArray(reinterpret_cast<const char*>(sig), int(len));
}

}  // namespace tarn::update::test
