// The reader of the XML dialect: keys against sections, attributes, repeated sections, text
// around the root, encodings and every error text.

#include "storage_test_util.hpp"

#include <gtest/gtest.h>

namespace {

// Every section and key of the tree, one line each: "\S", "\S\k=text (options)".
QString dump(TrsStorage& s) {
  QStringList lines;
  for (int i = s.SectionFirst(); i >= 0; i = s.SectionNext())
    lines << s.SectionWrapper().FullName();
  for (const TrsKeyItem& k : s.Keys()) {
    QString text = trs::ToText(k.Value, s.FormatSettings, s.KeyFullName(k));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\t'), QLatin1String("\\t"));
    lines << QStringLiteral("%1=%2:%3 (%4)")
                 .arg(s.KeyFullName(k), trs::KindWord(k.Value.kvType), text)
                 .arg(k.Value.Options);
  }
  return lines.join(QLatin1String(" | "));
}

struct TreeCase {
  const char* text;
  const char* tree;
};

TEST(StorageXmlParser, KeysSectionsAndAttributes) {
  const TreeCase cases[] = {
      {"<DOCUMENT><K></K></DOCUMENT>", "\\K=empty: (0)"},
      {"<DOCUMENT><K value=''/></DOCUMENT>", "\\K=empty: (2)"},
      {"<DOCUMENT><K value=\"7\"/></DOCUMENT>", "\\K=integer:7 (2)"},
      {"<DOCUMENT><K>  a b\r\n </K></DOCUMENT>", "\\K=string:  a b\\r\\n  (0)"},
      {"<DOCUMENT><S a='1'/></DOCUMENT>", "\\S | \\S\\a=integer:1 (1)"},
      {"<DOCUMENT><S/></DOCUMENT>", "\\S"},
      {"<DOCUMENT><S value='1' b='2'/></DOCUMENT>",
       "\\S | \\S\\b=integer:2 (1) | \\S\\value=integer:1 (1)"},
      {"<DOCUMENT><S Value='1'/></DOCUMENT>", "\\S | \\S\\Value=integer:1 (1)"},
      {"<DOCUMENT><K value='1'></K></DOCUMENT>", "\\K | \\K\\value=integer:1 (1)"},
      {"<DOCUMENT><S><K>v</K></S></DOCUMENT>", "\\S | \\S\\K=string:v (0)"},
      {"<DOCUMENT><S>\r\n</T></DOCUMENT>", "\\S"},
      {"<DOCUMENT><0 value='a'/><10 value='b'/></DOCUMENT>",
       "\\0=string:a (2) | \\10=string:b (2)"},
      // The end tag's name is not checked; it leaves the current section.
      {"<DOCUMENT><A><K value='1'/></B><L value='2'/></DOCUMENT>",
       "\\A | \\L=integer:2 (2) | \\A\\K=integer:1 (2)"},
      // A self-closing element never takes the enclosing element's end tag.
      {"<DOCUMENT><A><A/></A></DOCUMENT>", "\\A | \\A\\A"},
      // Marks that are skipped, in any case.
      {"<?xml version='1.0'?><!-- c --><!doctype d [<!ENTITY e '<x>'>]><DOCUMENT><![CDATA[<K "
       "value='1'/>]]><!other><K value='2'/></DOCUMENT>",
       "\\K=integer:2 (2)"},
      // Around the root.
      {"<X><Y value='1'/></X><DOCUMENT><K value='1'/></DOCUMENT>", "\\K=integer:1 (2)"},
      {"<document><K value='1'/></document>", "\\K=integer:1 (2)"},
      {"<DOCUMENT/><K value='1'/>", "\\K=integer:1 (2)"},
      {"<DOCUMENT><S></DOCUMENT><K value='1'/>", "\\S | \\K=integer:1 (2)"},
      {"<OTHER><K value='1'/></OTHER>", ""},
      {"<?xml version=\"1.0\" ?>\r\n", ""},
      {" \t\r\n", ""},
      // Entities.
      {"<DOCUMENT><K value='&#65;&#x41;&TAB;&amp;lt;'/></DOCUMENT>", "\\K=string:AA\\t&lt; (2)"},
      {"<DOCUMENT><S a='&quot;&apos;&gt;&lt;&CR;&lf;'/></DOCUMENT>",
       "\\S | \\S\\a=string:\"'><\\r\\n (1)"},
      {"<DOCUMENT><K>&#128512;</K></DOCUMENT>", "\\K=string:\xF0\x9F\x98\x80 (0)"},
      // A zero byte ends the text.
      {"<DOCUMENT><K value='1'/>\0garbage", "\\K=integer:1 (2)"},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.text);
    MemoryStore m;
    m.Load(QByteArray(c.text, int(strlen(c.text) + (strstr(c.text, "garbage") ? 8 : 0))));
    EXPECT_EQ(dump(m.storage), QString::fromUtf8(c.tree));
    EXPECT_EQ(m.storage.RootSection(), QString()) << "a load ends at the top";
  }
}

TEST(StorageXmlParser, RepeatedSectionsOnLoadAndOnMerge) {
  const QByteArray text = "<DOCUMENT><S><k value='1'/></S><T/><S><k value='2'/></S></DOCUMENT>";
  MemoryStore load;
  load.Load(text);
  EXPECT_EQ(dump(load.storage),
            QStringLiteral("\\S | \\S_2 | \\T | \\S\\k=integer:1 (2) | \\S_2\\k=integer:2 (2)"));

  MemoryStore merge;
  merge.storage.WriteString(QStringLiteral("\\S\\old"), QStringLiteral("kept"));
  merge.Merge(text);
  EXPECT_EQ(dump(merge.storage),
            QStringLiteral("\\S | \\T | \\S\\k=integer:2 (2) | \\S\\old=string:kept (0)"));
}

