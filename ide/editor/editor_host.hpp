#pragma once
// What an editor window needs of the main window that holds it. Every call has a default that
// needs no main window (a plain save dialog, no debugger, no marks, default formats), so
// the window also runs on its own; the main window overrides what it provides.

#include "completion_words.hpp"
#include "debugger_hooks.hpp"
#include "source_syntax.hpp"

#include <QString>
#include <QStringList>

#include <optional>

class QAction;
class QObject;
class QsciLexer;
class QWidget;
class TrsStorage;

namespace tarn::editor {

class TMDIChild;

// Kinds of the marked source line.
inline constexpr int kMarkErrorLocation = 1;
inline constexpr int kMarkExecutionPoint = 2;

class EditorHost {
 public:
  virtual ~EditorHost() = default;

  // The host every window without one uses.
  static EditorHost& fallback();

  virtual DebuggerHooks& debugger() { return NoDebugger(); }

  // The one marked source line (line, kind, window) and clearing it.
  virtual int markLine() const { return -1; }
  virtual int markKind() const { return 0; }
  virtual TMDIChild* markChild() const { return nullptr; }
  virtual void clearMarkLine() {}

  // The active editor window, and the shared views (syntax tree, find, print, completion) that
  // serve it.
  virtual void setActiveChild(TMDIChild* /*child*/) {}
  virtual TMDIChild* activeChild() const { return nullptr; }
  // A window was bound to its file (window list entry) / is closing: it is no longer active or
  // marked, its list entry goes and the next document window is activated.
  virtual void childOpened(TMDIChild* /*child*/) {}
  virtual void childClosed(TMDIChild* /*child*/) {}

  // Status bar panel 0 (line:column) and 1 (insert mode).
  virtual void setStatusText(int /*panel*/, const QString& /*text*/) {}
  virtual void addRecentFile(const QString& /*path*/) {}

  // The save dialog; no overwrite question. Nothing when cancelled.
  virtual std::optional<QString> ExecuteSaveDialog(QWidget* parent, const QString& title,
                                                   const QString& file_name,
                                                   const QString& default_ext,
                                                   const QString& filter);

  // Project CPU (4 is the 32-bit model) and the options the window follows.
  virtual int prjChip() const { return 1; }
  virtual bool spellComments() const { return false; }
  virtual bool openMaximized() const { return false; }
  virtual bool autoReplaceEnabled() const { return false; }

  // The six word lists of the language definitions; the default gives them as stored.
  virtual WordLists wordLists() const { return storedWordLists(); }
  // The tokens of a text in the language of a file of that name, nothing for plain text.
  virtual std::optional<TokenList> tokenize(const QString& file_name, const QString& text);
  // A new lexer for a file of that name, nullptr for plain text. The default makes it with the
  // default formats; the main window makes it with the formats the user set.
  virtual QsciLexer* createLexer(const QString& file_name, QObject* parent);

  // The settings file the editor windows keep their control's settings in; none: the windows
  // start with the built-in settings and save nothing.
  virtual TrsStorage* settingsStorage() { return nullptr; }

  // A main-window action for the context menu by its name ("ContextHelp1", "Search1",
  // "ToVarWindow1", "ShowArray1"); nothing leaves the entry out.
  virtual QAction* sharedAction(const QString& name) const {
    (void)name;
    return nullptr;
  }
};

}  // namespace tarn::editor
