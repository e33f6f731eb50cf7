// The storage tree: paths, sections, keys, lists, renames, streams and notifications.

#include "storage_test_util.hpp"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Drives TrsStorage through its public calls and compares what can be read back, listed, streamed
// or saved. Paths without a leading separator start at the current section, and many calls also
// move the key or section wrapper, so the order of calls inside a test matters. Most tests use a
// bare storage in memory; those that compare saved XML use MemoryStore. Three helpers serve them:
// this one sets the German number format and returns the same storage, streamOf collects a key's
// bytes, and messageOf turns an exception into text that can be compared.
TrsStorage& german(TrsStorage& s) {
  s.FormatSettings = TrsFormatSettings::German();
  return s;
}

// Returns the bytes that ReadStream writes and puts its result in count, which must not be null;
// the two are checked against each other.
QByteArray streamOf(TrsStorage& s, const QString& key, int* count) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  *count = s.ReadStream(key, buffer);
  return bytes;
}

// Only TrsException and its derived types are caught; others leave the helper and fail the test.
// If f does not throw, the marker text returned cannot match an expected message.
template <typename F>
QString messageOf(F f) {
  try {
    f();
  } catch (const TrsException& e) {
    return e.Message();
  }
  return QStringLiteral("<no exception>");
}

TEST(StorageTree, PathsSeparatorsAndTheTop) {
  TrsStorage s;
  // One call makes both sections, A and then B inside it.
  EXPECT_TRUE(s.SectionAdd(QStringLiteral("A\\B")));
  EXPECT_TRUE(s.SectionExist(QStringLiteral("A")));
  EXPECT_TRUE(s.SectionExist(QStringLiteral("\\A\\B\\")));
  EXPECT_TRUE(s.SectionExist(QStringLiteral("A/B")));
  EXPECT_TRUE(s.SectionExist(QStringLiteral("\\\\A\\B")))
      << "further leading separators are skipped";
  EXPECT_FALSE(s.SectionExist(QStringLiteral("A\\\\B"))) << "an empty segment resolves nothing";
  // The whole path is checked before anything is made: C by itself would be valid, yet it must not
  // be left behind.
  EXPECT_FALSE(s.SectionAdd(QStringLiteral("C\\\\D")));
  EXPECT_FALSE(s.SectionExist(QStringLiteral("C"))) << "an unresolvable path creates nothing";

  s.WriteInteger(QStringLiteral("\\TodoList"), 1);
  s.SetRootSection(QStringLiteral("A"));
  EXPECT_TRUE(s.KeyExist(QStringLiteral("\\TodoList"))) << "a key at the top, from anywhere";
  s.WriteInteger(QStringLiteral("K"), 2);
  // Both separators work for writing too: with A current this lands in \A\B\K.
  s.WriteInteger(QStringLiteral("B/K"), 3);
  EXPECT_EQ(s.ReadInteger(QStringLiteral("\\A\\K"), 0), 2);
  EXPECT_EQ(s.ReadInteger(QStringLiteral("\\A\\B\\K"), 0), 3);
  s.WriteInteger(QStringLiteral("X\\\\K"), 4);
  EXPECT_FALSE(s.SectionExist(QStringLiteral("\\A\\X")))
      << "a write to an unresolvable path is dropped";

  // Set while A is current. Were the name taken relative to A, the key would land in
  // \A\MainForm.rsMainPropSaver and the read after the absolute form would return 0.
  s.SetRootSection(QStringLiteral("MainForm.rsMainPropSaver"));
  s.WriteInteger(QStringLiteral("Act_Com"), 3);
  s.SetRootSection(QStringLiteral("\\MainForm.rsMainPropSaver"));
  EXPECT_EQ(s.ReadInteger(QStringLiteral("Act_Com"), 0), 3)
      << "RootSection always starts at the top";
  // RootSection gives the path back as it was set, here with the leading separator; a section set
  // as "A" reads back as "A".
  EXPECT_EQ(s.RootSection(), QStringLiteral("\\MainForm.rsMainPropSaver"));
  s.SetRootSection(QString());
  EXPECT_EQ(s.SectionName(), QString());
}

