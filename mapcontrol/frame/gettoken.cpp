// Text helpers of the control's public interface: trimming blanks and taking the first token.
#include "frame/gettoken.h"

namespace fenmap {

namespace {
// Blanks in the sense of the classic Trim: spaces only, not tabs or line ends.
QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}
} // namespace

QString GetFirstToken(QString& strIn, const QString& delim) {
    strIn = trimBlanks(strIn);
    if (delim.isEmpty())
        return strIn;
    const qsizetype at = strIn.indexOf(delim, 0, Qt::CaseSensitive);
    if (at < 0)
        return strIn;
    return trimBlanks(strIn.left(at));
}

} // namespace fenmap
