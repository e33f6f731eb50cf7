/*
 * Renders output files as text and matches lines of that text. output_listing reads a file and
 * picks the decoder by its extension: images go to the disassembler, symbol files to
 * symbol_file_listing, and other files have their line ends unified. The match functions work on
 * the finished text: listing_has_line and listing_has_run cut it into lines and leave the
 * comparison of each to listing_line_matches, which ignores spacing and an optional leading
 * address.
 */
#include "e2e_listing.hpp"

#include "linked_disassembler.hpp"
#include "symbol_file.hpp"
#include "types.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace e2e {

namespace {

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// width is a minimum, filled with zeros: hex(0x1A, 6) gives "00001A", while a longer value is not
// cut.
std::string hex(unsigned value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", width, value);
  return buf;
}

std::string flags_text(uint32_t flags) {
  static const std::pair<uint32_t, const char*> names[] = {
      {MOD_UNSIGNED, "unsigned"}, {MOD_STATIC, "static"},    {MOD_ARRAY, "array"},
      {MOD_PTR, "ptr"},           {MOD_GLOBALVAR, "global"}, {MOD_LOCALVAR, "local"},
      {MOD_PARAM, "param"},       {MOD_FLASH, "flash"}};
  std::string out;
  for (const auto& [bit, name] : names)
    if (flags & bit) {
      out += out.empty() ? "" : ",";
      out += name;
      // Each named bit is cleared once written, so what is left over has no name here. It is added
      // below in hex, which keeps an unknown flag visible in the listing.
      flags &= ~bit;
    }
  if (flags) out += (out.empty() ? "0x" : ",0x") + hex(flags, 1);
  return out.empty() ? "-" : out;
}

// CR LF and lone CR become LF.
std::string unify_line_ends(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // Skips the LF of a CR LF pair so that it counts as one line end: "a\r\nb\rc" becomes
      // "a\nb\nc".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// listing is set at the very end, so a file that cannot be decoded leaves the caller's text as it
// was, with the reason in error.
bool symbol_file_listing(const std::string& bytes, std::string& listing, std::string& error) {
  symbol_file sf;
  if (!read_symbol_file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), sf, &error))
    return false;
  std::ostringstream out;
  for (std::size_t i = 0; i < sf.files.size(); ++i)
    out << "file " << i << " " << sf.files[i] << "\n";
  // The count is written even when it is 0, which tells an empty line table from an absent one.
  if (sf.has_lines) out << "lines " << sf.lines.size() << "\n";
  for (const auto& l : sf.lines)
    out << "line " << int(l.file_index) << ":" << l.line << " " << hex(l.address, 6) << "\n";
  for (const auto& s : sf.scopes) {
    out << "scope " << s.name << " file " << int(s.file_index) << " lines " << s.first_line << "-"
        << s.last_line << "\n";
    for (const auto& v : s.vars) {
      const char* type = type_name(v.type);
      // A type with an empty name is shown by its number. The temporary string behind c_str()
      // lives until the end of the statement, long enough to be written.
      out << "  var " << v.name << " " << (*type ? type : std::to_string(v.type).c_str());
      for (uint16_t d : v.dims) out << "[" << d << "]";
      out << " " << flags_text(v.flags) << " @" << v.address << "\n";
    }
  }
  listing = out.str();
  return true;
}

bool output_listing(const std::string& path, std::string& listing, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (ends_with(path, ".bc")) {
    linked_image_view v =
        decode_linked_image(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // The listing is filled before v.ok is tested, so that a caller can show it next to the error
    // for a damaged image.
    listing =
        disassemble_linked_image(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!v.ok) {
      error = "damaged image: " + v.error;
      return false;
    }
    return true;
  }
  if (ends_with(path, ".tcsym")) return symbol_file_listing(bytes, listing, error);
  listing = unify_line_ends(bytes);
  return true;
}

namespace {

// The words of a line joined by single blanks; without_address drops a leading code address.
std::string collapsed(const std::string& line, bool without_address) {
  std::string out;
  std::istringstream words(line);
  std::string word;
  bool first = true;
  while (words >> word) {
    // An address is a first word of exactly six digits or capitals A to F. Any such word counts,
    // so a text line starting with "FACADE" also matches without it.
    if (first && without_address && word.size() == 6 &&
        word.find_first_not_of("0123456789ABCDEF") == std::string::npos) {
      first = false;
      continue;
    }
    first = false;
    out += out.empty() ? "" : " ";
    out += word;
  }
  return out;
}

}  // namespace

bool listing_line_matches(const std::string& line, const std::string& want) {
  // The address in want is kept. "001052 Call ->1055" therefore fails against a line at 001051:
  // the full forms differ, and the line without its address has no 001052.
  const std::string w = collapsed(want, false);
  return collapsed(line, false) == w || collapsed(line, true) == w;
}

std::vector<std::string> listing_lines(const std::string& listing) {
  std::vector<std::string> lines;
  std::istringstream in(listing);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

bool listing_has_line(const std::string& listing, const std::string& want) {
  for (const auto& line : listing_lines(listing))
    if (listing_line_matches(line, want)) return true;
  return false;
}

bool listing_has_run(const std::string& listing, const std::vector<std::string>& run) {
  // An empty run is found in any listing, even an empty one.
  if (run.empty()) return true;
  const std::vector<std::string> lines = listing_lines(listing);
  // Adding on the left avoids the unsigned wrap that lines.size() - run.size() would give for a
  // run longer than the listing. After a mismatch the search restarts one line further on, so
  // overlapping beginnings are not missed.
  for (std::size_t start = 0; start + run.size() <= lines.size(); ++start) {
    std::size_t i = 0;
    while (i < run.size() && listing_line_matches(lines[start + i], run[i])) ++i;
    if (i == run.size()) return true;
  }
  return false;
}

}  // namespace e2e