TEST(StorageTree, ChangeDownAndUp) {
  TrsStorage s;
  s.SectionAdd(QStringLiteral("X\\Y"));
  // At the top there is no parent, so the call reports false and the current section stays.
  EXPECT_FALSE(s.ChangeUpRootSection());
  // Going down does not create a missing section, unlike a write to a key below it.
  EXPECT_FALSE(s.ChangeDownRootSection(QStringLiteral("Nope")));
  EXPECT_EQ(s.RootSection(), QString());
  ASSERT_TRUE(s.ChangeDownRootSection(QStringLiteral("X")));
  EXPECT_EQ(s.RootSection(), QStringLiteral("X"));
  ASSERT_TRUE(s.ChangeDownRootSection(QStringLiteral("Y")));
  EXPECT_EQ(s.RootSection(), QStringLiteral("X\\Y"));
  EXPECT_EQ(s.SectionName(), QStringLiteral("Y"));
  ASSERT_TRUE(s.ChangeUpRootSection());
  EXPECT_EQ(s.RootSection(), QStringLiteral("X"));
  ASSERT_TRUE(s.ChangeUpRootSection());
  EXPECT_EQ(s.RootSection(), QString());
}

TEST(StorageTree, NamesAreOrderedAndFoundWithoutRegardToCase) {
  TrsStorage s;
  for (const char* name : {"b", "A", "c"}) s.WriteInteger(QLatin1String(name), 1);
  QStringList names;
  s.KeyList(names);
  EXPECT_EQ(names, QStringList({"A", "b", "c"}));
  QStringList iterated;
  // KeyFirst and KeyNext put KeyWrapper on the key they reach and return a negative number when
  // there is none left.
  for (int i = s.KeyFirst(); i >= 0; i = s.KeyNext()) iterated << s.KeyWrapper().Name();
  EXPECT_EQ(iterated, names);
  EXPECT_TRUE(s.KeyExist(QStringLiteral("B")));
  // Finds the existing "b" and changes its value, so the count stays at 3.
  s.WriteInteger(QStringLiteral("B"), 7);
  EXPECT_EQ(s.KeyCount(), 3);
  EXPECT_EQ(s.ReadInteger(QStringLiteral("b"), 0), 7);

  MemoryStore m;
  // Section S does not exist yet; the first write below makes it.
  m.storage.SetRootSection(QStringLiteral("S"));
  for (const char* name : {"b", "A", "c"}) m.storage.WriteInteger(QLatin1String(name), 1);
  // The file shows the keys in name order, not in the order written, and with their original
  // spelling.
  EXPECT_EQ(m.Save(), Document("  <S>\r\n    <A value=\"1\"/>\r\n    <b value=\"1\"/>\r\n    <c "
                               "value=\"1\"/>\r\n  </S>\r\n"));
}

