// Number texts of the record dialogs (see numbertext.h).
#include "dialogs/numbertext.h"

#include <QLocale>

#include <cmath>

namespace fenmap {

std::optional<double> parseNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        v = QLocale().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool isNumeric(const QString& text) {
    return parseNumber(text).has_value();
}

bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

double numberOr0(const QString& text) {
    return parseNumber(text).value_or(0.0);
}

} // namespace fenmap
