#pragma once

// xdotool run against the test's own X server, for the tests that give a window real input.

#include <QProcess>
#include <QStringList>

namespace quorin::test {

// Runs xdotool with `arguments`; false when it fails or has not ended within 15 seconds.
inline bool runXdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace quorin::test
