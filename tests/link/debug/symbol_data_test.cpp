// Symbol data as the compiler writes it: file index, scopes, variable lookups, completion lists,
// line and address mapping; and damaged files, which give no data and never a read past the end.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "compiled_program.hpp"
#include "guarded_child.hpp"
#include "symbol_data.hpp"

namespace tarn::debug {
namespace {

using testing::CompiledProgram;
using testing::CompileTestProgram;
using testing::kTarnBasicPath;
using testing::kTarnCPath;

class SymbolDataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tc_ = new CompiledProgram(CompileTestProgram(false, true, "symbols_tc"));
    tbas_ = new CompiledProgram(CompileTestProgram(true, true, "symbols_tbas"));
  }
  static void TearDownTestSuite() {
    delete tc_;
    delete tbas_;
  }
  void LoadTarnC() { ASSERT_EQ(data_.Load(tc_->sym_path), SymbolData::LoadStatus::Loaded); }

  static CompiledProgram* tc_;
  static CompiledProgram* tbas_;
  SymbolData data_;
};
CompiledProgram* SymbolDataTest::tc_ = nullptr;
CompiledProgram* SymbolDataTest::tbas_ = nullptr;

TEST_F(SymbolDataTest, TarnCFileHasDebugInfoFilesAndGlobalScope) {
  LoadTarnC();
  EXPECT_TRUE(data_.debug_info());
  ASSERT_EQ(data_.src_count(), 1);
  EXPECT_EQ(data_.src_name(0), kTarnCPath);
  EXPECT_EQ(data_.FindSourceIndex(kTarnCPath), 0);
  EXPECT_EQ(data_.FindSourceIndex("/proj/DBG.tc"), -1);  // exact, case-sensitive
  ASSERT_NE(data_.global_scope(), nullptr);
  EXPECT_EQ(data_.global_scope()->name, kGlobalScopeName);
}

TEST_F(SymbolDataTest, ScopesCoverTheirFunctionLines) {
  LoadTarnC();
  const TSymScope* add = data_.FindScopeAt(0, testing::kTcAddBody);
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->name, "add");
  EXPECT_EQ(data_.FindScopeAt(0, testing::kTcMainEnd)->name, "main");
  EXPECT_EQ(data_.FindScopeAt(0, 15), nullptr);  // between the functions
  EXPECT_EQ(data_.FindScopeAt(1, testing::kTcAddBody), nullptr);
  EXPECT_EQ(data_.FindScope("add"), add);
  EXPECT_EQ(data_.FindScope("Add"), nullptr);
  EXPECT_EQ(data_.ScopeIndex(add), 1);
}

TEST_F(SymbolDataTest, NameAtAPlaceMeansSomethingOnlyInTheStoppedFunction) {
  LoadTarnC();
  const TSymScope* add = data_.FindScope("add");
  const TSymScope* main_scope = data_.FindScope("main");
  const int body = testing::kTcAddBody;
  // A local of the stopped function; the global of the same name outside functions.
  const TSymVar* local = data_.FindVariableAt("temp", kTarnCPath, body, add);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->flags & kVarLocal, kVarLocal);
  const TSymVar* global = data_.FindVariableAt("temp", kTarnCPath, 15, main_scope);
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(global->flags & kVarGlobal, kVarGlobal);
  // Inside another function than the stopped one: nothing, though a global of the name exists.
  EXPECT_EQ(data_.FindVariableAt("temp", kTarnCPath, body, main_scope), nullptr);
  EXPECT_EQ(data_.FindVariableAt("count", kTarnCPath, body, main_scope), nullptr);
  // A static local is found under its short name; globals from inside the function.
  const TSymVar* calls = data_.FindVariableAt("calls", kTarnCPath, body, add);
  ASSERT_NE(calls, nullptr);
  EXPECT_EQ(calls->name, "add$calls");
  EXPECT_NE(data_.FindVariableAt("count", kTarnCPath, body, add), nullptr);
  EXPECT_EQ(data_.FindVariableAt("temp", "/proj/other.tc", body, add), nullptr);
}

