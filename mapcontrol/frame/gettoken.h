// Text helpers of the control's public interface.
#pragma once

#include <QString>

namespace fenmap {

// Removes leading and trailing blanks from `strIn` and writes the trimmed text back; then
// answers the text before the first occurrence of `delim` (exact and case-sensitive), trimmed,
// or the whole trimmed text when `delim` does not occur. An empty delimiter never occurs.
// "  roads.shp " with "." answers "roads" and leaves "roads.shp" in strIn.
QString GetFirstToken(QString& strIn, const QString& delim);

} // namespace fenmap
