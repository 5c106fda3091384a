// Runs the built music-data tool (MDE_MUSIC_DATA) in the test's working directory.
#pragma once

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <string>

#include "support/files.h"

namespace mde::test {

struct ToolRun {
    int status = -1;  // -1: did not finish normally
    std::string out, err;
};

// A run that outlasts timeout_ms is killed and reported as not finished.
inline ToolRun run_tool(const QStringList& args, const QString& stdout_file = {},
                        int timeout_ms = 60000) {
    QProcess p;
    p.setWorkingDirectory(QDir::currentPath());
    if (!stdout_file.isEmpty()) p.setStandardOutputFile(stdout_file);
    p.start(QStringLiteral(MDE_MUSIC_DATA), args);
    ToolRun r;
    if (!p.waitForFinished(timeout_ms) || p.exitStatus() != QProcess::NormalExit) return r;
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

// As run_tool, with input given on the tool's standard input (then closed).
inline ToolRun run_tool_with_input(const QStringList& args, const QByteArray& input,
                                   int timeout_ms = 60000) {
    QProcess p;
    p.setWorkingDirectory(QDir::currentPath());
    p.start(QStringLiteral(MDE_MUSIC_DATA), args);
    ToolRun r;
    if (!p.waitForStarted(timeout_ms)) return r;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeout_ms) || p.exitStatus() != QProcess::NormalExit) return r;
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

}  // namespace mde::test
