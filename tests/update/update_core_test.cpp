// The control file's rules, version order, the signature check and the progress line.
#include "test_keys.hpp"
#include "update_control.hpp"
#include "update_progress.hpp"
#include "update_signature.hpp"
#include "web_update.hpp"

#include <gtest/gtest.h>

using namespace tarn::update;

namespace {

// Feeds the update code's free functions fixed inputs and compares their results, with no server
// or window involved. control() builds the text that most parser cases start from, and the
// signature test signs text of the same form. kDigest is 64 valid hex digits, so a case that uses
// it fails only for the part it changes. The tests share nothing but these two constants of the
// setup, so they can run in any order.
const QByteArray kDigest(64, 'a');

// The line ends are mixed on purpose of coverage: format ends in CRLF, version in LF, and a # line
// comes first. A parser that keeps the carriage return or trips over the # line fails nearly every
// test here. The files argument must bring its own line ends.
QByteArray control(const QByteArray& files, const QByteArray& version = "2.40") {
  return "# test\nformat=1\r\nversion=" + version + "\n" + files;
}

}  // namespace

TEST(UpdateControl, ReadsVersionAndFiles) {
  // Blanks around a field, a size of 0 and an unknown key must all be accepted.
  const auto c =
      ParseUpdateControl(control("file=tarnissetupide.exe;123;" + kDigest +
                                 "\nfile=notes.txt ; 0 ;" + kDigest + "\nlater_key=ignored\n"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->version, "2.40");
  ASSERT_EQ(c->files.size(), 2);
  EXPECT_EQ(c->files[0].name, "tarnissetupide.exe");
  EXPECT_EQ(c->files[0].size, 123);
  // Two hex digits make one byte, so 64 times "a" becomes 32 bytes of 0xaa.
  EXPECT_EQ(c->files[0].sha256, QByteArray(32, char(0xaa)));
  EXPECT_EQ(c->files[1].name, "notes.txt");
  EXPECT_EQ(c->files[1].size, 0);
}

TEST(UpdateControl, RefusesMalformedFiles) {
  const QByteArray ok = "file=a.exe;1;" + kDigest + "\n";
  // The digest cut to 62 digits is still even-length hex, so only a length check can refuse it.
  // A.EXE counts as a repeat of a.exe because names are compared without case. The last text ends
  // in one long # line, which would be skipped as a comment, so its size alone is wrong.
  const QByteArray cases[] = {
      "",                                                     // nothing
      "version=2.4\n" + ok,                                   // no format
      "format=2\nversion=2.4\n" + ok,                         // unknown format
      control(""),                                            // no file
      control(ok, "two"),                                     // version not numeric
      control(ok) + "version=3\n",                            // version twice
      control("file=a.exe;1\n"),                              // missing digest
      control("file=a.exe;-1;" + kDigest + "\n"),             // negative size
      control("file=a.exe;1;" + kDigest.left(62) + "\n"),     // short digest
      control("file=a.exe;1;" + QByteArray(64, 'g') + "\n"),  // not hex
      control("file=../a.exe;1;" + kDigest + "\n"),           // path upwards
      control("file=dir/a.exe;1;" + kDigest + "\n"),          // sub-folder
      control("file=/tmp/a.exe;1;" + kDigest + "\n"),         // absolute
      control("file=..;1;" + kDigest + "\n"),                 // the parent folder
      control(ok + "file=A.EXE;1;" + kDigest + "\n"),         // the same file twice
      control("no key here\n" + ok),                          // line without key
      control(ok) + QByteArray(kMaxControlSize, '#'),         // too large
  };
  for (const QByteArray& text : cases) {
    QString error;
    // One case is longer than kMaxControlSize, so a failure prints only its first 80 bytes.
    EXPECT_FALSE(ParseUpdateControl(text, &error)) << text.left(80).toStdString();
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(UpdateControl, PlainFileNames) {
  // Leading dots are fine as long as another character follows: "...x" passes, while "..." below
  // is refused.
  for (const char* name : {"tarnissetupide.exe", "a", "A-b_c.1", "...x", ".hidden"})
    EXPECT_TRUE(IsPlainFileName(QString::fromLatin1(name))) << name;
  const QString refused[] = {"",
                             ".",
                             "..",
                             "...",
                             "a/b",
                             "a\\b",
                             "a b",
                             "ä.exe",
                             "a:b",
                             "~",
                             QString(129, QLatin1Char('a'))};
  for (const QString& name : refused) EXPECT_FALSE(IsPlainFileName(name)) << name.toStdString();
}

TEST(UpdateControl, VersionOrder) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // Parts compare as numbers, so 2.4 is below 2.31 because 4 is less than 31, although plain text
  // order says the opposite. A missing part counts as 0, which makes 2.31 equal to 2.31.0. A part
  // that is no number sorts below 0.
  const Case cases[] = {
      {"2.31", "2.31", 0},  {"2.31", "2.31.0", 0}, {"2.31", "2.31.1", -1}, {"2.4", "2.31", -1},
      {"10.0", "9.9.9", 1}, {"x", "0", -1},        {"1.2.3", "", 1},       {"", "", 0},
  };
  // The comparison is exact, so CompareVersions must return -1, 0 or 1 and not just a value of the
  // right sign.
  for (const Case& c : cases) EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

TEST(UpdateSignature, AcceptsOnlyTheKeysOwnSignatureOfTheSameText) {
  test::SigningKey key, other;
  const QByteArray text = control("file=a.exe;1;" + kDigest + "\n");
  const QByteArray sig = key.sign(text);
  EXPECT_TRUE(VerifyEd25519(key.publicKey(), text, sig));
  EXPECT_FALSE(VerifyEd25519(other.publicKey(), text, sig));
  EXPECT_FALSE(VerifyEd25519(key.publicKey(), text + " ", sig));
  QByteArray flipped = sig;
  // A single changed bit must be enough to void the signature.
  flipped[10] = char(flipped[10] ^ 1);
  EXPECT_FALSE(VerifyEd25519(key.publicKey(), text, flipped));
  // Ed25519 signatures are 64 bytes and public keys 32. A shortened or empty one must give false.
  EXPECT_FALSE(VerifyEd25519(key.publicKey(), text, sig.left(63)));
  EXPECT_FALSE(VerifyEd25519(key.publicKey(), text, QByteArray()));
  EXPECT_FALSE(VerifyEd25519(key.publicKey().left(31), text, sig));
}

TEST(UpdateSignature, BuiltInValuesAreUsable) {
  EXPECT_EQ(BuiltInUpdateKey().size(), 32);
  const QUrl url = BuiltInUpdateUrl();
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_EQ(url.path(), "/webupdate/tarnis.INF");
}

TEST(UpdateProgress, TextOfKnownAndUnknownTotals) {
  // One Mbyte is 1048576 bytes here, so 524288 bytes read as 0.50.
  EXPECT_EQ(ProgressText("Download %.2f Mbytes of %.2f", 1048576 / 2, 3 * 1048576),
            "Download 0.50 Mbytes of 3.00");
  // A total of 1 byte is still a known total and keeps the second figure, though it rounds to
  // 0.00.
  EXPECT_EQ(ProgressText("Download %.2f  Mbytes von %.2f", 0, 1), "Download 0.00  Mbytes von 0.00");
  // With a total of -1 or 0 the text stops before " of %.2f".
  EXPECT_EQ(ProgressText("Download %.2f Mbytes of %.2f", 1048576, -1), "Download 1.00 Mbytes");
  EXPECT_EQ(ProgressText("Download %.2f Mbytes of %.2f", 1048576, 0), "Download 1.00 Mbytes");
}

TEST(UpdatePrefix, OnlyTheAppPrefixBecomesTheDownloadFolder) {
  // The whole string must be exactly {APP}; with a path behind it or in small letters it comes
  // back unchanged.
  EXPECT_EQ(TWebUpdate::ConvertPrefix("{APP}", "/home/u/Documents/Tarnis Pro Download"),
            "/home/u/Documents/Tarnis Pro Download");
  EXPECT_EQ(TWebUpdate::ConvertPrefix("{APP}/x", "/d"), "{APP}/x");
  EXPECT_EQ(TWebUpdate::ConvertPrefix("{app}", "/d"), "{app}");
}
