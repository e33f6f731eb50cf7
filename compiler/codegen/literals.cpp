// Literal constants: turning the text of a literal token into a constant descriptor.

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "codegen.hpp"

#include "catalogue.hpp"
#include "decl_support.hpp"
#include "output_channels.hpp"

using decl::report_key_tok;
using decl::report_key_val;

namespace {
constexpr int LOC_UNKNOWN_KIND = 1120;
constexpr int LOC_SCAN_FLOAT = 1121;
constexpr int LOC_SCAN_HEX = 1122;

// Reads the whole of text as an unsigned number of the given base. False when the text
// holds no digits or characters other than digits (leading blanks and a sign are refused
// as well); the value saturates at UINT64_MAX.
bool read_unsigned(const std::string& text, int base, std::uint64_t& value) {
  value = 0;
  if (text.empty()) return false;
  bool overflow = false;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    if (digit >= base) return false;
    if (value > (UINT64_MAX - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base))
      overflow = true;
    else
      value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  if (overflow) value = UINT64_MAX;
  return true;
}

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}
}  // namespace

char codegen::escape_char(char c) {
  switch (c) {
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    default: return c;
  }
}

std::string codegen::decode_escapes(const std::string& text, std::string& bad) {
  std::string decoded;
  decoded.reserve(text.size());
  std::string::size_type i = 0;
  while (i < text.size()) {
    if (text[i] != '\\' || i + 1 == text.size()) {  // a backslash at the very end stays
      decoded.push_back(text[i++]);
      continue;
    }
    const std::string::size_type start = i++;
    const char c = text[i];
    unsigned value = 0;
    bool valid = true;
    if (c >= '0' && c <= '7') {
      for (int n = 0; n < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++n)
        value = value * 8 + static_cast<unsigned>(text[i++] - '0');
      valid = value <= 255;
    } else if (c == 'x' || c == 'X') {
      ++i;
      int digits = 0;
      for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i, ++digits)
        if (value <= 255) value = value * 16 + static_cast<unsigned>(hex_digit_value(text[i]));
      valid = digits > 0 && value <= 255;
    } else if (c == '8' || c == '9') {
      ++i;
      valid = false;
    } else {
      value = static_cast<unsigned char>(escape_char(c));
      ++i;
    }
    if (!valid) {
      if (bad.empty()) bad = text.substr(start, i - start);
      decoded.append(text, start, i - start);
      continue;
    }
    decoded.push_back(static_cast<char>(value));
  }
  return decoded;
}

void codegen::strip_suffixes(std::string& text, uint32_t& flags) {
  std::string::size_type cut = std::string::npos;
  for (std::string::size_type i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == 'U' || c == 'u')
      flags |= MOD_UNSIGNED;
    else if (c == 'L' || c == 'l')
      flags |= MOD_CONST;
    else
      continue;
    if (cut == std::string::npos) cut = i;
  }
  if (cut != std::string::npos) text.erase(cut);
}

