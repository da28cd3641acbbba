// MGRS references and the Go to reader (see positiontext.h).
#include "frame/positiontext.h"

#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/UTMUPS.hpp>

#include <QRegularExpression>

#include <cmath>
#include <exception>
#include <optional>

namespace fenmap {

const QString kGoToForms =
    QStringLiteral("The position could not be read. Give it in one of these forms:\n"
                   "  latitude and longitude in degrees: 47.6062 -122.3321 or 47.6062N 122.3321W\n"
                   "  degrees and minutes: N 47 36.372 W 122 19.926\n"
                   "  degrees, minutes and seconds: 47 36 22.3 N, 122 19 55.6 W\n"
                   "  UTM, zone with hemisphere or latitude band, easting and northing in metres: "
                   "10N 597168 5020358\n"
                   "  MGRS: 10T ER 97168 20358");

namespace {

// Precision of the status bar's reference: 5 digits each, 1 m.
constexpr int kMgrsDigits = 5;

QString latLongDescription(double latDeg, double lonDeg) {
    return QStringLiteral("%1° %2 %3° %4")
        .arg(std::fabs(latDeg), 0, 'f', 5)
        .arg(latDeg >= 0 ? QLatin1Char('N') : QLatin1Char('S'))
        .arg(std::fabs(lonDeg), 0, 'f', 5)
        .arg(lonDeg >= 0 ? QLatin1Char('E') : QLatin1Char('W'));
}

PositionParse unreadable(const QString& why) {
    PositionParse p;
    p.error = why.isEmpty() ? kGoToForms : why + QStringLiteral("\n\n") + kGoToForms;
    return p;
}

// ---- MGRS

std::optional<PositionParse> readMgrs(const QString& upper) {
    QString compact = upper;
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    // A grid zone (UTM zone and band, or a UPS letter), a 100 km square, then an even number of
    // digits. GeographicLib reads a bare grid zone too, which names no place to go to.
    static const QRegularExpression form(
        QStringLiteral("^(?:\\d{1,2}[C-HJ-NP-X]|[ABYZ])[A-HJ-NP-Z]{2}(?:\\d{2}){0,11}$"));
    if (!form.match(compact).hasMatch())
        return std::nullopt;
    PositionParse p;
    p.form = PositionParse::Form::Mgrs;
    try {
        int zone = 0, prec = 0;
        bool northp = false;
        double x = 0, y = 0, lat = 0, lon = 0;
        GeographicLib::MGRS::Reverse(compact.toStdString(), zone, northp, x, y, prec, true);
        if (prec < 0)
            return unreadable(QStringLiteral("\"%1\" names no 100 km square.").arg(compact));
        GeographicLib::UTMUPS::Reverse(zone, northp, x, y, lat, lon);
        if (!(std::isfinite(lat) && std::isfinite(lon)))
            return unreadable({});
        p.readings.push_back({lat, lon, latLongDescription(lat, lon)});
    } catch (const std::exception& e) {
        PositionParse bad = unreadable(QStringLiteral("The MGRS reference %1 is not valid: %2")
                                           .arg(compact, QString::fromUtf8(e.what())));
        bad.form = PositionParse::Form::Mgrs;
        return bad;
    }
    return p;
}

// ---- UTM

// The lowest latitude of a band letter (C = 80° S ... X = 72° N, 12° tall); NaN for others.
double bandSouthDeg(QChar band) {
    static const QString bands = QStringLiteral("CDEFGHJKLMNPQRSTUVWX");
    const int i = bands.indexOf(band);
    return i < 0 ? NAN : -80.0 + 8.0 * i;
}

std::optional<PositionReading> utmReading(int zone, bool northp, double e, double n,
                                          double bandSouth, const QString& how) {
    double lat = 0, lon = 0;
    try {
        GeographicLib::UTMUPS::Reverse(zone, northp, e, n, lat, lon);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!(std::isfinite(lat) && std::isfinite(lon)))
        return std::nullopt;
    // Agreement with the letter: the hemisphere's side of the equator, or the band's 8° (12°
    // for X) with a metre of slack for a position written on the band's edge.
    constexpr double slackDeg = 1e-5;
    if (std::isnan(bandSouth)) {
        if (northp ? lat < -slackDeg : lat > slackDeg)
            return std::nullopt;
    } else {
        const double top = bandSouth + (bandSouth >= 72 ? 12.0 : 8.0);
        if (!(lat >= bandSouth - slackDeg && lat <= top + slackDeg))
            return std::nullopt;
    }
    return PositionReading{
        lat, lon,
        QStringLiteral("zone %1, %2: %3").arg(zone).arg(how, latLongDescription(lat, lon))};
}

std::optional<PositionParse> readUtm(const QString& upper) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,2})\\s*([A-Z])[\\s,;]+(\\d+(?:\\.\\d*)?)\\s*M?\\s*E?[\\s,;]+"
                       "(\\d+(?:\\.\\d*)?)\\s*M?\\s*N?$"));
    const QRegularExpressionMatch m = form.match(upper);
    if (!m.hasMatch())
        return std::nullopt;
    PositionParse p;
    p.form = PositionParse::Form::Utm;
    const int zone = m.captured(1).toInt();
    const QChar letter = m.captured(2).at(0);
    const double e = m.captured(3).toDouble();
    const double n = m.captured(4).toDouble();
    if (zone < 1 || zone > 60)
        return unreadable(QStringLiteral("The UTM zone %1 is not between 1 and 60.").arg(zone));
    const double band = bandSouthDeg(letter);
    if (letter == QLatin1Char('N')) {
        // Hemisphere N and band N give the same point; the hemisphere reading is the wider.
        if (auto r = utmReading(zone, true, e, n, NAN, QStringLiteral("northern hemisphere")))
            p.readings.push_back(*r);
    } else if (letter == QLatin1Char('S')) {
        if (auto r = utmReading(zone, false, e, n, NAN, QStringLiteral("southern hemisphere")))
            p.readings.push_back(*r);
        if (auto r = utmReading(zone, true, e, n, band, QStringLiteral("latitude band S")))
            p.readings.push_back(*r);
    } else if (!std::isnan(band)) {
        if (auto r = utmReading(zone, band >= 0, e, n, band,
                                QStringLiteral("latitude band %1").arg(letter)))
            p.readings.push_back(*r);
    } else {
        return unreadable(
            QStringLiteral("%1 is neither a hemisphere (N, S) nor a latitude band (C to X "
                           "without I and O).")
                .arg(letter));
    }
    if (p.readings.empty()) {
        PositionParse bad =
            unreadable(QStringLiteral("Easting %1 and northing %2 do not lie in zone %3%4.")
                           .arg(m.captured(3), m.captured(4))
                           .arg(zone)
                           .arg(letter));
        bad.form = PositionParse::Form::Utm;
        return bad;
    }
    return p;
}

