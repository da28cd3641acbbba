// Command line and start text of the Kestrin calculator.
//
// The calculator takes one command line: switches that begin with "-" or "/",
// and a start text that gives a start position and a window caption, e.g.
//     kestrin "-90 45 Base camp"
// The scan works on the whole command line as one text, the way the program
// reads it on Windows. Qt hands the arguments over already split, so
// joinArguments() rebuilds a command line from them first (see there).
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kestrin {

// Rebuilds a command line from arguments that the shell has already split:
// the arguments are joined with one space, and an argument that is empty or
// holds a space or a tab is enclosed in double quotes, as a Windows shell
// would have passed it. So `kestrin "-90 45 Base camp"` gives the line
// `"-90 45 Base camp"` and the quotes are stripped again by the scan.
// `arguments` excludes the program name.
QString joinArguments(const QStringList& arguments);

struct CommandLineScan {
    // True when a switch named by a prefix of "unregister" was found; the
    // caller then deletes the Software/Brantel/Duvrel settings.
    bool unregister = false;
    // The start text, or none.
    std::optional<QString> startText;
};

// Scans a command line (without the program name). Tokens are separated by
// spaces and tabs. A token beginning with "-" or "/" is a switch whose name
// runs to the next "=", "/", space or tab (the "=" or "/" then begins the next
// token); a token beginning with "=" is a switch value; any other token is a
// plain word. The first plain word begins the start text, which is the whole
// rest of the line from that word on; when it begins with a double quote its
// first and last characters are dropped. A switch whose name is a non-empty
// prefix of "unregister" (any case) ends the scan and leaves no start text,
// also when a plain word came before it. Other switches and values are
// ignored. Works in one pass over the text; any length is accepted.
CommandLineScan scanCommandLine(const QString& commandLine);

// What the start text says about the start position.
struct StartTextPosition {
    // True when the text began with a number and gave a longitude and a
    // latitude within +/-180 and +/-90 degrees.
    bool hasCoordinates = false;
    double longitudeRad = 0.0; // east positive
    double latitudeRad = 0.0;  // north positive
    // The new window caption, when the text gives one.
    std::optional<QString> caption;
};

// Reads a start text: after its leading spaces, a text that begins with a
// digit, "-" or "+" holds the longitude (decimal degrees), then, after the
// next space, the latitude (decimal degrees, 0 when there is none); whatever
// follows the latitude, with its leading space, is the caption. A text that
// does not begin with a number is the caption as a whole (without its
// leading spaces). Numbers are plain decimals ("12", "-90.5", "4.5e1"); a
// coordinate that is not finite or lies beyond +/-180 (longitude) or +/-90
// (latitude) degrees gives no coordinates, and the caption still applies.
StartTextPosition parseStartText(const QString& startText);

} // namespace kestrin
