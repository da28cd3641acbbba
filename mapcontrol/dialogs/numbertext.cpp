// Number texts of the record dialogs (see numbertext.h).
#include "dialogs/numbertext.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace fenmap {

namespace {

std::optional<double> read(const QLocale& locale, const QString& t) {
    bool ok = false;
    const double v = locale.toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QLocale strictC() {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    return c;
}

} // namespace

TypedNumber readTypedNumber(const QString& text) {
    TypedNumber r;
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        r.kind = TypedNumber::Kind::Blank;
        return r;
    }
    const QLocale user;
    const std::optional<double> mine = read(user, t);
    // The C reading with its "," grouping accepted: "1,250" is 1250 there too.
    const std::optional<double> c = read(QLocale::c(), t);
    if (mine && c && *mine != *c) {
        r = {TypedNumber::Kind::Ambiguous, *mine, *c};
        return r;
    }
    if (mine) {
        r = {TypedNumber::Kind::Number, *mine, 0.0};
        return r;
    }
    if (c) {
        // The planner's locale refused the text. A "." before a group of exactly three
        // digits may still be a thousands separator to a planner whose locale groups with
        // something else ("1.250" on a French desktop): refuse rather than guess.
        static const QRegularExpression group(QStringLiteral("\\d\\.\\d{3}(?!\\d)"));
        const bool userGroupsWithPoint = user.groupSeparator() == QStringLiteral(".");
        if (user.decimalPoint() != QStringLiteral(".") && !userGroupsWithPoint &&
            group.match(t).hasMatch()) {
            r = {TypedNumber::Kind::Ambiguous, *c * 1000.0, *c};
            return r;
        }
        r = {TypedNumber::Kind::Number, *c, 0.0};
        return r;
    }
    return r;
}

std::optional<double> parseNumber(const QString& text) {
    const TypedNumber r = readTypedNumber(text);
    if (r.kind != TypedNumber::Kind::Number)
        return std::nullopt;
    return r.value;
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

std::optional<double> parseProgramNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return read(strictC(), t);
}

QString ambiguousNumberMessage(const QString& text, const TypedNumber& reading) {
    const QLocale user;
    // Both readings written so that each can only mean itself: the planner's decimal sign,
    // no thousands separators.
    QLocale plain = user;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString big = plain.toString(std::max(reading.value, reading.other), 'g', 15);
    const QString small = plain.toString(std::min(reading.value, reading.other), 'g', 15);
    return QStringLiteral("\"%1\" could mean %2 or %3. Type it without a thousands "
                          "separator, as %2 or as %3.")
        .arg(text.trimmed(), big, small);
}

} // namespace fenmap