// ---- Latitude and longitude

struct Token {
    enum Kind { Number, Hemisphere, Split } kind = Number;
    double value = 0;      // Number: the magnitude
    bool negative = false; // Number: a leading '-'
    bool signed_ = false;  // Number: a leading '+' or '-'
    bool fraction = false; // Number: has a decimal point
    int unit = 0;          // Number: 0 none, 1 degrees, 2 minutes, 3 seconds
    QChar letter;          // Hemisphere: N, S, E or W
};

bool tokenize(const QString& upper, std::vector<Token>& out) {
    const int n = upper.size();
    int i = 0;
    while (i < n) {
        const QChar c = upper.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('/')) {
            Token t;
            t.kind = Token::Split;
            out.push_back(t);
            ++i;
        } else if (c == QLatin1Char('N') || c == QLatin1Char('S') || c == QLatin1Char('E') ||
                   c == QLatin1Char('W')) {
            Token t;
            t.kind = Token::Hemisphere;
            t.letter = c;
            out.push_back(t);
            ++i;
        } else if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('+') ||
                   c == QLatin1Char('-') || c == QChar(0x2212)) {
            Token t;
            int j = i;
            if (!c.isDigit() && c != QLatin1Char('.')) {
                t.signed_ = true;
                t.negative = c != QLatin1Char('+');
                ++j;
            }
            const int start = j;
            while (j < n && upper.at(j).isDigit())
                ++j;
            if (j < n && upper.at(j) == QLatin1Char('.')) {
                t.fraction = true;
                ++j;
                while (j < n && upper.at(j).isDigit())
                    ++j;
            }
            // At most a few digits before the point: no coordinate needs more, and a long run
            // of digits is a UTM or MGRS text written wrongly.
            const QString digits = upper.mid(start, j - start);
            if (digits.isEmpty() || digits == QLatin1String(".") ||
                digits.indexOf(QLatin1Char('.')) > 3 || (!t.fraction && digits.size() > 3) ||
                digits.size() > 20)
                return false;
            bool ok = false;
            t.value = digits.toDouble(&ok);
            if (!ok)
                return false;
            // A unit mark right after the number.
            if (j < n) {
                const QChar u = upper.at(j);
                if (u == QChar(0x00B0) || u == QChar(0x00BA) || u == QLatin1Char('D')) {
                    t.unit = 1;
                    ++j;
                } else if (u == QLatin1Char('\'') || u == QChar(0x2032) || u == QChar(0x2019)) {
                    t.unit = 2;
                    ++j;
                    if (j < n && (upper.at(j) == QLatin1Char('\'') ||
                                  upper.at(j) == QChar(0x2032) || upper.at(j) == QChar(0x2019))) {
                        t.unit = 3; // two primes for seconds
                        ++j;
                    }
                } else if (u == QLatin1Char('"') || u == QChar(0x2033) || u == QChar(0x201D)) {
                    t.unit = 3;
                    ++j;
                }
            }
            out.push_back(t);
            i = j;
        } else {
            return false;
        }
    }
    return true;
}

