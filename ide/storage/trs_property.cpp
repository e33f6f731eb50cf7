/*
 * Converts a saver's list entry between its fields and its one-line text. AsString writes the
 * shortest form and takes the flags from Params; SetAsString works from the end of the line,
 * cutting off the flags for SetParams and then splitting what remains into name, default and
 * substitute name.
 */
#include "trs_property.hpp"

namespace {

const QString kDefaultParams = QStringLiteral("EPD");

// Accepts exactly three or four letters in fixed places and either case. SetAsString relies on
// this to tell flags from other text after the last comma.
bool isFlagSet(QStringView flags) {
  if (flags.size() != 3 && flags.size() != 4) return false;
  const QChar e = flags[0].toUpper(), k = flags[1].toUpper(), s = flags[2].toUpper();
  if (e != u'E' && e != u'D') return false;
  if (k != u'P' && k != u'C' && k != u'U' && k != u'V') return false;
  if (s != u'D' && s != u'R' && s != u'W') return false;
  return flags.size() == 3 || flags[3].toUpper() == u'C';
}

QString unquote(QString s) {
  if (s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"')) s = s.mid(1, s.size() - 2);
  return s;
}

}  // namespace

QString TrsProperty::Params() const {
  QString p;
  p += Enabled ? u'E' : u'D';
  static const char16_t kinds[] = {u'P', u'C', u'U', u'V'};
  static const char16_t states[] = {u'D', u'R', u'W'};
  // Both tables are indexed by the enum values, so their order must follow TrsPropType and
  // TrsPropState.
  p += QChar(kinds[PropType]);
  p += QChar(states[State]);
  if (StoreEncrypted) p += u'C';
  return p;
}

void TrsProperty::SetParams(const QString& flags) {
  // Malformed flags are not applied in part: the whole set falls back to "EPD".
  const QString f = isFlagSet(flags) ? flags.toUpper() : kDefaultParams;
  Enabled = f[0] == u'E';
  switch (f[1].unicode()) {
    case u'C': PropType = ptCustom; break;
    case u'U': PropType = ptUser; break;
    case u'V': PropType = ptVariable; break;
    default: PropType = ptPublished; break;
  }
  switch (f[2].unicode()) {
    case u'R': State = psRead; break;
    case u'W': State = psWrite; break;
    default: State = psNormal; break;
  }
  StoreEncrypted = f.size() == 4;
}

QString TrsProperty::AsString() const {
  const QString params = Params();
  // An entry with nothing but defaults is its bare name. Otherwise the commas stay even for empty
  // parts: a default of 100 on Width gives Width,"100","", and nothing after it.
  if (DefValue.isEmpty() && SubstName.isEmpty() && params == kDefaultParams) return Name;
  QString s = Name + QStringLiteral(",\"") + DefValue + QStringLiteral("\",\"") + SubstName +
              QStringLiteral("\",");
  if (params != kDefaultParams) s += params;
  return s;
}

void TrsProperty::SetAsString(const QString& text) {
  ExtFlags = 0;
  Name.clear();
  DefValue.clear();
  SubstName.clear();
  QString rest = text;
  QString flags = kDefaultParams;
  const qsizetype n = text.size();
  if (n >= 3 && !text.endsWith(u',')) {
    for (int len : {4, 3}) {
      // The comma in front is required, so a bare name that merely ends in "EPD" is not cut.
      if (n > len && text[n - len - 1] == u',' && isFlagSet(QStringView(text).right(len))) {
        flags = text.right(len);
        rest = text.left(n - len);
        break;
      }
    }
  }
  SetParams(flags);
  // Without a final comma the text has no value part, and all of it, inner commas included, is the
  // name.
  if (!rest.endsWith(u',')) {
    Name = rest;
    return;
  }
  rest.chop(1);  // the final comma
  const qsizetype comma = rest.indexOf(u',');
  if (comma < 0) {
    Name = rest;
    return;
  }
  Name = rest.left(comma);
  const QString values = rest.mid(comma + 1);
  // For Width,"100","W",EPDC the values are "100","W" and the separator starts at 4: the first 5
  // characters unquote to 100, those from 6 on to W. Looking for all three characters keeps a
  // plain comma inside the default.
  const qsizetype sep = values.indexOf(QStringLiteral("\",\""));
  if (sep < 0) {
    DefValue = unquote(values);
    return;
  }
  DefValue = unquote(values.left(sep + 1));
  SubstName = unquote(values.mid(sep + 2));
}

TrsProperty TrsProperty::Parse(const QString& text) {
  TrsProperty p;
  p.SetAsString(text);
  return p;
}