TEST(StorageXmlParser, AttributesOfASectionAreWrittenBackAsAttributes) {
  MemoryStore m;
  m.Load("<DOCUMENT><S a='1' b='x&amp;y'/><T c='2'><K value='3'/></T></DOCUMENT>");
  EXPECT_EQ(
      m.Save(),
      Document(
          "  <S a=\"1\" b=\"x&amp;y\"/>\r\n  <T c=\"2\">\r\n    <K value=\"3\"/>\r\n  </T>\r\n"));
}

struct ErrorCase {
  const char* text;
  const char* error;
  const char* treeBefore;  // what was read before the fault
};

TEST(StorageXmlParser, ErrorTexts) {
  const ErrorCase cases[] = {
      {"x<DOCUMENT/>", "Missing begin tag mark.", ""},
      {"<DOCUMENT><K value='1'/>text</DOCUMENT>", "Missing begin tag mark.", "\\K=integer:1 (2)"},
      {"<DOCUMENT></DOCUMENT>after", "Missing begin tag mark.", ""},
      {"\xEF\xBB\xBF<DOCUMENT/>", "Missing begin tag mark.", ""},
      {"<DOCUMENT><K value='1'/ ></DOCUMENT>", "Missing end tag mark.", ""},
      {"<DOCUMENT><K value='1'/></DOCUMENT x>", "Missing end tag mark.", "\\K=integer:1 (2)"},
      {"<DOCUMENT><S a '1'/></DOCUMENT>", "Missing equality sign.", ""},
      {"<DOCUMENT><S a=1/></DOCUMENT>", "Missing quotation mark.", ""},
      {"<DOCUMENT><S a='1", "Unexpected end of file.", ""},
      {"<DOCUMENT><S a", "Unexpected end of file.", ""},
      {"<DOCUMENT><S ", "Unexpected end of file.", ""},
      {"<DOCUMENT><K>text</K", "Unexpected end of file.", ""},
      {"<!-- open", "Unexpected end of file.", ""},
      {"<?xml", "Unexpected end of file.", ""},
      {"<![CDATA[x", "Unexpected end of file.", ""},
      {"<!DOCTYPE x [<!ENTITY a 'b'>", "Unexpected end of file.", ""},
      {"<!other", "Unexpected end of file.", ""},
      {"<DOCUMENT><A value='1'/><K value='a & b'/></DOCUMENT>", "No end mark in the entity.",
       "\\A=integer:1 (2)"},
      {"<DOCUMENT><K>&nbsp;</K></DOCUMENT>", "Unknown entity.", ""},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    MemoryStore m;
    m.storage.WriteInteger(QStringLiteral("\\Before"), 1);  // a load starts from an empty tree
    m.storage.SetRootSection(QStringLiteral("Somewhere"));
    try {
      m.Load(c.text);
      ADD_FAILURE() << "no error";
    } catch (const TrsException& e) {
      EXPECT_EQ(e.Code(), TrsException::Parser);
      EXPECT_EQ(e.Message(), QStringLiteral("TrsXMLData parser error: ") + QLatin1String(c.error));
    }
    EXPECT_EQ(dump(m.storage), QString::fromLatin1(c.treeBefore));
    EXPECT_EQ(m.storage.RootSection(), QString());
    EXPECT_EQ(m.storage.State(), 0u) << "the work state is cleared";
  }
}

TEST(StorageXmlParser, NumericEntityThatIsNoNumber) {
  for (const char* text : {"<DOCUMENT><K>&#xZZ;</K></DOCUMENT>", "<DOCUMENT><K>&#;</K></DOCUMENT>",
                           "<DOCUMENT><K>&#99999999999;</K></DOCUMENT>"}) {
    SCOPED_TRACE(text);
    MemoryStore m;
    EXPECT_THROW(m.Load(text), TrsConvertError);
  }
}

TEST(StorageXmlParser, Utf16TextsWithByteOrderMark) {
  const QString text = QStringLiteral("<DOCUMENT><K value='\u20AC\u4E2D'/></DOCUMENT>");
  QByteArray le("\xFF\xFE", 2);
  QByteArray be("\xFE\xFF", 2);
  for (QChar c : text) {
    le += char(c.unicode() & 0xFF);
    le += char(c.unicode() >> 8);
    be += char(c.unicode() >> 8);
    be += char(c.unicode() & 0xFF);
  }
  for (const QByteArray& bytes : {le, be}) {
    MemoryStore m;
    m.Load(bytes);
    EXPECT_EQ(m.storage.ReadString(QStringLiteral("\\K"), QString()),
              QStringLiteral("\u20AC\u4E2D"));
  }
}

TEST(StorageXmlParser, TemplateOnLoad) {
  MemoryStore m;
  m.data.XMLOptions |= doGetTemplateOnLoad;
  m.Load(
      "<?xml version=\"1.0\" ?>\r\n<!-- note -->\r\n<DOCUMENT><K value='1'/></DOCUMENT>\r\n<!-- "
      "end -->\r\n");
  EXPECT_EQ(m.data.Template,
            QStringList({"<?xml version=\"1.0\" ?>", "<!-- note -->", "%BODY%", "<!-- end -->"}));
  EXPECT_EQ(m.Save(), QByteArray("<?xml version=\"1.0\" ?>\r\n<!-- note -->\r\n<DOCUMENT>\r\n  <K "
                                 "value=\"1\"/>\r\n</DOCUMENT>\r\n<!-- end -->\r\n"));
}

}  // namespace
