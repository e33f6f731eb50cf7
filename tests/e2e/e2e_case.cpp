/*
 * Turns the text of a case file into test_case values. A directive line is split into a word and
 * the rest and changes the case that cur points to, while a plain line is copied into the source.
 * Until the first @case, cur points to common, so whatever is set there is copied into each case
 * opened later. The first mistake ends the reading with a message in error and an empty result. A
 * file without @case gives one case named main.
 */
#include "e2e_case.hpp"

#include <fstream>
#include <iterator>
#include <sstream>

namespace e2e {

namespace {

std::string trim_left(const std::string& s) {
  std::size_t i = s.find_first_not_of(" \t");
  return i == std::string::npos ? std::string() : s.substr(i);
}

// A directive line: optional blanks, a comment opener ("//" or "'"), optional blanks,
// "@" and a word. Returns the text after the "@" or "" when the line is no directive.
std::string directive_of(const std::string& raw) {
  // The file is read in binary mode, so a CR LF line still carries its CR here. Without this step
  // the CR would end up in the directive's last word: "exit 1\r" would fail as a number.
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::string s = trim_left(line);
  if (s.rfind("//", 0) == 0)
    s = s.substr(2);
  else if (s.rfind("'", 0) == 0)
    s = s.substr(1);
  else
    return {};
  s = trim_left(s);
  // The "@" must come first in the comment and be followed by a lower-case letter. "// see @case"
  // therefore stays an ordinary source line.
  if (s.size() < 2 || s[0] != '@' || !(s[1] >= 'a' && s[1] <= 'z')) return {};
  return s.substr(1);
}

// Base 0 lets the prefix choose the base: "16", "0x10" and "020" all give 16. The whole text must
// be used up, so "12x" fails, and an empty or overflowing number fails through the exception that
// stoll throws.
bool parse_number(const std::string& text, long long& value) {
  try {
    std::size_t used = 0;
    value = std::stoll(text, &used, 0);
    return used == text.size();
  } catch (...) {
    return false;
  }
}

// Splits "word rest" at the first blank.
std::pair<std::string, std::string> head_rest(const std::string& s) {
  // Just one blank is taken away, so further blanks belong to the rest: "stdout  a" expects the
  // line " a". A tab does not split, and a word alone gives an empty rest.
  std::size_t i = s.find(' ');
  if (i == std::string::npos) return {s, ""};
  return {s.substr(0, i), s.substr(i + 1)};
}

}  // namespace

std::vector<std::string> split_args(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool in_quotes = false, have = false;
  for (char c : line) {
    if (c == '"') {
      in_quotes = !in_quotes;
      // Marks an argument as begun even if nothing stands between the quotes, so "" yields an
      // empty argument, while a run of blanks yields none.
      have = true;
    } else if ((c == ' ' || c == '\t') && !in_quotes) {
      if (have) out.push_back(cur);
      cur.clear();
      have = false;
    } else {
      cur += c;
      have = true;
    }
  }
  if (have) out.push_back(cur);
  return out;
}

// Appends to bytes without clearing it, so repeated @source-append-hex lines add up. Empty text
// succeeds and adds nothing; after a failure the bytes read so far remain.
bool parse_hex(const std::string& text, std::string& bytes) {
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    // Two characters are required, so "1" and "001" are refused. A pair such as "zz" passes here
    // but fails below, because "0xzz" is read no further than its "0".
    if (word.size() != 2) return false;
    long long v = 0;
    if (!parse_number("0x" + word, v)) return false;
    bytes += static_cast<char>(v);
  }
  return true;
}

