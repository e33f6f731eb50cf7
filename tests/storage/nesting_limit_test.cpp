// Deep trees: the reader's nesting limit (the refusal names the line and keeps nothing of the
// file), the writer's refusal of deeper trees, and the tree's own operations on a tree far
// deeper than any file, which must neither crash nor take long.

#include "storage_test_util.hpp"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

constexpr int kLimit = TrsXMLData::kMaxSectionDepth;

// Sections "S" nested `depth` deep, one per line, with the key "k" at the bottom.
QByteArray nestedFile(int depth, const QByteArray& eol = "\r\n") {
  QByteArray text = "<?xml version=\"1.0\" ?>" + eol + "<DOCUMENT>" + eol;
  for (int i = 0; i < depth; ++i) text += "<S>" + eol;
  text += "<k value=\"1\"/>" + eol;
  for (int i = 0; i < depth; ++i) text += "</S>" + eol;
  return text + "</DOCUMENT>" + eol;
}

QString nestedPath(int depth) {
  QString path;
  for (int i = 0; i < depth; ++i) path += QStringLiteral("\\S");
  return path;
}

// Builds sections "S" `depth` deep through the tree's own operations, a key at the bottom.
void buildDeepTree(TrsStorage& s, int depth) {
  int id = 0;
  for (int i = 0; i < depth; ++i) id = s.AddChildSection(id, QStringLiteral("S"));
  s.FindOrAddKey(id, QStringLiteral("k")).Value.SetInteger(7);
}

QString messageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const TrsException& e) {
    return e.Message();
  }
  return QStringLiteral("<no exception>");
}

QString refusal(int line) {
  return QStringLiteral(
             "TrsXMLData parser error: Sections nested deeper than %1 levels in line %2.")
      .arg(kLimit)
      .arg(line);
}

TEST(StorageNesting, AFileAtTheLimitLoadsAndSavesBackTheSame) {
  MemoryStore m(MemoryStore::Settings);
  m.Load(nestedFile(kLimit));
  EXPECT_EQ(m.storage.ReadInteger(nestedPath(kLimit) + QStringLiteral("\\k"), 0), 1);
  const QByteArray saved = m.Save();
  MemoryStore again(MemoryStore::Settings);
  again.Load(saved);
  EXPECT_EQ(again.Save(), saved);
}

TEST(StorageNesting, ADeeperFileIsRefusedWithItsLineAndLeavesNothing) {
  // The section one level too deep stands on line 2 + (limit + 1), whatever ends the lines.
  for (const QByteArray& eol : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}) {
    SCOPED_TRACE(eol.toHex().constData());
    MemoryStore m(MemoryStore::Settings);
    m.storage.WriteInteger(QStringLiteral("\\Before"), 1);
    m.storage.SetRootSection(QStringLiteral("Somewhere"));
    try {
      m.Load(nestedFile(kLimit + 1, eol));
      ADD_FAILURE() << "no error";
    } catch (const TrsException& e) {
      EXPECT_EQ(e.Code(), TrsException::Parser);
      EXPECT_EQ(e.Message(), refusal(kLimit + 3));
    }
    EXPECT_TRUE(m.storage.Sections().empty()) << "nothing half-loaded is kept";
    EXPECT_TRUE(m.storage.Keys().empty());
    EXPECT_EQ(m.storage.RootSection(), QString());
    EXPECT_EQ(m.storage.State(), 0u);
  }
}

TEST(StorageNesting, ASelfClosingSectionCountsAsALevel) {
  QByteArray text = "<DOCUMENT>";
  for (int i = 0; i < kLimit; ++i) text += "<S>";
  text += "<T/></DOCUMENT>";
  MemoryStore m;
  EXPECT_EQ(messageOf([&] { m.Load(text); }), refusal(1));
}

TEST(StorageNesting, ARefusedMergeLeavesTheTreeAsItWas) {
  MemoryStore m(MemoryStore::Settings);
  m.storage.WriteInteger(QStringLiteral("\\Before"), 1);
  m.storage.WriteString(QStringLiteral("\\S\\Kept"), QStringLiteral("x"));
  const QByteArray before = m.Save();
  // The file's keys and sections would go into the existing "S" before the fault.
  QByteArray text = "<DOCUMENT><Before value=\"2\"/><New value=\"3\"/>";
  for (int i = 0; i <= kLimit; ++i) text += "<S><Kept value=\"y\"/>";
  EXPECT_EQ(messageOf([&] { m.Merge(text + "</DOCUMENT>"); }), refusal(1));
  EXPECT_EQ(m.Save(), before);
  EXPECT_EQ(m.storage.ReadInteger(QStringLiteral("\\Before"), 0), 1);
  EXPECT_FALSE(m.storage.KeyExist(QStringLiteral("\\New")));
}