valdesc codegen::getval(int kind, const char* text_in, antlr::RefToken tok) {
  std::string text = text_in ? text_in : "";
  valdesc v;
  v.type = static_cast<uint16_t>(kind);

  switch (kind) {
    case VAL_CHAR: {
      std::string::size_type pos = 0;
      if (pos < text.size() && text[pos] == '&') ++pos;
      if (pos < text.size() && (text[pos] == '\'' || text[pos] == '"')) ++pos;
      // Decoded together with its closing quote, one character is two bytes: an escaped
      // quote stays a character and a lone backslash leaves the closing quote alone.
      std::string bad;
      const std::string decoded = decode_escapes(text.substr(pos), bad);
      if (!bad.empty()) {
        report_key_tok(*this, REPORT_SEMANTIC, tok, "IDS_970", bad.c_str());
        v.val = 0;
      } else if (decoded.size() == 2) {
        v.val = static_cast<int8_t>(decoded[0]);
        v.type = VAL_LONG;
      } else {
        report_tok(REPORT_SEMANTIC, std::string(ids_text("IDS_133")).c_str(), tok);
        v.val = 0;
      }
      break;
    }
    case VAL_FLOAT: {
      errno = 0;
      char* end = nullptr;
      const float f = text.empty() ? 0.0f : std::strtof(text.c_str(), &end);
      v.set_fval(f);
      if (text.empty() || end == text.c_str())
        internal_error(std::string(ids_text("IDS_137")).c_str(), "codegen", LOC_SCAN_FLOAT);
      break;
    }
    case VAL_STR: {
      if (text.empty()) break;
      std::string bad;
      const std::string decoded = decode_escapes(text, bad);
      if (!bad.empty()) report_key_tok(*this, REPORT_SEMANTIC, tok, "IDS_970", bad.c_str());
      v.str = keep_text(decoded);
      v.str_len = v.str ? static_cast<int>(decoded.size()) : 0;
      break;
    }
    case VAL_HEX:
    case VAL_HEX2: {
      strip_suffixes(text, v.flags);
      std::uint64_t value = 0;
      const bool ok = text.size() > 2 && read_unsigned(text.substr(2), 16, value);
      if (!ok) internal_error(std::string(ids_text("IDS_137")).c_str(), "codegen", LOC_SCAN_HEX);
      v.val = static_cast<int32_t>(static_cast<uint32_t>(value));
      // Like a decimal number, one that needs more than 32 bits fits no type: it is reported
      // where it is used instead of silently keeping its low bits.
      v.type = value > UINT32_MAX ? VAL_OVERFLOW : VAL_DWORD;
      break;
    }
    case VAL_BIN: {
      strip_suffixes(text, v.flags);
      std::uint64_t value = 0;
      if (text.size() > 2) read_unsigned(text.substr(2), 2, value);
      v.val = static_cast<int32_t>(static_cast<uint32_t>(value));
      v.type = value > UINT32_MAX ? VAL_OVERFLOW : VAL_DWORD;
      break;
    }
    case VAL_DEC: {
      strip_suffixes(text, v.flags);
      v.flags |= MOD_DECIMAL;
      // Read in 64 bits: what needs all 32 bits is unsigned, what needs more fits no type.
      std::uint64_t value = 0;
      read_unsigned(text, 10, value);
      if (value > UINT32_MAX) {
        v.type = VAL_OVERFLOW;
        v.val = static_cast<int32_t>(static_cast<uint32_t>(value));
      } else if ((v.flags & MOD_UNSIGNED) || value > INT32_MAX || (value >= 128 && value <= 255) ||
                 (value >= 32768 && value <= 65535)) {
        v.type = VAL_DWORD;
        v.val = static_cast<int32_t>(static_cast<uint32_t>(value));
      } else {
        v.type = VAL_LONG;
        v.val = static_cast<int32_t>(value);
      }
      break;
    }
    default:
      internal_error(std::string(ids_text("IDS_136")).c_str(), "codegen", LOC_UNKNOWN_KIND);
      return v;
  }

  // A number that fits no type keeps its text: the messages about it name it as written.
  if (v.type == VAL_OVERFLOW && text_in) v.str = keep_text(text_in);

  if (trace & 1) {
    switch (v.type) {
      case VAL_LONG: log_print("constval int %d\n", v.val); break;
      case VAL_DWORD: log_print("constval dword %u\n", v.uval()); break;
      case VAL_FLOAT: log_print("constval float %f\n", static_cast<double>(v.fval())); break;
      case VAL_STR: log_print("constval string %s\n", v.str ? v.str : ""); break;
      case VAL_OVERFLOW: log_print("constval overflow %s\n", text.c_str()); break;
      default: break;
    }
  }
  return v;
}

std::string codegen::constant_text(const valdesc& v) {
  if (v.type == VAL_OVERFLOW) return v.str ? v.str : std::to_string(v.uval());
  if (v.type == VAL_DWORD) return std::to_string(v.uval());
  return std::to_string(v.val);
}

void codegen::report_overflow(const valdesc& v) {
  report_key_val(*this, REPORT_SEMANTIC, v, "IDS_315", constant_text(v).c_str());
}

valdesc codegen::getval_token(int kind, antlr::RefToken tok) {
  if (!tok) return getval(kind, "", tok);
  const std::string text = tok->getText();
  set_line(tok->getLine());
  valdesc v = getval(kind, text.c_str(), tok);
  v.line = tok->getLine();
  v.column = static_cast<uint16_t>(tok->getColumn());
  return v;
}

valdesc codegen::predefined_value(int which, antlr::RefToken tok) {
  valdesc v;
  v.type = VAL_STR;
  if (tok) {
    set_line(tok->getLine());
    v.line = tok->getLine();
    v.column = static_cast<uint16_t>(tok->getColumn());
  }
  std::string text;
  switch (which) {
    case 1: text = "\"" + std::to_string(v.line) + "\""; break;
    case 2: text = "\"" + basename + "\""; break;
    case 3:
      // Outside a function the name is empty, but it is still a quoted string like every
      // other string constant.
      text = "\"";
      if (act_funworksym && act_funworksym->name) text += act_funworksym->name;
      text += "\"";
      break;
    default: break;
  }
  v.str = keep_text(text.c_str());
  return v;
}
