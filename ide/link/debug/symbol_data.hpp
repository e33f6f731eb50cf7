// The debugger's view of a program: the symbol file the compiler wrote beside the byte-code
// image, held as owned copies, and every question the debugger and the editor ask of it (file
// indexes, scopes, variables, completion lists, line and address mapping).
//
// Scope and variable pointers handed out point into this object and stay valid until the next
// Load or Clear; holders that live longer (watches, array windows) keep names and copies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "debug_texts.hpp"
#include "symbol_file.hpp"

namespace tarn::debug {

// Variable flags of the symbol file.
inline constexpr uint32_t kVarArray = 0x8;
inline constexpr uint32_t kVarPointer = 0x20;
inline constexpr uint32_t kVarGlobal = 0x100;
inline constexpr uint32_t kVarLocal = 0x200;
inline constexpr uint32_t kVarParameter = 0x400;
inline constexpr uint32_t kVarFlash = 0x100000;

inline constexpr int kMaxSourceNames = 512;
inline constexpr const char* kGlobalScopeName = "$GLOBAL$";

// A place in the sources: file index and 0-based line.
struct SourceLine {
  int src = -1;
  int line = -1;
  bool operator==(const SourceLine&) const = default;
};

// One entry of a completion list; kind 3 function, 4 variable, 0 none.
struct CompletionEntry {
  std::string text;
  int kind = 0;
  bool operator==(const CompletionEntry&) const = default;
};

// What a lookup by name found.
struct VariableLookup {
  const TSymScope* scope = nullptr;  // the function's scope; none for a global
  const TSymVar* variable = nullptr;
  std::string function_name;  // LookupVariableAt: the function the name belongs to, "" global
};

class SymbolData {
 public:
  enum class LoadStatus {
    Loaded,      // the file was read; debug_info() tells whether it carries a line table
    Missing,     // no such file: no symbol data
    Unreadable,  // it exists but cannot be opened: the previous data stays
    Refused,     // it was damaged or short: no symbol data, message() names file and fault
  };

  // Loads the symbol file at path.
  LoadStatus Load(const std::string& path, Language lang = Language::German);
  // Takes a symbol file image that was read elsewhere; name is the file shown in a message.
  LoadStatus LoadImage(const std::vector<uint8_t>& image, const std::string& name,
                       Language lang = Language::German);
  void Clear();
  // The message line of the last refused load, empty otherwise.
  const std::string& message() const { return message_; }

  bool debug_info() const { return debug_info_; }
  bool has_scopes() const { return !data_.scopes.empty(); }
  int src_count() const { return static_cast<int>(src_names_.size()); }
  const std::string& src_name(int index) const { return src_names_.at(index); }
  const std::vector<TLineEntry>& line_table() const { return data_.lines; }
  const std::vector<TSymScope>& scopes() const { return data_.scopes; }
  const TSymScope* global_scope() const { return global_scope_; }

  int FindSourceIndex(const std::string& path) const;
  const TSymScope* FindScopeAt(int src, int line) const;
  const TSymScope* FindScope(const std::string& function_name) const;
  // Position of a scope in scopes(), -1 for none or a scope of other data.
  int ScopeIndex(const TSymScope* scope) const;
  static const TSymVar* FindVariable(const std::string& name, const TSymScope* scope);

  // The variable a name denotes at a place; only inside the function of the current stop.
  const TSymVar* FindVariableAt(const std::string& name, const std::string& path, int line,
                                const TSymScope* break_scope) const;
  // By function name ("" for a global); a function's own names and its static locals.
  VariableLookup LookupVariable(const std::string& function_name, const std::string& name) const;
  // At a place, independent of the current stop.
  VariableLookup LookupVariableAt(int src, int line, const std::string& name) const;

  void AddScopeVariables(std::vector<CompletionEntry>& list, const TSymScope* scope,
                         const std::string& function_name) const;
  void GetCompletionVariables(std::vector<CompletionEntry>& list, const std::string& path,
                              int line) const;
  void GetCompletionFunctions(std::vector<CompletionEntry>& list) const;

  std::optional<uint32_t> LineToAddress(int src, int line) const;
  std::optional<SourceLine> AddressToLine(uint32_t address) const;
  std::optional<SourceLine> AddressToNearestLine(uint32_t address) const;

 private:
  // A name among a function scope's variables, then as its static local among the globals.
  const TSymVar* FindInFunction(const TSymScope* scope, const std::string& name) const;
  void Index();

  symbol_file data_;
  std::vector<std::string> src_names_;
  bool debug_info_ = false;
  const TSymScope* global_scope_ = nullptr;
  std::string message_;
};

}  // namespace tarn::debug