struct Group {
    std::vector<Token> numbers;
    QChar letter; // null when none
};

// One coordinate from its numbers: degrees, minutes, seconds; only the last may have a
// fraction; minutes and seconds below 60; a sign only before the degrees and never with a
// hemisphere letter. NaN when not valid.
double groupValue(const Group& g) {
    const std::size_t count = g.numbers.size();
    if (count < 1 || count > 3)
        return NAN;
    double value = 0;
    double scale = 1;
    for (std::size_t k = 0; k < count; ++k) {
        const Token& t = g.numbers[k];
        if (k > 0 && t.signed_)
            return NAN;
        if (t.fraction && k + 1 != count)
            return NAN;
        if (t.unit != 0 && t.unit != static_cast<int>(k) + 1)
            return NAN;
        if (k > 0 && !(t.value < 60))
            return NAN;
        value += t.value / scale;
        scale *= 60;
    }
    const Token& first = g.numbers.front();
    if (first.signed_ && !g.letter.isNull())
        return NAN;
    const bool negative =
        first.negative || g.letter == QLatin1Char('S') || g.letter == QLatin1Char('W');
    return negative ? -value : value;
}

std::optional<PositionParse> readLatLong(const QString& upper) {
    std::vector<Token> tokens;
    if (!tokenize(upper, tokens))
        return std::nullopt;
    bool anyLetter = false, anySplit = false, anyUnit = false;
    int numbers = 0;
    for (const Token& t : tokens) {
        anyLetter |= t.kind == Token::Hemisphere;
        anySplit |= t.kind == Token::Split;
        if (t.kind == Token::Number) {
            ++numbers;
            anyUnit |= t.unit != 0;
        }
    }
    if (numbers < 2)
        return std::nullopt;
    const bool prefix = !tokens.empty() && tokens.front().kind == Token::Hemisphere;
    std::vector<Group> groups(1);
    auto close = [&groups] {
        if (!groups.back().numbers.empty() || !groups.back().letter.isNull())
            groups.emplace_back();
    };
    for (const Token& t : tokens) {
        switch (t.kind) {
        case Token::Split:
            // After a coordinate closed by its letter the separator adds nothing; before any
            // number it has nothing to separate.
            if (groups.back().numbers.empty()) {
                if (groups.size() == 1 || !groups.back().letter.isNull())
                    return std::nullopt;
                break;
            }
            close();
            break;
        case Token::Hemisphere:
            if (prefix) {
                close();
                groups.back().letter = t.letter;
            } else {
                if (groups.back().numbers.empty() || !groups.back().letter.isNull())
                    return std::nullopt;
                groups.back().letter = t.letter;
                close();
            }
            break;
        case Token::Number:
            // A degrees mark starts the next coordinate.
            if (t.unit == 1 && !groups.back().numbers.empty() && !prefix)
                close();
            groups.back().numbers.push_back(t);
            break;
        }
    }
    if (groups.back().numbers.empty() && groups.back().letter.isNull())
        groups.pop_back();
    // Bare numbers without letters, separators or marks: split in half.
    if (!anyLetter && !anySplit && !anyUnit && groups.size() == 1) {
        if (numbers % 2 != 0)
            return std::nullopt;
        Group second;
        second.numbers.assign(groups[0].numbers.begin() + numbers / 2, groups[0].numbers.end());
        groups[0].numbers.resize(static_cast<std::size_t>(numbers / 2));
        groups.push_back(second);
    }
    if (groups.size() != 2)
        return std::nullopt;
    PositionParse p;
    p.form = PositionParse::Form::LatLong;
    const double a = groupValue(groups[0]);
    const double b = groupValue(groups[1]);
    if (std::isnan(a) || std::isnan(b))
        return std::nullopt;
    auto isLat = [](QChar c) { return c == QLatin1Char('N') || c == QLatin1Char('S'); };
    double lat = a, lon = b;
    const QChar la = groups[0].letter, lb = groups[1].letter;
    if (la.isNull() != lb.isNull())
        return std::nullopt; // letters on one coordinate only
    if (!la.isNull()) {
        if (isLat(la) == isLat(lb))
            return unreadable(QStringLiteral("Give one latitude (N or S) and one longitude (E or "
                                             "W)."));
        if (!isLat(la))
            std::swap(lat, lon);
    }
    if (!(lat >= -90 && lat <= 90))
        return unreadable(QStringLiteral("A latitude lies between 90° S and 90° N."));
    if (!(lon >= -180 && lon <= 180))
        return unreadable(QStringLiteral("A longitude lies between 180° W and 180° E."));
    p.readings.push_back({lat, lon, latLongDescription(lat, lon)});
    return p;
}

} // namespace

