#pragma once
// The small windows of the environment: about box, version information, language choice,
// splash window, progress window and hardware information. Each retranslates itself when the
// active language changes.

#include "link_ui.hpp"
#include "system_info.hpp"
#include "version_lines.hpp"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

// Base of the dialogs: an OK button at the bottom and a retranslate call on language changes.
class TSmallDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TSmallDialog(QWidget* parent);
  QPushButton* okButton() const { return ok_; }

 protected:
  virtual void retranslate() = 0;
  void startTranslation();
  // Centred on the main window with the whole frame, at every opening.
  void showEvent(QShowEvent* event) override;

 private:
  QPushButton* ok_;
};

class TAboutBox : public TSmallDialog {
  Q_OBJECT
 public:
  TAboutBox(const QString& ide_version, QWidget* parent = nullptr);
  QLabel* ProductName;
  QLabel* Version;
  QLabel* Label3;  // total memory
  QLabel* Label4;  // available memory
  // Where the memory figures come from (the kernel's /proc/meminfo unless replaced).
  std::function<MemoryInfo()> memory_source = [] { return ReadMemoryInfo(); };

 protected:
  void showEvent(QShowEvent* event) override;
  void retranslate() override;

 private:
  QLabel* total_caption_;
  QLabel* free_caption_;
};

class TDebugVersionForm : public TSmallDialog {
  Q_OBJECT
 public:
  TDebugVersionForm(const QString& ide_version, const QString& program_folder,
                    QWidget* parent = nullptr);
  QListWidget* LMDListBox1;
  // The module's version texts while one answers on the link; nothing otherwise.
  std::function<std::optional<ModuleVersionTexts>()> module_versions = [] {
    return std::optional<ModuleVersionTexts>();
  };
  std::function<MemoryInfo()> memory_source = [] { return ReadMemoryInfo(); };
  // Fills the list (emptied first) and puts it on the clipboard.
  void FillList();

 protected:
  void showEvent(QShowEvent* event) override;
  void retranslate() override;

 private:
  QString ide_version_;
  QString program_folder_;
};

class TLangSelForm : public TSmallDialog {
  Q_OBJECT
 public:
  explicit TLangSelForm(QWidget* parent = nullptr);
  QRadioButton* RadioButton1;  // Deutsch, 1
  QRadioButton* RadioButton3;  // English, 2
  // The number of the checked button (0 when none).
  int checkedLanguage() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void accept() override;
  void retranslate() override;

 private:
  QList<QRadioButton*> buttons_;
};

class TSplashForm : public QWidget {
  Q_OBJECT
 public:
  TSplashForm(const QString& ide_version, QWidget* parent = nullptr);
  QLabel* Image1;
  QLabel* Version;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class TProgrForm : public QDialog {
  Q_OBJECT
 public:
  explicit TProgrForm(QWidget* parent = nullptr);
  QLabel* LMDSimpleLabel1;
  QProgressBar* cxProgressBar1;
};

class TVersionForm : public TSmallDialog {
  Q_OBJECT
 public:
  explicit TVersionForm(QWidget* parent = nullptr);
  QLineEdit* LMDEdit1;  // bootloader
  QLineEdit* LMDEdit2;  // interpreter
  QLineEdit* LMDEdit3;  // hardware version
  QLineEdit* LMDEdit4;  // connection mode
  QLineEdit* LMDEdit5;  // hardware
  void setInfo(const tarn::link::VersionInfo& info);

 protected:
  void retranslate() override;

 private:
  QLabel* connection_caption_;
};

// The link's hardware information: the dialog filled with the module's texts, shown modally.
void ShowHardwareInfo(const tarn::link::VersionInfo& info, QWidget* parent = nullptr);
