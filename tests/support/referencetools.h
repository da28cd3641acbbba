// Reference tools and fixtures for the tests of both deliverables (cs2cs, gdalsrsinfo, ogrinfo,
// ogr2ogr, gpsbabel, objcopy...). Linked into test programs only, never into a shipped one.
//
// The rule these helpers hold: a test skips only when what it needs is not installed. A tool
// that is installed but exits with an error, crashes or cannot be started fails the test, and
// so does a fixture file that is there but cannot be used.
//
//     TEST(Projections, AgreeWithCs2cs) {
//         REQUIRE_TOOL("cs2cs");                         // skips when cs2cs is not installed
//         for (const auto& c : cases) {
//             const auto out = testsupport::runTool("cs2cs", {...}, input);
//             ASSERT_TRUE(out);                          // a failed run has failed the test
//             ...
//         }
//     }
//
// Check once, before any loop over cases; never skip inside the loop.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace testsupport {

// True when `program` is found on PATH (or is an executable path).
bool toolInstalled(const QString& program);

// True when `program` is installed; otherwise records a skip of the running test, naming the
// program, and gives false. REQUIRE_TOOL also leaves the test body.
bool requireTool(const QString& program);

#define REQUIRE_TOOL(program)                                                                      \
    do {                                                                                           \
        if (!::testsupport::requireTool(program))                                                  \
            return;                                                                                \
    } while (0)

// Runs `program` with `arguments`, feeding `input` on its standard input, and gives its standard
// output. A program that is missing, does not start, crashes, runs past `timeoutMs` or exits
// with a status other than 0 adds a failure to the running test (with the command, the status
// and the program's standard error) and gives nullopt; callers stop with ASSERT_TRUE(out).
std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments,
                                  const QByteArray& input = {}, int timeoutMs = 120000);

// The same, for text output (UTF-8).
std::optional<QString> runToolText(const QString& program, const QStringList& arguments,
                                   const QByteArray& input = {}, int timeoutMs = 120000);

// Makes a file read-only for the account running the tests, or undoes it: mode 0444 (0644 when
// undone) and, for root, who writes such files anyway, the immutable attribute as well. False
// when the machine refuses (root without the capability, or a file system without the
// attribute); a test then skips with kReadOnlyRefused, the reason the skip allow-list names.
bool setReadOnly(const QString& path, bool on);
inline constexpr const char* kReadOnlyRefused =
    "this machine cannot make a file read-only for root (immutable attribute refused)";

} // namespace testsupport
