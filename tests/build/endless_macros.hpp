// A TarnC source whose macros expand to 2^40 words: gpp works on it far longer than any test
// waits, so a build of it runs until it is stopped or killed, or until the preprocessor's output
// passes the build's bound (which takes it many seconds).
#pragma once

#include <QByteArray>

namespace tarn::build {

inline QByteArray EndlessMacros() {
  QByteArray text = "#define A0 x\n";
  for (int i = 1; i <= 40; ++i)
    text += "#define A" + QByteArray::number(i) + " A" + QByteArray::number(i - 1) + " A" +
            QByteArray::number(i - 1) + "\n";
  return text + "A40\nvoid main(void) {\n}\n";
}

}  // namespace tarn::build