TEST(StorageTree, ConversionsOfStoredValues) {
  TrsStorage s;
  // Matters for the text forms at the end, where 2.5 is written with a decimal comma.
  german(s);
  s.WriteString(QStringLiteral("S12"), QStringLiteral("12"));
  s.WriteString(QStringLiteral("S1x"), QStringLiteral("1x"));
  s.WriteString(QStringLiteral("True"), QStringLiteral("true"));
  s.WriteString(QStringLiteral("Yes"), QStringLiteral("yes"));
  s.WriteFloat(QStringLiteral("F"), 2.5);
  s.WriteFloat(QStringLiteral("F35"), 3.5);
  // Currency is a whole number of ten-thousandths, so 25000 stands for 2.5.
  s.WriteCurrency(QStringLiteral("C"), 25000);
  // 5 * 4294967296 + 7 = 21474836487; a 32-bit read keeps only the 7.
  s.WriteInt64(QStringLiteral("I64"), (int64_t(5) << 32) | 7);
  s.WriteBoolean(QStringLiteral("B"), true);
  s.WritePoint(QStringLiteral("P"), {3, -4});
  const char four[] = {1, 0, 0, 0};
  // Four bytes with the lowest first, which read as the integer 1. The next key takes just three
  // of them, too few for an integer.
  s.WriteBuffer(QStringLiteral("Bin4"), four, 4);
  s.WriteBuffer(QStringLiteral("Bin3"), four, 3);

  EXPECT_EQ(s.ReadInteger(QStringLiteral("S12"), 0), 12);
  // Text that is no number raises the conversion error, not the key value error that a value of an
  // unsuitable type gives below.
  EXPECT_THROW(s.ReadInteger(QStringLiteral("S1x"), 0), TrsConvertError);
  // The default is returned but not stored, as the next check shows.
  EXPECT_EQ(s.ReadInteger(QStringLiteral("Missing"), 99), 99);
  EXPECT_FALSE(s.KeyExist(QStringLiteral("Missing")));
  EXPECT_EQ(s.ReadInteger(QStringLiteral("F"), 0), 2) << "halves to even";
  EXPECT_EQ(s.ReadInteger(QStringLiteral("F35"), 0), 4);
  // 2.5 in currency form follows the same rule as the float and becomes 2.
  EXPECT_EQ(s.ReadInteger(QStringLiteral("C"), 0), 2);
  EXPECT_EQ(s.ReadInteger(QStringLiteral("I64"), 0), 7) << "the low 32 bits";
  EXPECT_EQ(s.ReadInteger(QStringLiteral("B"), 0), 1);
  EXPECT_EQ(s.ReadInteger(QStringLiteral("Bin4"), 0), 1);
  // The message names the full path with its leading separator, although the key was asked for by
  // its bare name.
  EXPECT_EQ(
      messageOf([&] { s.ReadInteger(QStringLiteral("Bin3"), 0); }),
      QStringLiteral(
          "TrsStorage get key value error: Can't read value of key \"\\Bin3\" as integer type."));
  EXPECT_EQ(
      messageOf([&] { s.ReadInteger(QStringLiteral("P"), 0); }),
      QStringLiteral(
          "TrsStorage get key value error: Can't read value of key \"\\P\" as integer type."));

  EXPECT_TRUE(s.ReadBoolean(QStringLiteral("True"), false));
  // 2.5 counts as true because it is not zero.
  EXPECT_TRUE(s.ReadBoolean(QStringLiteral("F"), false));
  // "yes" is not taken as a boolean word, and the caller's default does not hide that.
  EXPECT_EQ(
      messageOf([&] { s.ReadBoolean(QStringLiteral("Yes"), false); }),
      QStringLiteral(
          "TrsStorage get key value error: Can't read value of key \"\\Yes\" as boolean type."));
  EXPECT_DOUBLE_EQ(s.ReadFloat(QStringLiteral("C"), 0), 2.5);
  EXPECT_DOUBLE_EQ(s.ReadFloat(QStringLiteral("S12"), 0), 12);
  EXPECT_EQ(s.ReadInt64(QStringLiteral("F35"), 0), 4);
  EXPECT_EQ(s.ReadInt64(QStringLiteral("S12"), 0), 12);
  EXPECT_EQ(s.ReadPoint(QStringLiteral("P"), {}), (TrsPoint{3, -4}));
  EXPECT_EQ(
      messageOf([&] { s.ReadPoint(QStringLiteral("S12"), {}); }),
      QStringLiteral(
          "TrsStorage get key value error: Can't read value of key \"\\S12\" as point type."));
  // The float 2.5 times 10000 gives 25000.
  EXPECT_EQ(s.ReadCurrency(QStringLiteral("F"), 0), 25000);

  // Text forms.
  EXPECT_EQ(s.ReadString(QStringLiteral("F"), QString()), QStringLiteral("2,5"));
  // Zeros after the last needed decimal are left out, so currency and float give the same text.
  EXPECT_EQ(s.ReadString(QStringLiteral("C"), QString()), QStringLiteral("2,5"));
  EXPECT_EQ(s.ReadString(QStringLiteral("B"), QString()), QStringLiteral("True"));
  EXPECT_EQ(s.ReadString(QStringLiteral("P"), QString()), QStringLiteral("(3,-4)"));
  EXPECT_EQ(s.ReadString(QStringLiteral("I64"), QString()), QStringLiteral("21474836487"));
  // Bytes are shown as two hex digits each, separated by commas.
  EXPECT_EQ(s.ReadString(QStringLiteral("Bin3"), QString()), QStringLiteral("01,00,00"));
}

