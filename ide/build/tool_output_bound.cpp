#include "tool_output_bound.hpp"

namespace tarn::build {

ToolSink BoundedOutput(QByteArray* into, qsizetype limit) {
  return [into, limit](QByteArrayView piece) {
    if (piece.size() > limit - into->size()) {
      *into = QByteArray();  // its memory goes at once
      throw ToolOutputTooLarge{limit};
    }
    into->append(piece);
  };
}

}  // namespace tarn::build
