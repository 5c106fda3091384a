// Opens the log file in the desktop's associated application, with a command as fallback.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace mde {

// Asks the desktop to open a URL with its associated application; false when it could not.
using DesktopOpen = std::function<bool(const QUrl& url)>;
// Runs a program with an argument list and returns when it has finished.
using RunProgram = std::function<void(const QString& program, const QStringList& arguments)>;

// The desktop's own opener (QDesktopServices), the first step of open_log().
bool open_with_desktop(const QUrl& url);

// The command run when the desktop cannot open the log: "open" on macOS, "xdg-open" on every
// other system, Windows included.
QString log_fallback_program();

// Longest wait for the fallback command, in milliseconds.
inline constexpr int LOG_OPEN_WAIT_MS = 30000;

// The action of the "open log" button: the desktop opens app.log, or else the fallback command
// runs with "app.log" as its one argument. Every failure is swallowed: nothing is shown or logged.
void open_log();
void open_log(const DesktopOpen& desktop_open, const RunProgram& run_program);

// Starts the program without a shell and waits up to LOG_OPEN_WAIT_MS for it; its exit status and
// any failure to start are ignored. A program still running after the wait is left to finish on
// its own rather than killed, since it may be the viewer the user is reading.
void run_program_and_wait(const QString& program, const QStringList& arguments);

}  // namespace mde
