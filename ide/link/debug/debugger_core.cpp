#include "debugger_core.hpp"

#include <memory>

#include "variable_hint.hpp"

namespace tarn::debug {

DebuggerCore::DebuggerCore(DebugEnv& env, DebugPort& port, Language lang)
    : state_(env, lang),
      port_(port),
      run_(state_, port),
      watches_(state_, port),
      arrays_(state_, port) {
  run_.OnStop([this] {
    watches_.Refresh();
    arrays_.RefreshArrayWindows();
  });
  run_.OnLeave([this] {
    watches_.ResolveWatches();
    arrays_.RefreshArrayWindows();
  });
}

void DebuggerCore::SymbolsLoaded(const std::string& sym_path) {
  // A program halted under the old data (a compile while halted): its run ends first, as at
  // the project's close, so that the editors are writable again and no stop refers to the old
  // data. The load alone would only forget debug mode and leave the editors read-only.
  if (state_.debug_mode) run_.LeaveDebugMode();
  state_.LoadSymbolFile(sym_path);
  watches_.ResolveWatches();
  arrays_.RebindArrayWindows();
  if (symbols_loaded_) symbols_loaded_();
}

void DebuggerCore::ProjectClosed() {
  CloseArrayWindows();
  ClearBreakpoints();
  ClearDebugInfo();
}

void DebuggerCore::CloseArrayWindows() {
  arrays_.CloseArrayWindows();
}

void DebuggerCore::ClearBreakpoints() {
  state_.ClearBreakpoints();
  if (breakpoints_changed_) breakpoints_changed_();
}

void DebuggerCore::ClearDebugInfo() {
  // A program still under the debugger belongs to the closed project: its run ends here, so
  // no editor stays read-only and no stop refers to the old data.
  if (state_.debug_mode) run_.LeaveDebugMode();
  state_.symbols().Clear();
  state_.break_scope = nullptr;
  if (symbols_loaded_) symbols_loaded_();
}

int DebuggerCore::FindSourceIndex(const QString& path) const {
  return state_.symbols().FindSourceIndex(path.toStdString());
}

int DebuggerCore::GetBreakpointState(int src_index, int line) const {
  return state_.GetBreakpointState(src_index, line);
}

bool DebuggerCore::ToggleBreakpoint(const QString& path, int line) {
  const bool set = state_.ToggleBreakpoint(path.toStdString(), line);
  if (breakpoints_changed_) breakpoints_changed_();
  return set;
}

bool DebuggerCore::GetVariableHint(const QString& token, const QString& path, int column, int line,
                                   QString& hint) {
  (void)column;
  auto answered = std::make_shared<bool>(false);
  auto now = std::make_shared<bool>(true);
  auto text = std::make_shared<std::string>();
  auto late = late_hint_;
  bool started = RequestVariableHint(state_, port_, token.toStdString(), path.toStdString(), line,
                                     [answered, now, text, late](const std::string& h) {
                                       *answered = true;
                                       *text = h;
                                       if (!*now && late) late(QString::fromStdString(h));
                                     });
  *now = false;
  if (!started || !*answered) return false;
  hint = QString::fromStdString(*text);
  return true;
}

bool DebuggerCore::LoadSymbolData(const QString& sym_path) {
  SymbolsLoaded(sym_path.toStdString());
  return state_.symbols().src_count() > 0 || state_.symbols().has_scopes();
}

QStringList DebuggerCore::SymbolNamesAt(int src_index, int line) const {
  QStringList names;
  if (src_index < 0 || src_index >= state_.symbols().src_count()) return names;
  std::vector<CompletionEntry> list;
  state_.symbols().GetCompletionVariables(list, state_.symbols().src_name(src_index), line);
  for (const CompletionEntry& e : list) names << QString::fromStdString(e.text);
  return names;
}

}  // namespace tarn::debug
