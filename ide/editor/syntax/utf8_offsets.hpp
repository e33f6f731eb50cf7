#pragma once
// Between the editor control's positions (UTF-8 bytes) and text offsets (UTF-16 units).

#include <QStringView>

#include <vector>

namespace tarn::syntax {

// UTF-8 bytes of a UTF-16 text.
int utf8Bytes(QStringView text);
// UTF-16 units of `count` UTF-8 bytes.
int utf16Length(const char* bytes, long count);
// The byte positions of ascending offsets into `text`, in one pass.
std::vector<long> bytePositions(QStringView text, const std::vector<int>& ascending_offsets);

}  // namespace tarn::syntax
