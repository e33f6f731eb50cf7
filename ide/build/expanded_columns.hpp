// A macro that the preprocessor expands moves the text after it on its line: the compiler counts
// its columns in the expanded line, the editor in the line as the file holds it.
#pragma once

#include <QStringView>

namespace tarn::build {

// The compiler's column (from 1, tabs as the compiler counts them) in the expanded line, put on
// the source line. The two lines agree before the first and after the last character in which
// they differ (a blank of the expanded line also stands for a comment blanked out there); a
// column inside the expanded text names where the text that was expanded starts.
int SourceColumn(QStringView source, QStringView expanded, int column);

}  // namespace tarn::build
