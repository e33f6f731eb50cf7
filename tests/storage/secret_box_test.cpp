// The proxy password: stored protected, never in clear text; clear text of an older file is
// read; a protected value that does not open leaves the field empty and is kept; a key file or
// folder that is not the user's alone is refused and never replaced.

#include "trs_prop_saver.hpp"
#include "trs_secret_box.hpp"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Checks how a saver keeps a password field in an in-memory storage with the help of a secret box.
// SetUp joins the parts: the saver reaches the field through two lambdas, SaveValues passes the
// text through the box before storing it, and LoadValues opens it again. The tests change the
// stored value or the key file between these calls, then look at the field and at the stored
// bytes. The key files live in a temporary folder that goes away with the fixture.
class PasswordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Neither the folders nor the key exist yet; the first Seal makes them.
    key_file = dir.path() + QStringLiteral("/Tarnis-Pro/keys/secret.key");
    box = std::make_unique<TrsSecretBox>(key_file);
    saver.Registry().addString(
        QStringLiteral("LMDEdit3.Text"), [this] { return field; },
        [this](const QString& v) { field = v; });
    saver.SetStorage(&storage);
    saver.RootSection = QStringLiteral("OptIDEForm.rsPropSaver1");
    saver.Properties = {QStringLiteral("LMDEdit3.Text")};
    saver.SecretBox = box.get();
  }
  // The leading separator makes the path start at the top, whichever section the saver leaves
  // current.
  const QString key = QStringLiteral("\\OptIDEForm.rsPropSaver1\\LMDEdit3.Text");
  // KeyExist has to come first, as it also puts KeyWrapper on the key that is copied. A missing
  // key gives a default-made value.
  TrsKeyValue stored() {
    TrsKeyValue v;
    if (storage.KeyExist(key)) storage.KeyWrapper().AssignValueTo(v);
    return v;
  }

  QTemporaryDir dir;
  QString key_file;
  std::unique_ptr<TrsSecretBox> box;
  TrsStorage storage;
  // Declared after box and storage, so it is destroyed before the two objects it points to.
  TrsPropSaver saver;
  QString field;
};

