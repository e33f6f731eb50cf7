/*
 * Moves the column in a compiler message from the preprocessed line to the line in the source
 * file. Preprocessed lines are collected first; map then parses a message, has columnsFor compare
 * the two forms of its line, and rewrites the number. Results are cached, so a line's expansion
 * must be added before the first message that names it.
 */
#include "message_columns.hpp"

#include "message_location.hpp"

namespace tarn::build {

void MessageColumns::addExpandedLine(const QString& path, int line, QByteArrayView bytes) {
  if (bytes.trimmed().isEmpty()) return;
  const Key key{path, line};
  // A differing second expansion stores a null array; no later non-blank line equals it, so the
  // entry stays null.
  const auto known = expanded_.constFind(key);
  if (known == expanded_.constEnd())
    expanded_.insert(key, bytes.toByteArray());
  else if (*known != bytes)
    expanded_.insert(key, QByteArray());
}

const ExpandedColumns* MessageColumns::columnsFor(const Key& at) {
  if (const auto made = columns_.find(at); made != columns_.end())
    return made->second ? &*made->second : nullptr;
  // This creates an empty entry up front, so the early returns below are remembered as "no
  // mapping".
  std::optional<ExpandedColumns>& columns = columns_[at];
  const auto found = expanded_.constFind(at);
  if (found == expanded_.constEnd() || found->isNull()) return nullptr;
  auto source = sources_.find(at.first);
  if (source == sources_.end()) source = sources_.emplace(at.first, ReadSourceText(at.first)).first;
  if (!source->second || at.second > source->second->lines.size()) return nullptr;
  // One byte is one character in the code page.
  const auto decode = [&](const QByteArray& bytes) {
    return source->second->keeps_utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
  };
  const QString held = decode(source->second->encode(source->second->lines[at.second - 1]));
  columns.emplace(held, decode(*found));
  return &*columns;
}

QString MessageColumns::map(const QString& message) {
  const std::optional<MessageLocation> loc = ParseMessageLocation(message);
  if (!loc || loc->column <= 0) return message;
  const ExpandedColumns* columns = columnsFor({loc->path, loc->line});
  if (!columns) return message;
  const int column = columns->sourceColumn(loc->column);
  const QString at = loc->path + u'(' + QString::number(loc->line) + u',';
  const QString written = at + QString::number(loc->column) + u')';
  // A location written differently, say with a blank after "(", does not match the rebuilt text
  // and is left alone.
  if (column == loc->column || !message.startsWith(written)) return message;
  return at + QString::number(column) + u')' + message.mid(written.size());
}

}  // namespace tarn::build