TEST_F(SymbolDataTest, LookupByFunctionNameTable) {
  LoadTarnC();
  struct Case {
    const char* function;
    const char* name;
    const char* found;  // nullptr: none
    bool scope;
  };
  const Case cases[] =
      {
          {"", "count", "count", false},   {"", "calls", nullptr, false},
          {"add", "a", "a", true},         {"add", "calls", "add$calls", true},
          {"add", "count", nullptr, true},  // a plain global is not taken
          {"nope", "a", nullptr, false},   {"main", "i", "i", true},
      };
  for (const Case& c : cases) {
    VariableLookup r = data_.LookupVariable(c.function, c.name);
    EXPECT_EQ(r.scope != nullptr, c.scope) << c.function << ":" << c.name;
    if (c.found) {
      ASSERT_NE(r.variable, nullptr) << c.function << ":" << c.name;
      EXPECT_EQ(r.variable->name, c.found);
    } else {
      EXPECT_EQ(r.variable, nullptr) << c.function << ":" << c.name;
    }
  }
}

TEST_F(SymbolDataTest, LookupAtCaretIgnoresTheStop) {
  LoadTarnC();
  VariableLookup r = data_.LookupVariableAt(0, testing::kTcAddBody, "temp");
  ASSERT_NE(r.variable, nullptr);
  EXPECT_EQ(r.function_name, "add");
  r = data_.LookupVariableAt(0, testing::kTcAddBody, "count");
  ASSERT_NE(r.variable, nullptr);
  EXPECT_EQ(r.function_name, "");  // found among the globals
  r = data_.LookupVariableAt(0, 15, "temp");
  ASSERT_NE(r.variable, nullptr);
  EXPECT_EQ(r.variable->flags & kVarGlobal, kVarGlobal);
  EXPECT_EQ(data_.LookupVariableAt(0, 15, "nothing").variable, nullptr);
}

TEST_F(SymbolDataTest, CompletionListsGiveLocalsStaticsGlobalsAndFunctions) {
  LoadTarnC();
  std::vector<CompletionEntry> vars;
  data_.GetCompletionVariables(vars, kTarnCPath, testing::kTcAddBody);
  std::vector<CompletionEntry> expected = {{"a", 4},     {"b", 4},    {"temp", 4}, {"count", 4},
                                           {"total", 4}, {"text", 4}, {"grid", 4}, {"table", 4},
                                           {"temp", 4},  {"calls", 0}};
  EXPECT_EQ(vars, expected);
  vars.clear();
  data_.GetCompletionVariables(vars, kTarnCPath, testing::kTcMainLoop);
  EXPECT_EQ(vars.front(), (CompletionEntry{"i", 4}));
  EXPECT_EQ(std::count(vars.begin(), vars.end(), CompletionEntry{"calls", 0}), 0);
  std::vector<CompletionEntry> functions;
  data_.GetCompletionFunctions(functions);
  EXPECT_EQ(functions, (std::vector<CompletionEntry>{{"add( )", 3}, {"main( )", 3}}));
}

TEST_F(SymbolDataTest, EveryLineEntryMapsBothWays) {
  for (CompiledProgram* p : {tc_, tbas_}) {
    ASSERT_EQ(data_.Load(p->sym_path), SymbolData::LoadStatus::Loaded);
    ASSERT_FALSE(data_.line_table().empty());
    for (const TLineEntry& e : data_.line_table()) {
      EXPECT_EQ(data_.LineToAddress(e.file_index, e.line), e.address);
      std::optional<SourceLine> back = data_.AddressToLine(e.address);
      ASSERT_TRUE(back);
      EXPECT_EQ(*back, (SourceLine{e.file_index, e.line}));
    }
    EXPECT_FALSE(data_.LineToAddress(0, 1));  // a declaration: no code
    EXPECT_FALSE(data_.AddressToLine(data_.line_table().front().address + 1));
  }
}

TEST_F(SymbolDataTest, NearestLineOfAnErrorAddress) {
  LoadTarnC();
  const auto& t = data_.line_table();
  ASSERT_GE(t.size(), 3u);
  // Equal to an entry's address: the line before it (the error lies in the previous line).
  EXPECT_EQ(data_.AddressToNearestLine(t[2].address), (SourceLine{0, t[1].line}));
  EXPECT_EQ(data_.AddressToNearestLine(t[2].address - 1), (SourceLine{0, t[1].line}));
  // Below the first entry: the first; above every entry: nothing.
  EXPECT_EQ(data_.AddressToNearestLine(0), (SourceLine{0, t[0].line}));
  EXPECT_FALSE(data_.AddressToNearestLine(t.back().address + 1));
}