TEST_F(PasswordTest, SavedProtectedAndReadBack) {
  field = QStringLiteral("s3cret");
  saver.SaveValues();
  const TrsKeyValue v = stored();
  ASSERT_EQ(v.kvType, kvBinary);
  EXPECT_FALSE(v.Bytes.contains("s3cret"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(key_file).constData(), &st), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(QFile::encodeName(dir.path() + "/Tarnis-Pro/keys").constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  field.clear();
  saver.LoadValues();
  EXPECT_EQ(field, QStringLiteral("s3cret"));
}

TEST_F(PasswordTest, ClearTextOfAnOlderFileIsReadAndSavedProtected) {
  storage.WriteString(key, QStringLiteral("plain"));
  saver.LoadValues();
  EXPECT_EQ(field, QStringLiteral("plain"));
  saver.SaveValues();
  EXPECT_EQ(stored().kvType, kvBinary);
  EXPECT_EQ(box->Open(stored().Bytes).value_or(QString()), QStringLiteral("plain"));
}

TEST_F(PasswordTest, ValueThatDoesNotOpenIsKeptUntilANewPassword) {
  field = QStringLiteral("s3cret");
  saver.SaveValues();
  QByteArray tampered = stored().Bytes;
  // Flips one bit of the middle byte; the length stays the same, so size alone cannot reveal the
  // change.
  tampered[tampered.size() / 2] = static_cast<char>(tampered[tampered.size() / 2] ^ 0x01);
  const TrsSecretBox other_key(dir.path() + QStringLiteral("/other/keys/secret.key"));
  const QByteArray foreign = *other_key.Seal(QStringLiteral("theirs"));

  for (const QByteArray& bad : {tampered, foreign, QByteArray("\x01short", 6)}) {
    storage.WriteBuffer(key, bad.constData(), static_cast<int>(bad.size()));
    // A load that merely skipped the bad value would leave "stale" here, and the save below would
    // store it.
    field = QStringLiteral("stale");
    saver.LoadValues();
    EXPECT_EQ(field, QString());
    saver.SaveValues();  // nothing typed: the stored value stays as it is
    EXPECT_EQ(stored().Bytes, bad);
    field = QStringLiteral("new one");
    saver.SaveValues();
    EXPECT_EQ(box->Open(stored().Bytes).value_or(QString()), QStringLiteral("new one"));
  }
}

TEST_F(PasswordTest, UnopenedValueSurvivesASaverThatDropsEmptyTexts) {
  const TrsSecretBox other_key(dir.path() + QStringLiteral("/other/keys/secret.key"));
  const QByteArray foreign = *other_key.Seal(QStringLiteral("theirs"));
  storage.WriteBuffer(key, foreign.constData(), static_cast<int>(foreign.size()));
  saver.SetOptions(0);  // empty values are not stored
  saver.LoadValues();
  EXPECT_EQ(field, QString());
  // With these options an empty field would drop its key; the value that did not open has to
  // outlive that too.
  saver.SaveValues();
  EXPECT_EQ(stored().Bytes, foreign);
}

TEST_F(PasswordTest, KeyFileNotTheUsersAloneIsRefusedAndKept) {
  field = QStringLiteral("s3cret");
  saver.SaveValues();
  const QByteArray sealed = stored().Bytes;
  QFile f(key_file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray key_bytes = f.readAll();
  f.close();

  ASSERT_EQ(::chmod(QFile::encodeName(key_file).constData(), 0644), 0);
  QString error;
  EXPECT_FALSE(box->Open(sealed, &error).has_value());
  EXPECT_TRUE(error.contains(QStringLiteral("refused"))) << error.toStdString();
  EXPECT_FALSE(box->Seal(QStringLiteral("x")).has_value());
  field.clear();
  saver.LoadValues();
  EXPECT_EQ(field, QString());
  field = QStringLiteral("typed");
  saver.SaveValues();  // cannot protect: never clear text, the old value stays
  EXPECT_EQ(stored().kvType, kvBinary);
  EXPECT_EQ(stored().Bytes, sealed);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), key_bytes);  // not replaced
  f.close();

  // The file mode is put right first, so the folder's 0755 is the only reason left for the next
  // refusal.
  ASSERT_EQ(::chmod(QFile::encodeName(key_file).constData(), 0600), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path() + "/Tarnis-Pro/keys").constData(), 0755), 0);
  EXPECT_FALSE(box->Open(sealed).has_value());
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path() + "/Tarnis-Pro/keys").constData(), 0700), 0);
  // The old value opens again: the key survived both refusals, and the box checks the modes anew
  // on each call here.
  EXPECT_EQ(box->Open(sealed).value_or(QString()), QStringLiteral("s3cret"));
}

TEST_F(PasswordTest, LinkedOrMisSizedKeyFileIsRefused) {
  ASSERT_TRUE(box->Seal(QStringLiteral("x")).has_value());  // makes the folder and key
  const QByteArray path = QFile::encodeName(key_file);
  ASSERT_EQ(::rename(path.constData(), (path + ".real").constData()), 0);
  // The link leads to the intact key with its proper mode, so the link itself is what gets
  // refused.
  ASSERT_EQ(::symlink((path + ".real").constData(), path.constData()), 0);
  EXPECT_FALSE(box->Seal(QStringLiteral("x")).has_value());
  // Without this the write below would go through the link and overwrite the real key.
  ASSERT_EQ(::unlink(path.constData()), 0);
  QFile f(key_file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("short");
  f.close();
  // With the right mode set, the length of five bytes remains as the reason to refuse.
  ASSERT_EQ(::chmod(path.constData(), 0600), 0);
  EXPECT_FALSE(box->Seal(QStringLiteral("x")).has_value());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("short"));
}

}  // namespace
