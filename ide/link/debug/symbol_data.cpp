/*
 * Reads the compiler's symbol file into owned data and answers lookups on it by linear search,
 * where the first match wins. Load checks and reads the file, LoadImage parses it, and Index
 * derives the source names, the debug_info_ flag and the global scope pointer. These derived
 * members must match data_, so a change of data_ has to be followed by Index or made through
 * Clear. Name lookups build on FindScopeAt and FindInFunction, which tie a place to a function and
 * that function to its static locals among the globals.
 */
#include "symbol_data.hpp"

#include <vector>

#include "link_texts.hpp"
#include "regular_file.hpp"

namespace tarn::debug {

SymbolData::LoadStatus SymbolData::Load(const std::string& path, Language lang) {
  debug_info_ = false;
  message_.clear();
  // Only a regular file of bounded size: a named pipe would block the project's open (and the
  // environment's start, which reopens it), a link to /dev/zero would be read without end.
  regular_file_read read = read_regular_file(path);
  switch (read.status) {
    case regular_file_read::OK: break;
    case regular_file_read::MISSING: Clear(); return LoadStatus::Missing;
    case regular_file_read::FAILED:
      // Also needed to restore debug_info_, which was cleared at the top of Load; without it the
      // kept data would count as having no line table.
      Index();  // the previous data stays in use
      return LoadStatus::Unreadable;
    case regular_file_read::NOT_REGULAR:
    case regular_file_read::TOO_LARGE:
      Clear();
      // Set after Clear, which leaves message_ alone; Load itself emptied it at the start.
      message_ = read_refusal_text(path, read, lang == Language::German);
      return LoadStatus::Refused;
  }
  const std::vector<uint8_t> bytes(read.bytes.begin(), read.bytes.end());
  read.bytes.clear();
  return LoadImage(bytes, path, lang);
}

SymbolData::LoadStatus SymbolData::LoadImage(const std::vector<uint8_t>& image,
                                             const std::string& name, Language lang) {
  Clear();
  std::string fault;
  // Parsed into a local first, so data_ receives a file only when it was read completely. After a
  // refusal the object stays empty, as Clear left it.
  symbol_file read;
  if (!read_symbol_file(image.data(), image.size(), read, &fault)) {
    message_ =
        link::FormatText(DebugText("SYM_REFUSED", lang).c_str(), name.c_str(), fault.c_str());
    return LoadStatus::Refused;
  }
  data_ = std::move(read);
  // Has to follow the move, since global_scope_ points into the scopes now held by data_.
  Index();
  return LoadStatus::Loaded;
}

void SymbolData::Clear() {
  data_ = symbol_file{};
  src_names_.clear();
  debug_info_ = false;
  global_scope_ = nullptr;
}

void SymbolData::Index() {
  // Names beyond kMaxSourceNames are cut off. A line entry may still carry such a file index, so
  // callers compare it with src_count() before they call src_name().
  src_names_.assign(data_.files.begin(),
                    data_.files.begin() + std::min<size_t>(data_.files.size(), kMaxSourceNames));
  debug_info_ = data_.has_files && data_.has_lines;
  // The compiler writes "$GLOBAL$" first, for file 0 and lines 0 to 0.
  global_scope_ = FindScopeAt(0, 0);
}

// Compares the path character by character, so it must be spelled as in the symbol file.
int SymbolData::FindSourceIndex(const std::string& path) const {
  for (size_t i = 0; i < src_names_.size(); ++i)
    if (src_names_[i] == path) return static_cast<int>(i);
  return -1;
}

const TSymScope* SymbolData::FindScopeAt(int src, int line) const {
  for (const TSymScope& s : data_.scopes)
    if (s.file_index == src && s.first_line <= line && line <= s.last_line) return &s;
  return nullptr;
}

const TSymScope* SymbolData::FindScope(const std::string& function_name) const {
  for (const TSymScope& s : data_.scopes)
    if (s.name == function_name) return &s;
  return nullptr;
}

int SymbolData::ScopeIndex(const TSymScope* scope) const {
  if (!scope || data_.scopes.empty()) return -1;
  const TSymScope* first = data_.scopes.data();
  if (scope < first || scope >= first + data_.scopes.size()) return -1;
  return static_cast<int>(scope - first);
}

const TSymVar* SymbolData::FindVariable(const std::string& name, const TSymScope* scope) {
  if (!scope) return nullptr;
  for (const TSymVar& v : scope->vars)
    if (v.name == name) return &v;
  return nullptr;
}

// The scope must not be null, because its name is used for the second search. For "count" in the
// function "main", the function's own variables come first, then "main$count" among the globals;
// an own variable therefore hides a static local of the same name.
const TSymVar* SymbolData::FindInFunction(const TSymScope* scope, const std::string& name) const {
  if (const TSymVar* v = FindVariable(name, scope)) return v;
  return FindVariable(scope->name + "$" + name, global_scope_);
}

const TSymVar* SymbolData::FindVariableAt(const std::string& name, const std::string& path,
                                          int line, const TSymScope* break_scope) const {
  int src = FindSourceIndex(path);
  if (src < 0) return nullptr;
  const TSymScope* scope = FindScopeAt(src, line);
  // Outside every scope a name can only mean a global, and it is found whatever function the
  // program stopped in.
  if (!scope) return FindVariable(name, global_scope_);
  const TSymVar* v = FindInFunction(scope, name);
  if (!v) v = FindVariable(name, global_scope_);
  // Inside a function a name means something only while that function is the one stopped in.
  return scope == break_scope ? v : nullptr;
}

VariableLookup SymbolData::LookupVariable(const std::string& function_name,
                                          const std::string& name) const {
  VariableLookup r;
  if (function_name.empty()) {
    r.variable = FindVariable(name, global_scope_);
    return r;
  }
  r.scope = FindScope(function_name);
  // An unknown function gives an empty result. A known function with an unknown name gives its
  // scope with a null variable, and the globals are not tried under the plain name, unlike in
  // LookupVariableAt.
  if (!r.scope) return r;
  r.function_name = function_name;
  r.variable = FindInFunction(r.scope, name);
  return r;
}

VariableLookup SymbolData::LookupVariableAt(int src, int line, const std::string& name) const {
  VariableLookup r;
  const TSymScope* scope = FindScopeAt(src, line);
  if (scope) {
    if (const TSymVar* v = FindInFunction(scope, name)) {
      r.scope = scope;
      r.variable = v;
      r.function_name = scope->name;
      return r;
    }
  }
  // Falls back to the plain global; scope stays null and function_name empty, which marks the
  // result as global for the caller.
  r.variable = FindVariable(name, global_scope_);
  return r;
}

void SymbolData::AddScopeVariables(std::vector<CompletionEntry>& list, const TSymScope* scope,
                                   const std::string& function_name) const {
  if (!scope) return;
  for (const TSymVar& v : scope->vars) {
    size_t dollar = v.name.find('$');
    if (dollar == std::string::npos) {
      // For function "main", "main$n" has its '$' at 4, the part before it equals the name and no
      // other '$' follows, so "n" is listed. "other$n" fails the comparison. "$$ANON0" passes it
      // for an empty function name, but its second '$' rules it out.
      list.push_back({v.name, 4});
    } else if (v.name.compare(0, dollar, function_name) == 0 && dollar == function_name.size() &&
               v.name.find('$', dollar + 1) == std::string::npos) {
      // A static local under its short name; the compiler's own names ("$$ANON0", the hidden
      // locals of TarnBasic's loops) have a second '$' and are no names the user can write.
      list.push_back({v.name.substr(dollar + 1), 0});
    }
  }
}

void SymbolData::GetCompletionVariables(std::vector<CompletionEntry>& list, const std::string& path,
                                        int line) const {
  const TSymScope* scope = nullptr;
  int src = FindSourceIndex(path);
  if (src >= 0) scope = FindScopeAt(src, line);
  // The empty function name keeps '$' names of the form "main$n" out of the locals; static locals
  // come from the globals in the next call, which gets the function's name.
  if (scope) AddScopeVariables(list, scope, "");
  AddScopeVariables(list, global_scope_, scope ? scope->name : std::string());
}

void SymbolData::GetCompletionFunctions(std::vector<CompletionEntry>& list) const {
  for (const TSymScope& s : data_.scopes)
    if (s.name != kGlobalScopeName) list.push_back({s.name + "( )", 3});
}

// A line with several entries gives the address of the first in table order. A line without code
// gives nullopt, and RunDebug then skips its breakpoint.
std::optional<uint32_t> SymbolData::LineToAddress(int src, int line) const {
  for (const TLineEntry& e : data_.lines)
    if (e.file_index == src && e.line == static_cast<uint16_t>(line)) return e.address;
  return std::nullopt;
}

std::optional<SourceLine> SymbolData::AddressToLine(uint32_t address) const {
  for (const TLineEntry& e : data_.lines)
    if (e.address == (address & 0xFFFFFF)) return SourceLine{e.file_index, e.line};
  return std::nullopt;
}

std::optional<SourceLine> SymbolData::AddressToNearestLine(uint32_t address) const {
  const auto& lines = data_.lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Takes the entry before the first one at or above the address, which relies on ascending
    // addresses. With entries at 0x10, 0x20 and 0x30, address 0x24 stops at 0x30 and gives the
    // line of 0x20; 0x20 itself gives the line of 0x10. At the first entry there is none before
    // it, so that entry is used.
    if (lines[i].address >= address) {
      const TLineEntry& e = i == 0 ? lines[0] : lines[i - 1];
      return SourceLine{e.file_index, e.line};
    }
  }
  return std::nullopt;
}

}  // namespace tarn::debug
