#pragma once
// Qt's own texts (standard buttons, file dialogs, the edit fields' context menus) in the
// environment's language: Qt's translations for German are installed while German is active
// and removed for English (Qt's own language).

#include <QObject>
#include <QTranslator>

class QtTranslations : public QObject {
  Q_OBJECT
 public:
  // Applies the active language now and follows every change of it.
  explicit QtTranslations(QObject* parent = nullptr);
  ~QtTranslations() override;

 private:
  void apply(int language);

  QTranslator translator_;
  bool installed_ = false;
};
