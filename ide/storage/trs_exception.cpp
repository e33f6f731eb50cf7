/*
 * Builds the exception texts: what() holds the full message as UTF-8, while the bare text and the
 * code stay readable on their own for handlers.
 */
#include "trs_exception.hpp"

TrsException::TrsException(int code, const QString& text)
    : std::runtime_error((Prefix(code) + QLatin1Char(' ') + text).toStdString()),
      code_(code),
      text_(text) {}

// The Raw tag selects this overload, which adds no prefix, so what() and Text() carry the same
// message.
TrsException::TrsException(int code, const QString& message, Raw)
    : std::runtime_error(message.toStdString()), code_(code), text_(message) {}

QString TrsException::Prefix(int code) {
  switch (code) {
    case GetValue: return QStringLiteral("TrsStorage get key value error:");
    case Parser: return QStringLiteral("TrsXMLData parser error:");
    case SetValue: return QStringLiteral("TrsStorage set key value error:");
    case SearchPrepare: return QStringLiteral("TrsSearch prepare search error:");
    case Search: return QStringLiteral("TrsSearch error:");
    case RegData: return QStringLiteral("TrsRegData error:");
    default: return QStringLiteral("Storage library error:");
  }
}