TEST(StorageTree, StreamsAndBuffers) {
  TrsStorage s;
  s.WriteString(QStringLiteral("S"), QStringLiteral("AB"));
  s.WriteInteger(QStringLiteral("I"), 5);
  // Starts at -1 so that a count that was not set cannot pass for a real one.
  int count = -1;
  // A text is streamed as UTF-16 with the low byte first, two bytes for each of these letters. The
  // explicit length is needed because the expected bytes contain zeros.
  EXPECT_EQ(streamOf(s, QStringLiteral("S"), &count), QByteArray("A\0B\0", 4));
  EXPECT_EQ(count, 4);
  // An integer key yields no bytes and a count of 0, the same as a missing key.
  EXPECT_EQ(streamOf(s, QStringLiteral("I"), &count), QByteArray());
  EXPECT_EQ(count, 0);
  EXPECT_EQ(streamOf(s, QStringLiteral("None"), &count), QByteArray());
  EXPECT_EQ(count, 0);

  QByteArray source("xyz");
  QBuffer in(&source);
  in.open(QIODevice::ReadOnly);
  in.seek(2);
  s.WriteStream(QStringLiteral("Bin"), in);
  EXPECT_EQ(streamOf(s, QStringLiteral("Bin"), &count), QByteArray("xyz"))
      << "the whole stream from position 0";
  char buffer[2] = {0, 0};
  // A length of 0 asks for the stored size. The answer 3 is more than this buffer holds, so a
  // caller can learn the size before reading.
  EXPECT_EQ(s.ReadBuffer(QStringLiteral("Bin"), buffer, 0), 3);
  // Only the two requested bytes are copied, and the result is that number, not the stored size.
  EXPECT_EQ(s.ReadBuffer(QStringLiteral("Bin"), buffer, 2), 2);
  EXPECT_EQ(QByteArray(buffer, 2), QByteArray("xy"));
}

TEST(StorageTree, StringLists) {
  TrsStorage s;
  // Five items, then a plain key of the same name and an item beyond a gap. The shorter list
  // written last has to remove Item3, Item4, Item9 and the plain key, or a reader would find
  // leftovers.
  s.WriteStrings(QStringLiteral("Sec\\List"), {"1", "2", "3", "4", "5"});
  s.WriteString(QStringLiteral("Sec\\List"), QStringLiteral("plain"));
  s.WriteString(QStringLiteral("Sec\\List.Item9"), QStringLiteral("stale"));
  s.WriteStrings(QStringLiteral("Sec\\List"), {"a", "b", "c"});
  s.SetRootSection(QStringLiteral("Sec"));
  QStringList keys;
  s.KeyList(keys);
  EXPECT_EQ(keys, QStringList({"List.Item0", "List.Item1", "List.Item2"}));
  QStringList lines;
  EXPECT_TRUE(s.ReadStrings(QStringLiteral("\\Sec\\List"), lines));
  EXPECT_EQ(lines, QStringList({"a", "b", "c"}));
  s.SetRootSection(QString());
  EXPECT_TRUE(s.ReadStrings(QStringLiteral("Sec\\List"), lines));
  EXPECT_EQ(s.RootSection(), QString()) << "the current section is restored";
  // lines still holds a, b, c from the read before; a failed read must empty it.
  EXPECT_FALSE(s.ReadStrings(QStringLiteral("Sec\\Other"), lines));
  EXPECT_TRUE(lines.isEmpty());
  // Reading changes the current section for a while, but must not create the missing one.
  EXPECT_FALSE(s.ReadStrings(QStringLiteral("Nowhere\\List"), lines));
  EXPECT_FALSE(s.SectionExist(QStringLiteral("Nowhere")));
}

