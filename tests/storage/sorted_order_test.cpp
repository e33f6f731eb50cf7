// The order of sections and keys while new ones wait behind the ordered part of their array:
// lookups find them without regard to case, lists, iterations and files show them in name
// order, the key wrapper and iterations keep their place, and a file read in one go saves the
// same bytes as the same tree built one write at a time.

#include "storage_test_util.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

QStringList keyList(TrsStorage& s) {
  QStringList names;
  s.KeyList(names);
  return names;
}

TEST(StorageOrder, NewKeysAreFoundWithoutRegardToCaseAndListedInOrder) {
  TrsStorage s;
  for (const char* name : {"b", "A", "c"}) s.WriteInteger(QLatin1String(name), 1);
  EXPECT_EQ(keyList(s), QStringList({"A", "b", "c"}));
  // Written after the list was made: they wait behind the ordered keys until the next list.
  s.WriteInteger(QStringLiteral("B2"), 2);
  s.WriteInteger(QStringLiteral("a1"), 3);
  s.WriteInteger(QStringLiteral("C"), 4);  // the existing "c"
  s.WriteInteger(QStringLiteral("KEY"), 5);
  s.WriteInteger(QStringLiteral("key"), 6);  // the new "KEY"
  EXPECT_EQ(s.ReadInteger(QStringLiteral("b2"), 0), 2);
  EXPECT_EQ(s.ReadInteger(QStringLiteral("A1"), 0), 3);
  EXPECT_EQ(s.ReadInteger(QStringLiteral("c"), 0), 4);
  EXPECT_EQ(s.ReadInteger(QStringLiteral("Key"), 0), 6);
  EXPECT_EQ(s.KeyCount(), 6);
  EXPECT_EQ(keyList(s), QStringList({"A", "a1", "b", "B2", "c", "KEY"}));

  QStringList iterated;
  for (int i = s.KeyFirst(); i >= 0; i = s.KeyNext()) iterated << s.KeyWrapper().Name();
  EXPECT_EQ(iterated, keyList(s));
}

TEST(StorageOrder, NewSectionsAreFoundAndCountedBeforeTheyAreOrdered) {
  TrsStorage s;
  for (const char* name : {"b", "A", "c\\x", "B\\y"}) s.SectionAdd(QLatin1String(name));
  EXPECT_TRUE(s.SectionExist(QStringLiteral("C\\X")));
  EXPECT_EQ(s.SectionCount(), 3);
  QStringList names;
  s.SectionList(names);
  EXPECT_EQ(names, QStringList({"A", "b", "c"}));
  QStringList all;
  for (int i = s.SectionFirst(); i >= 0; i = s.SectionNext()) all << s.SectionWrapper().FullName();
  EXPECT_EQ(all, QStringList({"\\A", "\\b", "\\c", "\\b\\y", "\\c\\x"}));
}

TEST(StorageOrder, TheKeyWrapperAndAnIterationKeepTheirKey) {
  TrsStorage s;
  s.WriteInteger(QStringLiteral("z"), 1);
  s.WriteInteger(QStringLiteral("a"), 2);
  EXPECT_EQ(s.KeyWrapper().Name(), QStringLiteral("a"));
  EXPECT_EQ(s.KeyCount(), 2);  // puts the keys in order
  EXPECT_EQ(s.KeyWrapper().Name(), QStringLiteral("a"));
  EXPECT_EQ(s.KeyWrapper().AsInteger(), 2);

  // Keys added in front of the iteration's key do not make it visit that key again.
  QStringList visited;
  for (int i = s.KeyFirst(); i >= 0; i = s.KeyNext()) {
    visited << s.KeyWrapper().Name();
    if (visited.size() == 1) {
      s.WriteInteger(QStringLiteral("0"), 3);
      s.WriteInteger(QStringLiteral("m"), 4);
    }
  }
  EXPECT_EQ(visited, QStringList({"a", "m", "z"}));
}

TEST(StorageOrder, RepeatedSectionsOfAFileCountTheSectionsReadBefore) {
  MemoryStore m;
  m.Load("<DOCUMENT><S/><T/><U/><S/><s/></DOCUMENT>");
  QStringList names;
  m.storage.SectionList(names);
  EXPECT_EQ(names, QStringList({"S", "S_3", "s_4", "T", "U"}));
}

// A settings file of keys and sections in a shuffled order, names in mixed case.
QByteArray shuffledFile(int keys, int sections, int keysEach) {
  std::mt19937 random(23);
  QList<QByteArray> lines;
  for (int i = 0; i < keys; ++i)
    lines << "  <" + QByteArray(i % 3 ? "Key" : "kEY") + QByteArray::number(i) + " value=\"" +
                 QByteArray::number(i) + "\"/>\r\n";
  std::shuffle(lines.begin(), lines.end(), random);
  QByteArray body = lines.join();
  for (int s = 0; s < sections; ++s) {
    QList<QByteArray> inner;
    for (int k = 0; k < keysEach; ++k)
      inner << "    <" + QByteArray(k % 2 ? "v" : "V") + QByteArray::number(k) + ">x" +
                   QByteArray::number(k) + "</" + QByteArray(k % 2 ? "v" : "V") +
                   QByteArray::number(k) + ">\r\n";
    std::shuffle(inner.begin(), inner.end(), random);
    const QByteArray name = (s % 2 ? "Sec" : "sEC") + QByteArray::number(s * 7919 % sections);
    body += "  <" + name + ">\r\n" + inner.join() + "  </" + name + ">\r\n";
  }
  return Document(body);
}

// Each name of the list comes after the one before it, without regard to case.
void expectInOrder(const QStringList& names, const QString& where) {
  for (qsizetype i = 1; i < names.size(); ++i)
    EXPECT_LT(TrsCompareNames(names[i - 1], names[i]), 0)
        << where.toStdString() << ": " << names[i - 1].toStdString() << " before "
        << names[i].toStdString();
}

TEST(StorageOrder, AFileReadInOneGoSavesAsTheTreeBuiltOneWriteAtATime) {
  const QByteArray text = shuffledFile(3000, 300, 6);
  MemoryStore loaded(MemoryStore::Settings);
  TrsStorage& l = loaded.storage;
  loaded.Load(text);
  const QByteArray saved = loaded.Save();

  QStringList names;
  expectInOrder(keyList(l), QStringLiteral("top"));
  l.SectionList(names);
  expectInOrder(names, QStringLiteral("top"));
  EXPECT_EQ(names.size(), 300);
  for (const QString& section : QStringList(names)) {
    l.SetRootSection(section);
    expectInOrder(keyList(l), section);
    EXPECT_EQ(l.KeyCount(), 6);
  }

  // The same keys written one by one in another order, the arrays put in order after every
  // write (as an insertion at the sorted place would leave them).
  MemoryStore built(MemoryStore::Settings);
  TrsStorage& b = built.storage;
  const std::vector<TrsKeyItem> keys = l.Keys();
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
    b.WriteString(l.KeyFullName(*it), QString());
    b.KeyWrapper().AssignValue(it->Value);
    b.KeyWrapper().SetKeyOptions(it->Value.Options);
    b.KeyCount();
    b.SectionList(names);
  }
  EXPECT_EQ(built.Save(), saved);

  MemoryStore again(MemoryStore::Settings);
  again.Load(saved);
  EXPECT_EQ(again.Save(), saved);
}

}  // namespace
