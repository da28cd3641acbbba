// Helpers shared by the map component tests: shared data paths and external tools.
#pragma once

#include "support/referencetools.h"

#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <optional>

namespace fenmap::test {

inline QString sharedData(const QString& relative) {
    return QStringLiteral(SHARED_DATA_DIR) + "/" + relative;
}

inline QString naturalEarth(const QString& file) {
    return QStringLiteral(NATURAL_EARTH_DIR) + "/" + file;
}

// Runs a reference tool and gives its standard output. A tool that is missing, fails to start
// or exits with an error fails the running test and gives nullopt: check the tool with
// REQUIRE_TOOL first (support/referencetools.h), then ASSERT_TRUE the result.
inline std::optional<QString> runTool(const QString& program, const QStringList& args,
                                      const QByteArray& input = {}) {
    return testsupport::runToolText(program, args, input);
}

} // namespace fenmap::test