QString mgrsText(double lonDeg, double latDeg) {
    if (!(latDeg >= -90 && latDeg <= 90) || !std::isfinite(lonDeg))
        return {};
    std::string mgrs;
    try {
        int zone = 0;
        bool northp = false;
        double x = 0, y = 0;
        GeographicLib::UTMUPS::Forward(latDeg, lonDeg, zone, northp, x, y);
        // The latitude is passed on so that a position just below a band's edge, whose
        // northing rounds onto the edge, keeps its band.
        GeographicLib::MGRS::Forward(zone, northp, x, y, latDeg, kMgrsDigits, mgrs);
    } catch (const std::exception&) {
        return {};
    }
    const QString s = QString::fromStdString(mgrs);
    // Grid zone (digits and a band letter, or one UPS letter), square, easting, northing.
    int zoneEnd = 0;
    while (zoneEnd < s.size() && s.at(zoneEnd).isDigit())
        ++zoneEnd;
    QString zonePart = s.left(zoneEnd + 1);
    if (zoneEnd == 2 && zonePart.startsWith(QLatin1Char('0')))
        zonePart.remove(0, 1);
    const QString square = s.mid(zoneEnd + 1, 2);
    const QString digits = s.mid(zoneEnd + 3);
    if (square.size() != 2 || digits.size() != 2 * kMgrsDigits)
        return {};
    return zonePart + QLatin1Char(' ') + square + QLatin1Char(' ') + digits.left(kMgrsDigits) +
           QLatin1Char(' ') + digits.mid(kMgrsDigits);
}

PositionParse parsePosition(const QString& text) {
    const QString upper = text.trimmed().toUpper();
    if (upper.isEmpty() || upper.size() > 200)
        return unreadable({});
    if (auto p = readMgrs(upper))
        return *p;
    if (auto p = readUtm(upper))
        return *p;
    if (auto p = readLatLong(upper))
        return *p;
    return unreadable({});
}

} // namespace fenmap