TEST_F(SymbolDataTest, TarnBasicFileNamesItsSubs) {
  ASSERT_EQ(data_.Load(tbas_->sym_path), SymbolData::LoadStatus::Loaded);
  EXPECT_TRUE(data_.debug_info());
  EXPECT_EQ(data_.FindSourceIndex(kTarnBasicPath), 0);
  VariableLookup r = data_.LookupVariable("Add", "temp");
  ASSERT_NE(r.variable, nullptr);
  EXPECT_EQ(r.variable->type, 33);
  VariableLookup values = data_.LookupVariable("", "values");
  ASSERT_NE(values.variable, nullptr);
  EXPECT_EQ(values.variable->dims, std::vector<uint16_t>{4});
}

TEST(SymbolDataLoad, WithoutDebugOptionScopesButNoDebugInfo) {
  CompiledProgram p = CompileTestProgram(false, false, "symbols_nodebug");
  SymbolData data;
  ASSERT_EQ(data.Load(p.sym_path), SymbolData::LoadStatus::Loaded);
  EXPECT_FALSE(data.debug_info());
  EXPECT_NE(data.FindScope("add"), nullptr);
  std::vector<CompletionEntry> functions;
  data.GetCompletionFunctions(functions);
  EXPECT_EQ(functions.size(), 2u);
}

TEST(SymbolDataLoad, MissingFileGivesNoData) {
  CompiledProgram p = CompileTestProgram(false, true, "symbols_missing");
  SymbolData data;
  ASSERT_EQ(data.Load(p.sym_path), SymbolData::LoadStatus::Loaded);
  EXPECT_EQ(data.Load(p.sym_path + ".gone"), SymbolData::LoadStatus::Missing);
  EXPECT_FALSE(data.debug_info());
  EXPECT_EQ(data.global_scope(), nullptr);
  EXPECT_EQ(data.src_count(), 0);
}

TEST(SymbolDataLoad, UnreadableFileKeepsThePreviousData) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  CompiledProgram p = CompileTestProgram(false, true, "symbols_unreadable");
  SymbolData data;
  ASSERT_EQ(data.Load(p.sym_path), SymbolData::LoadStatus::Loaded);
  std::string locked = p.sym_path + ".locked";
  { std::ofstream(locked) << "x"; }
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  EXPECT_EQ(data.Load(locked), SymbolData::LoadStatus::Unreadable);
  EXPECT_TRUE(data.debug_info());
  EXPECT_NE(data.FindScope("main"), nullptr);
  std::filesystem::remove(locked);
}

// Every shorter image and every damaged record length: the load either succeeds on what is
// there or refuses the whole file with a message naming it; either way nothing is read past
// the image (the sanitizer build checks that) and a refused file leaves no data behind.
class DamagedSymbolFile : public SymbolDataTest {
 protected:
  void Expect(const std::vector<uint8_t>& image, const std::string& what) {
    SymbolData data;
    ASSERT_EQ(data.LoadImage(tc_->sym_image, "good.tcsym"), SymbolData::LoadStatus::Loaded);
    SymbolData::LoadStatus s = data.LoadImage(image, "bad.tcsym", Language::English);
    if (s == SymbolData::LoadStatus::Refused) {
      EXPECT_FALSE(data.debug_info()) << what;
      EXPECT_EQ(data.src_count(), 0) << what;
      EXPECT_TRUE(data.scopes().empty()) << what;
      EXPECT_TRUE(data.line_table().empty()) << what;
      EXPECT_NE(data.message().find("bad.tcsym"), std::string::npos) << what;
    } else {
      ASSERT_EQ(s, SymbolData::LoadStatus::Loaded) << what;
      EXPECT_TRUE(data.message().empty());
    }
    // Whatever was taken answers every question without leaving its data.
    data.FindVariableAt("temp", kTarnCPath, testing::kTcAddBody, data.FindScope("add"));
    data.AddressToNearestLine(0x6070);
    std::vector<CompletionEntry> list;
    data.GetCompletionVariables(list, kTarnCPath, testing::kTcAddBody);
  }
};

TEST_F(DamagedSymbolFile, EveryTruncation) {
  const std::vector<uint8_t>& full = tc_->sym_image;
  int refused = 0;
  for (size_t n = 0; n < full.size(); ++n) {
    std::vector<uint8_t> cut(full.begin(), full.begin() + n);
    Expect(cut, "length " + std::to_string(n));
    SymbolData data;
    if (data.LoadImage(cut, "x") == SymbolData::LoadStatus::Refused) ++refused;
  }
  EXPECT_GT(refused, 0);
}