TEST(StorageTree, ClearDeleteAndCounts) {
  TrsStorage s;
  s.WriteInteger(QStringLiteral("\\A\\K1"), 1);
  s.WriteInteger(QStringLiteral("\\A\\B\\K2"), 2);
  s.WriteInteger(QStringLiteral("\\A\\C\\K3"), 3);
  s.WriteInteger(QStringLiteral("\\Top"), 4);
  s.SetRootSection(QStringLiteral("A"));
  // Counts take in only what lies directly in A: sections B and C, and key K1. K2 and K3 are one
  // level further down.
  EXPECT_EQ(s.SectionCount(), 2);
  EXPECT_EQ(s.KeyCount(), 1);
  QStringList children;
  s.SectionList(children);
  EXPECT_EQ(children, QStringList({"B", "C"}));

  // The path is relative to A, and the keys below B go with it.
  s.SectionDelete(QStringLiteral("B"));
  EXPECT_FALSE(s.KeyExist(QStringLiteral("\\A\\B\\K2")));
  EXPECT_EQ(s.RootSection(), QStringLiteral("A"));
  // Clear empties the current section with all below it; the key at the top is outside A and
  // stays.
  s.Clear();
  EXPECT_EQ(s.SectionCount(), 0);
  EXPECT_EQ(s.KeyCount(), 0);
  EXPECT_TRUE(s.KeyExist(QStringLiteral("\\Top")));

  s.WriteInteger(QStringLiteral("\\D\\E\\K"), 1);
  s.SetRootSection(QStringLiteral("D\\E"));
  // Deletes a parent of the current section D\E, which therefore vanishes as well.
  s.SectionDelete(QStringLiteral("\\D"));
  EXPECT_EQ(s.RootSection(), QString()) << "deleting the current section moves to the top";

  s.WriteInteger(QStringLiteral("\\F\\K"), 1);
  // Clearing removes the content and keeps the section itself, unlike SectionDelete.
  s.SectionClear(QStringLiteral("F"));
  EXPECT_TRUE(s.SectionExist(QStringLiteral("F")));
  EXPECT_FALSE(s.KeyExist(QStringLiteral("\\F\\K")));

  s.KeyDelete(QStringLiteral("\\Top"));
  EXPECT_FALSE(s.KeyExist(QStringLiteral("\\Top")));
  s.ClearAll();
  EXPECT_TRUE(s.Keys().empty());
  EXPECT_TRUE(s.Sections().empty());
}

// A path that names no section (an empty segment) clears nothing: not the current section either.
TEST(StorageTree, SectionClearOfAnUnresolvablePathClearsNothing) {
  TrsStorage s;
  s.WriteInteger(QStringLiteral("\\Projects\\Proj1\\PrjChip"), 4);
  s.SetRootSection(QStringLiteral("\\Projects\\Proj1"));
  // The two separators in a row make an empty segment. If the failed lookup fell back to the
  // current section, PrjChip would be lost.
  s.SectionClear(QStringLiteral("Files\\\\Old"));
  EXPECT_EQ(s.ReadInteger(QStringLiteral("\\Projects\\Proj1\\PrjChip"), 0), 4);
  EXPECT_EQ(s.RootSection(), QStringLiteral("\\Projects\\Proj1"));
  EXPECT_FALSE(s.SectionExist(QStringLiteral("\\Files")));
}

