#pragma once
// TOptIDEForm: the modal options dialog ("IDE Einstellungen"). Its controls show the values of
// an OptionsModel, which holds them as the environment's live settings; OK, Cancel and the
// close box run the model's steps. The host side (main window, update component, link,
// terminal window) is reached through OptionsHost and the hooks below.

#include "options_model.hpp"
#include "spell_settings.hpp"
#include "terminal_port.hpp"

#include <QDialog>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TrsSecretBox;
class TrsStorage;
class TrsWidgetPlacement;

namespace tarn::options {

class TOptIDEForm : public QDialog, public TerminalPortUi {
  Q_OBJECT

 public:
  enum Page { kIdePage, kEditorPage, kUpdatePage, kCompilerPage, kTerminalPage, kToolsPage };

  TOptIDEForm(OptionsHost& host, TrsStorage& storage, QWidget* parent = nullptr,
              const TrsSecretBox* secret_box = nullptr);
  ~TOptIDEForm() override;

  OptionsModel& model() { return *model_; }

  // Hooks the main window fills; each may stay empty.
  std::function<void()> clear_recent_projects, clear_recent_files;
  std::function<void()> check_for_update;             // "Jetzt auf Update prüfen" (interactive)
  std::function<void(QWidget*)> configure_libraries;  // the library preset for new projects
  std::function<QStringList()> compile_option_lines;  // "name=bit" lines of the project options
  std::function<QStringList()> port_names;            // the serial ports present
  std::function<void()> spell_settings_changed;       // the spell dialog was closed with OK
  // The folder of the dictionaries the spell dialog offers.
  QString dictionary_folder = QString::fromLatin1(tarn::editor::kDictionaryFolder);

  // Shows the dialog modally (at a page).
  int ShowDialog(int page = -1);
  // Shows the dialog at its "Terminal" page unless it is showing already.
  void ShowTerminalPage() override;
  void FormShow();
  void FillTerminalPorts();

  // TerminalPortUi
  bool AskYesNo(const QString& text) override;
  void Warn(const QString& text) override;

  // The buttons.
  void LMDButtonOkClick();
  void LMDButtonCancelClick();
  void ToolAddClick();
  void ToolEditClick();
  void ToolDelClick();
  void SpellBtnClick();

  // Controls to the model and back.
  void controlsToWidgets();
  void widgetsToControls();

  QTabWidget* PageControl1 = nullptr;
  // IDE
  QPushButton *LMDSpeedButton2 = nullptr, *LMDSpeedButton4 = nullptr;
  QCheckBox *LMDCheckBox2 = nullptr, *LMDCheckBox3 = nullptr, *LMDCheckBox5 = nullptr,
            *LMDCheckBox6 = nullptr, *TrekbotAutoCheckBox = nullptr, *LMDCheckBox7 = nullptr;
  QComboBox* LMDComboBox2 = nullptr;
  // Editor
  QPushButton* SpellBtn = nullptr;
  QGroupBox* RadioChgFiles = nullptr;
  QButtonGroup* chg_files_ = nullptr;
  QCheckBox *LMDCheckBox4 = nullptr, *DoSpellChk = nullptr, *LMDCheckBox10 = nullptr,
            *LMDCheckBox11 = nullptr, *LMDCheckBox12 = nullptr, *LMDCheckBox8 = nullptr;
  // Internet Update
  QPushButton* LMDSpeedButton1 = nullptr;
  QSpinBox* LMDSpinEdit1 = nullptr;
  QCheckBox *checkupdate = nullptr, *LMDCheckBox1 = nullptr;
  QLineEdit *LMDEdit1 = nullptr, *LMDEdit2 = nullptr, *LMDEdit3 = nullptr;
  // Compiler defaults
  QComboBox* LMDComboBox1 = nullptr;
  QListWidget* LMDCheckListBox1 = nullptr;
  QPushButton* LMDSpeedButton3 = nullptr;
  // Terminal
  QComboBox *TermBaud = nullptr, *TermPort = nullptr, *TermDataBits = nullptr,
            *TermStopBits = nullptr, *TermFlowCtrl = nullptr;
  // Tools
  QLineEdit *ToolName = nullptr, *ToolPath = nullptr, *ToolParam = nullptr;
  QPushButton* ToolPathBrowse = nullptr;
  QListWidget* ToolList = nullptr;
  QPushButton *ToolAdd = nullptr, *ToolEdit = nullptr, *ToolDel = nullptr;
  QPushButton *LMDButtonOk = nullptr, *LMDButtonCancel = nullptr;

 public slots:
  void done(int result) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* buildIdePage();
  QWidget* buildEditorPage();
  QWidget* buildUpdatePage();
  QWidget* buildCompilerPage();
  QWidget* buildTerminalPage();
  QWidget* buildToolsPage();
  void retranslate();
  void proxyEnabled();
  void toolsToWidgets();
  void toolFieldsToModel();
  void pagesToWidgets();
  void widgetsToPages();

  void fitToContents();

  std::unique_ptr<TrsWidgetPlacement> placement_;  // the saver keeps the dialog's position
  std::unique_ptr<OptionsModel> model_;
  QList<QLabel*> labels_;
  QGroupBox *style_group_ = nullptr, *interval_group_ = nullptr, *proxy_group_ = nullptr,
            *preset_group_ = nullptr;
  QLabel *proxy_labels_[3] = {}, *days_label_ = nullptr, *cpu_label_ = nullptr;
  QLabel *term_labels_[5] = {}, *tool_labels_[3] = {};
  QLabel *recent_projects_label_ = nullptr, *recent_files_label_ = nullptr;
  bool filling_ = false;
};

}  // namespace tarn::options
