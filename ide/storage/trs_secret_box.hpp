#pragma once
// Protects short secrets (the update proxy's password) for the settings file: AES-256-GCM
// with a 32-byte key of the user's own, kept in a key file readable by the user alone.
//
// The key file (mode 0600, in a folder of mode 0700, both owned by the user) is made on the
// first seal. A key file or folder with other modes or another owner, a link, or a file of
// the wrong size is refused and never replaced: sealing and opening then fail.

#include <QByteArray>
#include <QString>

#include <optional>

class TrsSecretBox {
 public:
  // The key file "$XDG_DATA_HOME/Tarnis-Pro/secret.key" ($HOME/.local/share without it).
  TrsSecretBox();
  explicit TrsSecretBox(const QString& key_file);

  static QString DefaultKeyFile();
  const QString& KeyFile() const { return key_file_; }

  // The protected bytes of text, or nothing when the key cannot be had (error says why).
  std::optional<QByteArray> Seal(const QString& text, QString* error = nullptr) const;
  // The text of protected bytes, or nothing when they do not open with this key (tampered,
  // made with another key, no key file, not ours at all).
  std::optional<QString> Open(const QByteArray& sealed, QString* error = nullptr) const;

 private:
  std::optional<QByteArray> loadKey(bool create, QString* error) const;
  QString key_file_;
};