TEST(StorageTree, SectionRename) {
  TrsStorage s;
  s.WriteString(QStringLiteral("\\Demo\\PrjName"), QStringLiteral("Demo"));
  s.WriteInteger(QStringLiteral("\\Demo\\Files\\0"), 5);
  s.WriteBoolean(QStringLiteral("\\Demo\\Files\\Sub\\B"), true);
  // The target already exists with a key of its own, which must not be mixed with the moved ones.
  s.WriteInteger(QStringLiteral("\\Proj1\\Old"), 1);

  // A missing source leaves everything as it was; the target is not created.
  s.SectionRename(QStringLiteral("Missing"), QStringLiteral("Other"));
  EXPECT_FALSE(s.SectionExist(QStringLiteral("Other")));

  // Moves the whole subtree: the values checked below lie one, two and three levels down.
  s.SectionRename(QStringLiteral("Demo"), QStringLiteral("Proj1"));
  EXPECT_FALSE(s.SectionExist(QStringLiteral("Demo")));
  EXPECT_FALSE(s.KeyExist(QStringLiteral("\\Proj1\\Old")))
      << "the new section's content is replaced";
  EXPECT_EQ(s.ReadString(QStringLiteral("\\Proj1\\PrjName"), QString()), QStringLiteral("Demo"));
  EXPECT_EQ(s.ReadInteger(QStringLiteral("\\Proj1\\Files\\0"), 0), 5);
  EXPECT_TRUE(s.ReadBoolean(QStringLiteral("\\Proj1\\Files\\Sub\\B"), false));

  // Only the spelling changes: the section keeps its content.
  s.SectionRename(QStringLiteral("Proj1"), QStringLiteral("PROJ1"));
  QStringList names;
  s.SectionList(names);
  // Source and target are one section here, since names are found without regard to case. Emptying
  // the target first, as for a different name, would destroy the content.
  EXPECT_EQ(names, QStringList({"PROJ1"}));
  EXPECT_EQ(s.ReadInteger(QStringLiteral("\\Proj1\\Files\\0"), 0), 5);

  // A target inside the source would vanish with it: nothing happens.
  s.SectionRename(QStringLiteral("Proj1"), QStringLiteral("Proj1\\Files"));
  EXPECT_EQ(s.ReadInteger(QStringLiteral("\\Proj1\\Files\\0"), 0), 5);
}

TEST(StorageTree, KeyRename) {
  TrsStorage s;
  s.WriteInteger(QStringLiteral("A"), 1);
  s.WriteInteger(QStringLiteral("C"), 3);
  s.KeyRename(QStringLiteral("A"), QStringLiteral("B"));
  EXPECT_FALSE(s.KeyExist(QStringLiteral("A")));
  EXPECT_EQ(s.ReadInteger(QStringLiteral("B"), 0), 1);
  s.KeyRename(QStringLiteral("Missing"), QStringLiteral("C"));
  EXPECT_FALSE(s.KeyExist(QStringLiteral("C"))) << "renaming a missing key removes the new name";
  // Both spellings mean the same key, so removing the old name after writing the new one must not
  // take the value away.
  s.KeyRename(QStringLiteral("B"), QStringLiteral("b"));
  EXPECT_EQ(s.ReadInteger(QStringLiteral("b"), 0), 1);

  // A new name that cannot be written (an empty segment, no name) keeps the old key.
  for (const char* bad : {"X\\\\Y\\b", "X\\"}) {
    // Names the path in a failure message, as both passes share the same check.
    SCOPED_TRACE(bad);
    s.KeyRename(QStringLiteral("b"), QString::fromLatin1(bad));
    EXPECT_EQ(s.ReadInteger(QStringLiteral("b"), 0), 1);
  }
}

TEST(StorageTree, SectionCopyStream) {
  TrsStorage s;
  s.WriteString(QStringLiteral("\\A\\S"), QStringLiteral("text"));
  s.WriteInteger(QStringLiteral("\\A\\I"), -5);
  s.WriteFloat(QStringLiteral("\\A\\F"), 1.25);
  s.WriteBoolean(QStringLiteral("\\A\\B"), true);
  s.WritePoint(QStringLiteral("\\A\\P"), {1, 2});
  s.WriteInt64(QStringLiteral("\\A\\L"), -1);
  s.WriteBuffer(QStringLiteral("\\A\\X"), "\x01\x02", 2);
  s.WriteInteger(QStringLiteral("\\A\\Child\\K"), 9);

  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  s.SectionSaveToStream(QStringLiteral("A"), out);
  // 1 child, 7 keys; the child "Child" with one key.
  EXPECT_EQ(bytes.left(8), QByteArray("\x01\0\0\0\x07\0\0\0", 8));

  TrsStorage t;
  // This key is not in the stream, so it has to be gone after the load: loading replaces the
  // section and does not merge.
  t.WriteInteger(QStringLiteral("\\Copy\\Gone"), 1);
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  // The path given here decides where the content goes; the section was saved as A and arrives as
  // Copy.
  t.SectionLoadFromStream(QStringLiteral("Copy"), in);
  EXPECT_FALSE(t.KeyExist(QStringLiteral("\\Copy\\Gone")));
  EXPECT_EQ(t.ReadString(QStringLiteral("\\Copy\\S"), QString()), QStringLiteral("text"));
  EXPECT_EQ(t.ReadInteger(QStringLiteral("\\Copy\\I"), 0), -5);
  EXPECT_DOUBLE_EQ(t.ReadFloat(QStringLiteral("\\Copy\\F"), 0), 1.25);
  EXPECT_TRUE(t.ReadBoolean(QStringLiteral("\\Copy\\B"), false));
  EXPECT_EQ(t.ReadPoint(QStringLiteral("\\Copy\\P"), {}), (TrsPoint{1, 2}));
  EXPECT_EQ(t.ReadInt64(QStringLiteral("\\Copy\\L"), 0), -1);
  EXPECT_EQ(t.ReadInteger(QStringLiteral("\\Copy\\Child\\K"), 0), 9);

  // With three bytes missing at the end, the counts promise more than the stream holds, so the
  // load must report an error.
  QByteArray cut = bytes.left(bytes.size() - 3);
  QBuffer shortIn(&cut);
  shortIn.open(QIODevice::ReadOnly);
  EXPECT_EQ(messageOf([&] { t.SectionLoadFromStream(QStringLiteral("Copy2"), shortIn); }),
            QStringLiteral("Storage library error: Can't load section \"Copy2\" from stream."));
}

