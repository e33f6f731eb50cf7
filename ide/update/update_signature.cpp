/*
 * Checks Ed25519 signatures through OpenSSL's EVP interface and hands out the key and address
 * fixed at build time. The build stops if either macro is undefined.
 */
#include "update_signature.hpp"

#include <openssl/evp.h>

#include <memory>

#ifndef TARN_UPDATE_PUBLIC_KEY
#error "TARN_UPDATE_PUBLIC_KEY must name the update signing key (64 hex digits)"
#endif
#ifndef TARN_UPDATE_URL
#error "TARN_UPDATE_URL must name the update control file"
#endif

namespace tarn::update {

bool VerifyEd25519(const QByteArray& public_key, const QByteArray& message,
                   const QByteArray& signature) {
  if (public_key.size() != 32 || signature.size() != 64) return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                  reinterpret_cast<const unsigned char*>(public_key.constData()),
                                  size_t(public_key.size())),
      &EVP_PKEY_free);
  if (!key) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // No digest is named because Ed25519 does its own hashing; OpenSSL requires a null here.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
    return false;
  // Only 1 means a valid signature: a mismatch gives 0 and other errors may give a negative value,
  // which would count as true if merely converted to bool.
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                          size_t(signature.size()),
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          size_t(message.size())) == 1;
}

QByteArray BuiltInUpdateKey() {
  // The 64 hex digits become 32 raw bytes; with a key of another length VerifyEd25519 returns
  // false for every message.
  return QByteArray::fromHex(QByteArrayLiteral(TARN_UPDATE_PUBLIC_KEY));
}

QUrl BuiltInUpdateUrl() {
  return QUrl(QStringLiteral(TARN_UPDATE_URL));
}

}  // namespace tarn::update