// Offsets of every record length in the image: top-level records, scopes and variables.
std::vector<size_t> LengthFields(const std::vector<uint8_t>& b) {
  std::vector<size_t> out;
  auto u32 = [&](size_t p) {
    uint32_t v;
    std::memcpy(&v, b.data() + p, 4);
    return v;
  };
  auto u16 = [&](size_t p) { return static_cast<uint16_t>(b[p] | b[p + 1] << 8); };
  for (size_t p = 0; p + 6 <= b.size(); p += u32(p) + 4) {
    out.push_back(p);
    if (u16(p + 4) != SYM_SCOPES) continue;
    size_t end = p + 4 + u32(p);
    for (size_t s = p + 6; s + 6 <= end; s += u32(s) + 4) {
      out.push_back(s);
      size_t send = s + 4 + u32(s);
      size_t v = s + 11;
      while (b[v]) ++v;
      for (++v; v + 6 <= send; v += u32(v) + 4) out.push_back(v);
    }
  }
  return out;
}

TEST_F(DamagedSymbolFile, EveryCorruptedLength) {
  const std::vector<uint8_t>& full = tc_->sym_image;
  std::vector<size_t> fields = LengthFields(full);
  ASSERT_GT(fields.size(), 10u);
  for (size_t at : fields) {
    uint32_t original;
    std::memcpy(&original, full.data() + at, 4);
    for (uint32_t v :
         {0u, 1u, 2u, 3u, original - 1, original + 1, original + 7, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
      std::vector<uint8_t> bad = full;
      std::memcpy(bad.data() + at, &v, 4);
      Expect(bad, "length at " + std::to_string(at) + " = " + std::to_string(v));
    }
  }
}

TEST_F(DamagedSymbolFile, NameWithoutItsEnd) {
  std::vector<uint8_t> bad = tc_->sym_image;
  // The file-name record: its only name loses its NUL.
  std::string name = kTarnCPath;
  auto it = std::search(bad.begin(), bad.end(), name.begin(), name.end());
  ASSERT_NE(it, bad.end());
  *(it + static_cast<long>(name.size())) = 'x';
  SymbolData data;
  EXPECT_EQ(data.LoadImage(bad, "bad.tcsym", Language::English), SymbolData::LoadStatus::Refused);
  EXPECT_EQ(data.message(), "symbol file bad.tcsym unusable: file name not terminated");
}

// The symbol file is loaded at every project open, and the environment reopens the last project
// at its start: one that is a named pipe blocked the start for ever, one linked to /dev/zero
// grew the environment until "std::bad_alloc". Each is refused at once with a message naming
// it and what it is (in a guarded child, as faulty code blocks or grows).
TEST(SymbolDataLoad, APipeOrADeviceIsRefusedAtOnceNamingIt) {
  CompiledProgram p = CompileTestProgram(false, true, "symbols_odd");
  const std::string pipe = p.sym_path + ".pipe";
  const std::string zero = p.sym_path + ".zero";
  std::filesystem::remove(pipe);
  std::filesystem::remove(zero);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", zero);
  const struct {
    const std::string& path;
    const char* said;
  } cases[] = {
      {pipe, "is a named pipe (FIFO), not a regular file"},
      {zero, "is a symbolic link to a character device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const tarn::testing::GuardedRun run = tarn::testing::RunGuarded([&] {
      SymbolData data;
      const SymbolData::LoadStatus s = data.Load(c.path, Language::English);
      return std::string(s == SymbolData::LoadStatus::Refused ? "refused " : "other ") +
             data.message();
    });
    ASSERT_FALSE(run.timed_out) << "the load blocked";
    ASSERT_TRUE(run.finished) << "the child ended by signal " << run.signal;
    EXPECT_EQ(run.text.rfind("refused ", 0), 0u) << run.text;
    EXPECT_NE(run.text.find(c.path), std::string::npos) << run.text;
    EXPECT_NE(run.text.find(c.said), std::string::npos) << run.text;
  }
  std::filesystem::remove(pipe);
  std::filesystem::remove(zero);
}

}  // namespace
}  // namespace tarn::debug
