/*
 * Fills "%s" places in a single pass over the text, so inserted arguments are never scanned for
 * places themselves.
 */
#include "text_format.hpp"

QString FormatText(const QString& text, const QStringList& args) {
  QString out;
  qsizetype next = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.at(i) == u'%' && i + 1 < text.size() && text.at(i + 1) == u's') {
      // With too few arguments the place is left out; surplus arguments are ignored.
      if (next < args.size()) out += args.at(next++);
      ++i;
    } else {
      out += text.at(i);
    }
  }
  return out;
}