TEST(StorageTree, VariantArrays) {
  TrsStorage s;
  // Covers a negative number, one beyond 32 bits (2 to the power of 40) and a text with a
  // character outside Latin-1; the values must come back equal and in order.
  const QVariantList values = {QVariant(int(-3)),
                               QVariant(true),
                               QVariant(2.5),
                               QVariant(qint64(1) << 40),
                               QVariant(QStringLiteral("abc")),
                               QVariant(QStringLiteral("\u20AC1"))};
  s.WriteArray(QStringLiteral("Arr"), values);
  EXPECT_EQ(s.ReadArray(QStringLiteral("Arr")), values);
  // A list inside the array has no stored form. Unlike the read errors, this message shows the key
  // as it was passed, without a leading separator.
  EXPECT_EQ(messageOf([&] { s.WriteArray(QStringLiteral("Bad"), {QVariant(QStringList{"x"})}); }),
            QStringLiteral(
                "TrsStorage set key value error: Can't write value of key \"Bad\" as array type."));
}

TEST(StorageTree, SaveChangesKeepsOnlyWhatDiffersFromTheDefaults) {
  MemoryStore defaults;
  defaults.storage.WriteInteger(QStringLiteral("\\S\\Same"), 1);
  defaults.storage.WriteInteger(QStringLiteral("\\S\\Changed"), 1);
  defaults.storage.WriteInteger(QStringLiteral("\\S\\OnlyDefault"), 1);
  const QByteArray defaultText = defaults.Save();

  MemoryStore m;
  m.storage.WriteInteger(QStringLiteral("\\S\\Same"), 1);
  m.storage.WriteInteger(QStringLiteral("\\S\\Changed"), 2);
  m.storage.WriteInteger(QStringLiteral("\\S\\New"), 3);
  MemoryStore source;
  // The text is only put in place, not loaded: SaveChanges gets the back end itself and reads the
  // defaults through its load hook.
  source.input = defaultText;
  // Same is equal in both and is left out, Changed and New are written, and OnlyDefault leaves no
  // trace because this storage does not have it.
  m.storage.SaveChanges(source.data);
  EXPECT_EQ(
      m.output,
      Document("  <S>\r\n    <Changed value=\"2\"/>\r\n    <New value=\"3\"/>\r\n  </S>\r\n"));
}

