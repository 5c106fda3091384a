// The program's one log: timestamped lines appended to app.log, a new file every 1000 lines.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>

namespace mde {

inline const QString LOG_FILE = QStringLiteral("app.log");
// Written once to standard error when app.log is a link, FIFO or device, which the log never
// writes through; followed by "app.log: " and the reason.
inline const QString LOG_REFUSED = QStringLiteral("[WARN] log file not written: ");
inline constexpr int LOG_ROTATE_LINES = 1000;

// Appends "<local time> <msg>" to app.log; never fails toward the caller.
void log(std::string_view msg_utf8);
void log(const QString& msg);
inline void log(const char* msg_utf8) { log(std::string_view(msg_utf8)); }

// Tools without a log file (the command-line tool, some tests) divert every message here
// instead; an empty function restores the file.
using LogSink = std::function<void(std::string_view msg_utf8)>;
void set_log_sink(LogSink sink);

// Counts lines the way the rotation does: LF, CR and CR LF end a line, a non-empty last line
// without ending counts too, bytes that are not UTF-8 are ignored.
int count_log_lines(std::string_view bytes);

}  // namespace mde
