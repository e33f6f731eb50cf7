/*
 * Supplies the application's version text and packs one into an integer: "1.54" gives 1 * 256 + 54
 * = 310.
 */
#include "ide_version.hpp"

#include <QCoreApplication>
#include <QRegularExpression>

QString IdeVersionText() {
  return QCoreApplication::applicationVersion();
}

int IdeVersionNumber(const QString& text) {
  // Five digits per part keep the result far inside an int.
  static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,5})\\.(\\d{1,5})"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return 0;
  return m.captured(1).toInt() * 256 + m.captured(2).toInt();
}
