/*
 * Keeps the messages as rows of key, German and English text and hands them out as one shared
 * table.
 */
#include "search_texts.hpp"

namespace tarn::search {

namespace {

const LangEntry kSearchTexts[] = {
    {"IDS_1", "Suchtext '%1' nicht gefunden", "Search string '%1' not found"},
    {"IDS_2", "Dieses Vorkommen von '%1' ersetzen?", "Replace this occurrence of '%1'?"},
    {"IDS_3", "Ungültiger regulärer Ausdruck: %1 (an Position %2)",
     "Invalid regular expression: %1 (at position %2)"},
    {"IDS_4", "Datei %1 kann nicht gelesen werden: %2\\nDie Suche wurde abgebrochen.",
     "File %1 cannot be read: %2\\nThe search was stopped."},
    {"IDS_5", "%1 Ersetzungen", "%1 replacements"},
};

}  // namespace

const LangTable& SearchTexts() {
  // Built on the first call, once even when threads race; later calls get the same table.
  static const LangTable table{kSearchTexts};
  return table;
}

}  // namespace tarn::search
