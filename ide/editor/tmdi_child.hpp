#pragma once
// The source editor window: one per open file, holding one highlighting editor control. It loads
// and saves its file in the file's own encoding, asks before modified text is lost, keeps the
// completion words of its language, and shows the debugger's gutter marks and the marked line.
//
// The main window puts it into its document area, calls FormActivate when it becomes the active
// document and learns of its end through EditorHost::childClosed.

#include "auto_replace.hpp"
#include "editor_host.hpp"
#include "editor_settings.hpp"
#include "completion_words.hpp"
#include "file_stamp.hpp"
#include "gutter_state.hpp"
#include "source_syntax.hpp"
#include "spell_check.hpp"
#include "text_encoding.hpp"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QTimer;
class TrsPropSaver;

namespace tarn::editor {

class EditorControl;
struct ReadResult;

class TMDIChild : public QWidget {
  Q_OBJECT

 public:
  // Without a host the window uses EditorHost::fallback().
  explicit TMDIChild(EditorHost* host = nullptr, QWidget* parent = nullptr);
  ~TMDIChild() override;

  // Binds the window to `path` and loads the file when it exists (a missing file gives an empty
  // text). An existing file that cannot be read is reported and false returned: the caller
  // discards the window.
  bool OpenDoc(const QString& path);
  void SetFileName(const QString& path);
  // Writes the text to `path` (through a temporary file) in the encoding it was read in;
  // `path` itself is not changed. A text unchanged since the file was read or written is written
  // as the very bytes of the file. A text that encoding cannot hold is saved as UTF-8 only after
  // the user agreed; a changed text of a file with bytes the editor could not show only after
  // the user agreed to lose them. A failed or refused save returns false (a failure is
  // reported); the text stays modified.
  bool SaveFile(const QString& path);
  // A new text under `name` (no file of that name is read, whatever the working folder holds):
  // it is saved only under a name the user chooses.
  void OpenUntitled(const QString& name);
  // The text has no file yet (a new text).
  bool untitled() const { return untitled_; }
  // Reads the text of `path` again (after a change on disk); false when it cannot be read.
  bool ReloadFile();

  // What became of the file on disk since this window last read or wrote it.
  enum class DiskChange {
    None,        // the same content (a new time alone, as `touch` gives, is recorded silently)
    Changed,     // another content
    Gone,        // deleted or renamed away
    Unreadable,  // a folder or something unreadable stands in its place
  };
  struct DiskCheck {
    DiskChange change = DiskChange::None;
    FileStamp stamp;  // Changed: the version found
    QString reason;   // Unreadable: why
  };
  DiskCheck CheckDisk();
  // The user keeps this window's text over the version `seen` on disk: later changes are
  // compared with that version, and the text counts as modified, since it differs from the file.
  void KeepTextOver(const FileStamp& seen);
  // The version of the file last read, written or looked at unchanged; nothing before either.
  std::optional<FileStamp> fileStamp() const { return file_stamp_; }
  // The text was kept over another program's version of the file, which a save replaces.
  bool keptOverOtherVersion() const { return differs_from_file_; }
  // The file is gone or unreadable: the text is the only copy, so it counts as modified. True
  // the first time this state (this reason) is seen, so that it is told once per change.
  bool MarkFileLost(const DiskCheck& check);
  // Before a save over a file whose other version the text was kept over: asks whether that
  // version may be replaced (No is the default). True when there is nothing to ask.
  bool ConfirmReplaceOtherVersion();

  void UpdateStatusBar();
  QString GetLangText(const QString& key) const;

  // The window became the active document.
  void FormActivate();
  // May the window close? Asks to save a modified text.
  bool FormCloseQuery();
  // A close that FormCloseQuery allowed did not happen after all (another window refused).
  void CloseAborted();

  // Gutter marks and line colours drawn again from the debugger and the marked line.
  void RepaintEditor();
  // Highlighting, outline and spell marks computed again.
  void RefreshSyntax();
  // The lexer of a new file name (after saving under another name).
  void ApplyLexerFor(const QString& file_name);

  // The control's settings (loaded from the settings file when the window is made); after a
  // change, ApplyEditorSettings puts them on the control and SaveEditorSettings writes them.
  EditorSettings& editorSettings() { return editor_settings_; }
  void ApplyEditorSettings();
  void SaveEditorSettings();

  EditorControl* SynMem1 = nullptr;

  QString path;
  QString file_name;
  QDateTime file_time;
  QList<CompletionWord> word_list;
  bool modified = false;
  int src_index = 0;
  QString last_hint_text;
  int last_hint_column = 0;
  int last_hint_line = 0;
  bool close_confirmed = false;

  // The encoding the text is saved in.
  TextEncoding encoding() const { return encoding_; }
  // The language of the file's name; nothing for plain text.
  std::optional<syntax::Language> language() const;
  // The token list of the current text (computed when stale), or nullptr for plain text.
  const TokenList* syntaxResults();
  // The Subs and functions of the text, for the syntax tree.
  const std::vector<syntax::SyntaxRange>& outline();
  // The text positions of the words marked as misspelt.
  const std::vector<WordSpan>& spellMarks() const { return spell_marks_; }
  bool autoReplaceOn() const { return auto_replace_on_; }
  // Keyword correction while typing, switched by the options.
  void SetAutoReplace(bool on) { auto_replace_on_ = on; }
  const QStringList& autoReplaceItemList() const { return replacer_.items(); }