TEST(StorageNesting, LevelsCountFromTheTopWhenMergingIntoASection) {
  MemoryStore m;
  const QString deep = nestedPath(kLimit - 1);
  m.storage.SectionAdd(deep);
  m.storage.SetRootSection(deep);
  m.Merge("<DOCUMENT><S><k value=\"1\"/></S></DOCUMENT>");
  EXPECT_TRUE(m.storage.KeyExist(nestedPath(kLimit) + QStringLiteral("\\k")));
  m.storage.SetRootSection(deep);
  EXPECT_EQ(messageOf([&] { m.Merge("<DOCUMENT><S><T/></S></DOCUMENT>"); }), refusal(1));
  EXPECT_FALSE(m.storage.SectionExist(nestedPath(kLimit) + QStringLiteral("\\T")));
}

TEST(StorageNesting, SavingATreeDeeperThanTheLimitIsRefusedWithoutCrashing) {
  // 100,000 levels once crashed the writer by recursion; any depth is now refused cleanly.
  for (int depth : {kLimit + 1, 100000}) {
    for (MemoryStore::Kind kind : {MemoryStore::Settings, MemoryStore::Project}) {
      SCOPED_TRACE(depth);
      MemoryStore m(kind);
      buildDeepTree(m.storage, depth);
      m.storage.SetRootSection(QStringLiteral("S"));
      m.output = "old text";
      EXPECT_EQ(messageOf([&] { m.Save(); }),
                QStringLiteral("Storage library error: Can't save sections nested deeper than "
                               "%1 levels.")
                    .arg(kLimit));
      EXPECT_EQ(m.output, QByteArray("old text")) << "nothing reached the file";
      EXPECT_EQ(m.storage.RootSection(), QStringLiteral("S")) << "a save keeps the section";
      EXPECT_EQ(int(m.storage.Sections().size()), depth) << "the tree is unchanged";
      EXPECT_EQ(m.storage.State(), 0u);
    }
  }
}

TEST(StorageNesting, ATreeAtTheLimitSavesAndLoadsBack) {
  MemoryStore m(MemoryStore::Settings);
  buildDeepTree(m.storage, kLimit);
  const QByteArray saved = m.Save();
  MemoryStore again(MemoryStore::Settings);
  again.Load(saved);
  EXPECT_EQ(again.storage.ReadInteger(nestedPath(kLimit) + QStringLiteral("\\k"), 0), 7);
  EXPECT_EQ(again.Save(), saved);
}

TEST(StorageNesting, TreeOperationsOnAVeryDeepTree) {
  // Renaming, copying through a stream and deleting walk the whole subtree; none may recurse
  // on the stack.
  constexpr int kDepth = 100000;
  TrsStorage s;
  buildDeepTree(s, kDepth);

  s.SectionRename(QStringLiteral("S"), QStringLiteral("R"));
  EXPECT_FALSE(s.SectionExist(QStringLiteral("S")));
  ASSERT_EQ(s.Keys().size(), 1u);
  s.KeyFirst();
  EXPECT_EQ(s.KeyWrapper().SectionLevel(), kDepth);
  EXPECT_TRUE(s.KeyWrapper().SectionFullName().startsWith(QStringLiteral("\\R\\S\\S")));
  EXPECT_EQ(s.KeyWrapper().AsInteger(), 7);

  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  s.SectionSaveToStream(QStringLiteral("R"), out);
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  s.SectionLoadFromStream(QStringLiteral("Copy"), in);
  EXPECT_EQ(int(s.Sections().size()), 2 * kDepth);
  ASSERT_EQ(s.Keys().size(), 2u);
  EXPECT_EQ(s.Keys().front().Value.Int, 7);
  EXPECT_EQ(s.Keys().back().Value.Int, 7);

  s.SectionDelete(QStringLiteral("R"));
  s.SectionDelete(QStringLiteral("Copy"));
  EXPECT_TRUE(s.Sections().empty());
  EXPECT_TRUE(s.Keys().empty());
}

}  // namespace
