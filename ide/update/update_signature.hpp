#pragma once
// The signature check of the update control file, and the update server the program asks.

#include <QByteArray>
#include <QUrl>

namespace tarn::update {

// True when `signature` (64 bytes) is a valid Ed25519 signature of `message` under
// `public_key` (32 raw bytes). Any other size of key or signature is false.
bool VerifyEd25519(const QByteArray& public_key, const QByteArray& message,
                   const QByteArray& signature);

// The public key the program checks control files with (32 bytes). Only the public half lives
// in the program; release builds set it with the CMake cache value TARN_UPDATE_PUBLIC_KEY.
QByteArray BuiltInUpdateKey();

// The control file's address on the update server (https, path "/webupdate/tarnis.INF"); set
// with the CMake cache value TARN_UPDATE_URL.
QUrl BuiltInUpdateUrl();

}  // namespace tarn::update