  // The gutter object shown on a line, and the line's colour.
  GutterObject gutterObjectAt(int line) const;
  LineColour lineColourAt(int line) const;

  // The hint for the token at `position` (a text offset): the variable's value while the
  // program is halted, else nothing.
  std::optional<QString> SynMem1GetTokenHint(int position);
  // A click into the gutter at `line`.
  void SynMem1GutterClick(int line);
  // Folds or unfolds the range that starts on `line` (a click into the fold margin); a folded
  // range shows its folded text.
  void toggleFold(int line);
  // Folds every range that is open, each showing its folded text as toggleFold does.
  void collapseAll();
  // The lines a folded range starting on `line` hides (the hint over it); nothing when no
  // folded range starts there.
  std::optional<QString> foldedRangeHint(int line) const;
  // The hint beside the scroll bar while its slider is dragged.
  const QLabel* scrollHint() const { return scroll_hint_; }
  // The context menu as it would open now.
  QMenu* buildContextMenu();

  // Text offsets (UTF-16) and the control's byte positions.
  int positionToOffset(int position) const;
  int offsetToPosition(int offset) const;

 signals:
  // The outline of the text changed.
  void outlineChanged();
  void modifiedChanged(bool modified);
  // `path` changed (Save As, a rename).
  void pathChanged();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void SynMem1Change();
  void buildLists();
  void applySpellMarks();
  void setupControl();
  void loadEditorSettings();
  void SynMem1CaretPosChanged();
  void FormClose();
  void charAdded(int ch);
  // After a line break: the new line starts with the same indentation characters as the
  // nearest line above that has any (tabs stay tabs, blanks stay blanks).
  void keepIndentation();
  void dwellStart(int position, int x, int y);
  // The folded text of each line that opens a foldable range, by line.
  std::map<int, QString> foldedTexts() const;
  bool isFoldHeader(int line) const;
  void toggleFoldShowing(int line, const QString& shown);
  void showScrollHint();
  void showContextMenu(const QPoint& pos);
  void updateCaption();
  // `modified` from the control's state and the file's; tells a change of it.
  void refreshModified();
  // Whether `text` may be saved in `encoding_`, asking to change to UTF-8 where it does not fit;
  // the encoding to write, nothing when the user refused.
  std::optional<TextEncoding> encodingToSave(const QString& text, const QString& target);
  void reportFileError(const char* key, const QString& file, const QString& reason);
  QString textRange(long from, long to) const;
  void setTextFromFile(const QString& text);
  // Shows the text of a file just read and keeps its bytes for an unchanged save.
  void takeFile(const ReadResult& read);
  // Tells how the bytes of the file were read, where that needs telling (see DecodingNote).
  void tellDecoding(const DecodedText& decoded);
  // Whether a changed text may replace bytes of the file the editor could not show; asks.
  bool mayReplaceUnshownBytes(const QString& target);
  // The version of `file` this window now holds: its stamp and the digest of its bytes.
  void recordFileVersion(const QString& file, const std::optional<FileStamp>& stamp);
  // The parts of opening shared by a file and a new text.
  void bindTo(const QString& path);
  void invalidateSyntax();
  void analyse();
  LineMark currentMark() const;
  EditorHost& host() const { return *host_; }

  EditorHost* host_;
  EditorSettings editor_settings_;
  std::unique_ptr<TrsPropSaver> rsPropSaver1;
  TextEncoding encoding_ = TextEncoding::Utf8;
  // The file's bytes as last read or written, and the text the control held for them then.
  QByteArray file_bytes_;
  QString file_text_;
  // The line of the first bytes of the file the text could not hold (a lossy decoding), 0 when
  // the text holds all of them.
  int unshown_bytes_line_ = 0;
  // The version of the file last read or written; nothing before either.
  std::optional<FileStamp> file_stamp_;
  // The digest of the version file_stamp_ names.
  std::optional<QByteArray> file_digest_;
  // The text was kept over another version of the file (so it differs from it).
  bool differs_from_file_ = false;
  // The file is gone or unreadable; the state last told ("gone", or the reason it is
  // unreadable), empty while the file is there.
  QString file_lost_;
  bool untitled_ = false;
  const syntax::Tokenizer* tokenizer_ = nullptr;
  bool loading_ = false;
  long caret_position_ = 0;
  bool auto_replace_on_ = false;
  AutoReplacer replacer_;
  std::optional<TokenList> tokens_;
  bool tokens_stale_ = true;
  std::vector<syntax::SyntaxRange> outline_;
  bool outline_stale_ = true;
  std::vector<WordSpan> spell_marks_;
  QTimer* analyse_timer_ = nullptr;
  QLabel* scroll_hint_ = nullptr;
};

}  // namespace tarn::editor