TEST(StorageTree, NotificationsAndEvents) {
  struct Client : TrsStorageClient {
    unsigned Subscriptions() const override {
      // One bit per notification kind, at the position given by its number; the storage passes on
      // only the kinds set here.
      return 1u << scnKeyAdd | 1u << scnSectionAdd | 1u << scnClear;
    }
    void StorageNotify(TrsNotification kind, const QString& path) override {
      seen << QStringLiteral("%1 %2").arg(kind).arg(path);
    }
    QStringList seen;
  } client;
  QStringList added;
  {
    // The inner block ends the storage's life before the client's, which is what the check on
    // Storage() needs.
    TrsStorage s;
    client.SetStorage(&s);
    // The event receives the bare key name, whereas the client receives the full path.
    s.OnKeyAdd = [&](TrsStorage&, const QString& name) { added << name; };
    // Also creates section A, yet the client is told of the key alone; SectionAdd below does send
    // its own notification.
    s.WriteInteger(QStringLiteral("\\A\\K"), 1);
    s.WriteInteger(QStringLiteral("\\A\\K"), 2);  // no second add
    s.SectionAdd(QStringLiteral("\\B"));
    // An inactive client misses the key L, while the storage's own event still reports it.
    client.Active = false;
    s.WriteInteger(QStringLiteral("\\A\\L"), 1);
    client.Active = true;
    s.ClearAll();
  }
  EXPECT_EQ(client.Storage(), nullptr) << "a destroyed storage unlinks its clients";
  EXPECT_EQ(added, QStringList({"K", "L"}));
  // Clearing everything has no path, so that entry ends with the space of the format text.
  EXPECT_EQ(client.seen, QStringList({QStringLiteral("%1 \\A\\K").arg(scnKeyAdd),
                                      QStringLiteral("%1 \\B").arg(scnSectionAdd),
                                      QStringLiteral("%1 ").arg(scnClear)}));
}

TEST(StorageTree, ExceptionPrefixes) {
  const struct {
    int code;
    const char* prefix;
  } cases[] = {{0, "TrsStorage get key value error:"},
               {1, "TrsXMLData parser error:"},
               {2, "TrsStorage set key value error:"},
               {3, "TrsSearch prepare search error:"},
               {4, "TrsSearch error:"},
               {5, "TrsRegData error:"},
               {7, "Storage library error:"},
               {42, "Storage library error:"}};
  // Code 42 has no prefix of its own and gets the general one, but Code() still returns 42.
  for (const auto& c : cases) {
    const TrsException e(c.code, QStringLiteral("text"));
    EXPECT_EQ(e.Message(), QLatin1String(c.prefix) + QStringLiteral(" text"));
    EXPECT_EQ(e.Code(), c.code);
  }
}

TEST(StorageTree, IterationOverAllKeysAndSections) {
  TrsStorage s;
  s.WriteInteger(QStringLiteral("\\Top"), 1);
  s.WriteInteger(QStringLiteral("\\A\\K"), 1);
  s.WriteInteger(QStringLiteral("\\A\\B\\K"), 1);
  QStringList keys;
  for (int i = s.KeyFirst(); i >= 0; i = s.KeyNext()) keys << s.KeyWrapper().FullName();
  // From the top the iteration covers the whole tree, and a section's own keys come before those
  // of its subsections.
  EXPECT_EQ(keys, QStringList({"\\Top", "\\A\\K", "\\A\\B\\K"}));
  QStringList backwards;
  for (int i = s.KeyLast(); i >= 0; i = s.KeyPrior()) backwards << s.KeyWrapper().Name();
  // The names alone cannot tell the two K keys apart, so only the number of steps is checked.
  EXPECT_EQ(backwards.size(), 3);
  QStringList sections;
  for (int i = s.SectionFirst(); i >= 0; i = s.SectionNext())
    sections << QStringLiteral("%1:%2")
                    .arg(s.SectionWrapper().FullName())
                    .arg(s.SectionWrapper().Level());
  // Levels count from the top, so a section directly under it has level 1.
  EXPECT_EQ(sections, QStringList({"\\A:1", "\\A\\B:2"}));
  s.SetRootSection(QStringLiteral("A"));
  keys.clear();
  for (int i = s.KeyFirst(); i >= 0; i = s.KeyNext()) keys << s.KeyWrapper().FullName();
  // With A current only its own key is visited; \A\B\K is left out, unlike in the iteration from
  // the top.
  EXPECT_EQ(keys, QStringList({"\\A\\K"}));
}

}  // namespace
