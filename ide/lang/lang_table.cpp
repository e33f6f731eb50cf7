/*
 * Looks up message texts through a hash index whose keys and values point into the caller's entry
 * array, so that array must outlive the table. Table lookups and LangPick both end in pickText,
 * which chooses the language and decodes escapes.
 */
#include "lang_table.hpp"

#include "active_language.hpp"

LangTable::LangTable(std::span<const LangEntry> entries) : entries_(entries) {
  index_.reserve(entries.size());
  // The first entry of a key wins, as a lookup in table order would find it.
  for (const LangEntry& e : entries_) index_.emplace(std::string_view(e.key), &e);
}

namespace {

QString pickText(const char* german, const char* english, int language) {
  const char* text = german;
  if (language != kLangGerman && english != nullptr && *english != '\0') text = english;
  // With no usable English text and a null German one, the result is an empty text.
  return DecodeLangEscapes(QString::fromUtf8(text != nullptr ? text : ""));
}

}  // namespace

QString DecodeLangEscapes(const QString& text) {
  if (!text.contains(QLatin1String("\\n"))) return text;
  QString out = text;
  out.replace(QLatin1String("\\n"), QLatin1String("\n"));
  return out;
}

QString LangTable::GetLangText(std::string_view key) const {
  return GetLangText(key, LangDispatcher::instance().activeLanguage());
}

QString LangTable::GetLangText(std::string_view key, int language) const {
  auto it = index_.find(key);
  if (it == index_.end()) return QString();
  return pickText(it->second->german, it->second->english, language);
}

QByteArray LangTable::GetLangTextAnsi(std::string_view key) const {
  return GetLangText(key).toUtf8();
}

bool LangTable::contains(std::string_view key) const {
  // Tells an unknown key from a known one with empty texts; GetLangText gives an empty string for
  // both.
  return index_.count(key) != 0;
}

QString LangPick(const char* german, const char* english) {
  return pickText(german, english, LangDispatcher::instance().activeLanguage());
}