// error is left untouched on success, so the caller passes in an empty string and tests it
// afterwards.
std::vector<test_case> parse_case_file(const std::string& path, const std::string& id,
                                       std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return {};
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  test_case common;
  common.file = path;
  common.id = id;
  common.name = "main";
  std::size_t slash = path.find_last_of('/');
  common.source_name = slash == std::string::npos ? path : path.substr(slash + 1);

  std::vector<test_case> cases;
  test_case* cur = &common;
  std::string source;
  std::istringstream lines(text);
  std::string raw;
  int line_no = 0;
  while (std::getline(lines, raw)) {
    ++line_no;
    std::string d = directive_of(raw);
    if (d.empty()) {
      source += raw + "\n";
      continue;
    }
    source += "\n";  // a blank line keeps the line numbers of the source
    auto [word, rest] = head_rest(d);
    auto fail = [&](const std::string& why) {
      error = id + ":" + std::to_string(line_no) + ": " + why;
    };
    long long n = 0;
    if (word == "case") {
      if (rest.empty()) {
        fail("@case needs a name");
        return {};
      }
      // The new case starts as a copy of common, which no longer changes once cur has left it. The
      // push may move the vector's elements, so cur is taken again from back().
      cases.push_back(common);
      cur = &cases.back();
      cur->name = rest;
    } else if (word == "args") {
      // Replaces the default {src} and any earlier @args; a bare @args gives an empty command
      // line.
      cur->args = split_args(rest);
      cur->args_given = true;
    } else if (word == "exit") {
      if (!parse_number(rest, n)) {
        fail("bad exit status");
        return {};
      }
      // Keeps the low eight bits, which is what a parent process sees: -7 becomes 0xF9, or 249.
      cur->exit_status = static_cast<int>(n & 0xFF);
    } else if (word == "stdout") {
      cur->stdout_exact = true;
      cur->stdout_lines.push_back(rest);
    } else if (word == "stdout-none") {
      // An exact check against an empty list, which also drops lines inherited from common.
      cur->stdout_exact = true;
      cur->stdout_lines.clear();
    } else if (word == "stdout-has") {
      cur->stdout_has.push_back(rest);
    } else if (word == "stdout-contains") {
      cur->stdout_contains.push_back(rest);
    } else if (word == "stdout-lacks") {
      cur->stdout_lacks.push_back(rest);
    } else if (word == "stdout-count") {
      auto [number, what] = head_rest(rest);
      if (!parse_number(number, n)) {
        fail("@stdout-count N TEXT");
        return {};
      }
      cur->stdout_count.emplace_back(n, what);
    } else if (word == "stderr-contains") {
      cur->stderr_contains.push_back(rest);
    } else if (word == "stderr-lacks") {
      cur->stderr_lacks.push_back(rest);
    } else if (word == "banner") {
      cur->banner = true;
    } else if (word == "source-crlf") {
      cur->crlf = true;
    } else if (word == "source-append-hex") {
      if (!parse_hex(rest, cur->append_bytes)) {
        fail("bad hex bytes");
        return {};
      }
    } else if (word == "no-source") {
      cur->write_source = false;
    } else if (word == "source-name") {
      cur->source_name = rest;
    } else if (word == "env") {
      cur->env.push_back(rest);
    } else if (word == "create") {
      auto [name, content] = head_rest(rest);
      cur->create_files.emplace_back(name, content);
    } else if (word == "file" || word == "no-file") {
      cur->files.push_back({word == "file" ? "exists" : "absent", rest, "", 0});
    } else if (word == "file-size") {
      auto [name, size] = head_rest(rest);
      if (!parse_number(size, n)) {
        fail("bad size");
        return {};
      }
      cur->files.push_back({"size", name, "", n});
    } else if (word == "file-has" || word == "file-equals") {
      auto [name, what] = head_rest(rest);
      cur->files.push_back({word == "file-has" ? "has" : "equals", name, what, 0});
    } else if (word == "listing-has" || word == "listing-lacks" || word == "listing-equals") {
      auto [name, what] = head_rest(rest);
      cur->files.push_back({word, name, what, 0});
    } else if (word == "listing-run") {
      // Lines one after the other, separated by " | ".
      auto [name, what] = head_rest(rest);
      // "Ret | Stop" becomes "Ret\nStop\n": the first bar is found at 3, the next piece starts at
      // 6, and the last piece runs to the end of the text.
      std::string lines;
      for (std::size_t at = 0;;) {
        std::size_t bar = what.find(" | ", at);
        lines += what.substr(at, bar == std::string::npos ? std::string::npos : bar - at) + "\n";
        if (bar == std::string::npos) break;
        at = bar + 3;
      }
      cur->files.push_back({word, name, lines, 0});
    } else if (word == "value") {
      auto [name, value] = head_rest(rest);
      if (name.empty() || value.empty()) {
        fail("@value NAME VALUE");
        return {};
      }
      cur->values.emplace_back(name, value);
    } else if (word == "file-bytes") {
      auto [name, more] = head_rest(rest);
      auto [offset, hex] = head_rest(more);
      std::string bytes;
      // The test for empty bytes is needed because parse_hex accepts an empty text, and a check of
      // zero bytes would prove nothing.
      if (!parse_number(offset, n) || !parse_hex(hex, bytes) || bytes.empty()) {
        fail("@file-bytes NAME OFFSET HEX...");
        return {};
      }
      cur->files.push_back({"bytes", name, bytes, n});
    } else {
      fail("unknown directive @" + word);
      return {};
    }
  }
  if (cases.empty()) cases.push_back(common);
  // Done after the loop because the source includes lines that follow a case's own directives;
  // each case of the file gets the same text.
  for (auto& c : cases) c.source = source;
  return cases;
}

}  // namespace e2e
