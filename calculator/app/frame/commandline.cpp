// Rebuilding, scanning and reading the calculator's command line and its start text.
#include "app/frame/commandline.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kestrin {

namespace {

// Only space and tab separate tokens here; other white space belongs to a token.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// The leading decimal number of text from position `pos`, read as the C
// library's atof reads it (leading white space skipped, 0 when there is no
// number) but limited to plain decimals: no "inf", "nan" or hexadecimal forms,
// which would otherwise carry a non-finite or surprising coordinate into the
// projection.
double leadingNumber(const QString& text, qsizetype pos) {
    // Leading white space is space or any of tab through carriage return, as atof skips it.
    const qsizetype n = text.size();
    while (pos < n && (text[pos] == u' ' || (text[pos] >= u'\t' && text[pos] <= u'\r')))
        ++pos;
    std::string digits;
    bool negative = false;
    if (pos < n && (text[pos] == u'-' || text[pos] == u'+')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    auto takeDigits = [&] {
        qsizetype count = 0;
        while (pos < n && text[pos] >= u'0' && text[pos] <= u'9') {
            digits += char(text[pos].unicode());
            ++pos;
            ++count;
        }
        return count;
    };
    // The digits before and after the point are counted together; "." alone or "-" alone have none
    // and read as 0.
    qsizetype mantissa = takeDigits();
    if (pos < n && text[pos] == u'.') {
        digits += '.';
        ++pos;
        mantissa += takeDigits();
    }
    if (mantissa == 0)
        return 0.0;
    // An exponent is taken only when a digit follows the "e" and its optional sign; "2e" and "2e+"
    // read as 2 and leave the "e" unread. For "-90.5e1x" the digits become "90.5e1" and the result
    // is -905.
    if (pos + 1 < n && (text[pos] == u'e' || text[pos] == u'E')) {
        qsizetype look = pos + 1;
        std::string exponent = "e";
        if (text[look] == u'-' || text[look] == u'+')
            exponent += char(text[look++].unicode());
        if (look < n && text[look] >= u'0' && text[look] <= u'9') {
            pos = look;
            digits += exponent;
            takeDigits();
        }
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range)
        value = HUGE_VAL; // rejected by the caller's range check
    return negative ? -value : value;
}

} // namespace

// For the arguments -u and an empty one the line is `-u ""`.
QString joinArguments(const QStringList& arguments) {
    QString line;
    for (const QString& argument : arguments) {
        if (!line.isEmpty())
            line += u' ';
        const bool quote =
            argument.isEmpty() || argument.contains(u' ') || argument.contains(u'\t');
        if (quote)
            line += u'"' + argument + u'"';
        else
            line += argument;
    }
    return line;
}

// Scanning goes on after the start text is found, so a later unregister switch still clears it.
CommandLineScan scanCommandLine(const QString& commandLine) {
    CommandLineScan scan;
    static const QString unregisterName = QStringLiteral("unregister");
    const qsizetype n = commandLine.size();
    qsizetype pos = 0;
    while (pos < n) {
        const QChar c = commandLine[pos];
        if (isBlank(c)) {
            ++pos;
        } else if (c == u'-' || c == u'/') {
            const qsizetype begin = ++pos;
            // A switch name stops at "/", so "/a/u" is the switch "a" followed by the switch "u".
            while (pos < n && !isBlank(commandLine[pos]) && commandLine[pos] != u'=' &&
                   commandLine[pos] != u'/')
                ++pos;
            const qsizetype length = pos - begin;
            // Any non-empty prefix matches, case ignored: "-u", "/Unreg" and "-unregister" all
            // unregister, while "-unregisters" is longer than the name and does not.
            if (length > 0 && length <= unregisterName.size() &&
                QStringView(commandLine)
                        .mid(begin, length)
                        .compare(QStringView(unregisterName).left(length), Qt::CaseInsensitive) ==
                    0) {
                scan.unregister = true;
                scan.startText.reset();
                return scan;
            }
        } else if (c == u'=') {
            ++pos;
            while (pos < n && !isBlank(commandLine[pos]))
                ++pos;
        } else {
            // Only the first plain word starts the start text; later words are skipped as single
            // tokens.
            if (!scan.startText) {
                QString text = commandLine.mid(pos);
                // A lone quote becomes an empty start text.
                if (text.startsWith(u'"'))
                    text = text.size() >= 2 ? text.mid(1, text.size() - 2) : QString();
                scan.startText = text;
            }
            while (pos < n && !isBlank(commandLine[pos]))
                ++pos;
        }
    }
    return scan;
}

StartTextPosition parseStartText(const QString& startText) {
    StartTextPosition result;
    const qsizetype n = startText.size();
    qsizetype pos = 0;
    while (pos < n && startText[pos] == u' ')
        ++pos;
    // A leading sign alone is enough to take the numeric path.
    const bool numeric = pos < n && ((startText[pos] >= u'0' && startText[pos] <= u'9') ||
                                     startText[pos] == u'-' || startText[pos] == u'+');
    if (!numeric) {
        result.caption = startText.mid(pos);
        return result;
    }
    const double longitude = leadingNumber(startText, pos);
    // The latitude is read from the first space after the longitude's start; leadingNumber skips
    // the spaces itself.
    qsizetype next = startText.indexOf(u' ', pos);
    if (next < 0)
        next = n; // no latitude follows: it reads as 0
    const double latitude = leadingNumber(startText, next);
    // Moves past the spaces and then the latitude token, so `next` stops on the space that starts
    // the caption. For "-90 45 Base camp" this gives the longitude -90, the latitude 45 and the
    // caption " Base camp".
    while (next < n && startText[next] == u' ')
        ++next;
    while (next < n && startText[next] != u' ')
        ++next;
    if (next < n)
        result.caption = startText.mid(next);

    // 0.017453292519943295 = pi / 180, the factor used wherever the
    // calculator turns degrees into radians.
    if (std::fabs(longitude) <= 180.0 && std::fabs(latitude) <= 90.0) {
        result.hasCoordinates = true;
        result.longitudeRad = longitude * 0.017453292519943295;
        result.latitudeRad = latitude * 0.017453292519943295;
    }
    return result;
}

} // namespace kestrin
