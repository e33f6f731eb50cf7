#pragma once
// File names in menus and tabs are shown as they are. Menu entries and tab captions read a
// single '&' as the mark of a mnemonic, so "a&b.tc" would show as "ab.tc" with the b
// underlined; these helpers double the '&' of such names before they reach those captions.

#include <QObject>
#include <QString>

class QMdiArea;

// The caption of a menu entry or tab that shows `text` literally.
QString LiteralCaption(const QString& text);

// Keeps the tab captions of a document area literal: the area copies each window's title into
// its tab unchanged whenever the title changes, so after every such change (and after a tab is
// added) the captions are escaped again.
class LiteralTabCaptions : public QObject {
  Q_OBJECT

 public:
  explicit LiteralTabCaptions(QMdiArea* area);

  // Escapes every tab caption that the area has set since the last call.
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void scheduleRefresh();

  QMdiArea* area_;
  bool refresh_pending_ = false;
};
