// The subcommands of the music-data tool; each returns the process exit status.
#pragma once

#include <QStringList>

namespace mde::cli {

// Exit statuses shared by every subcommand.
inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;
// add: the table was saved, but the songs could not be printed (standard output failed): a
// retry would add them twice.
inline constexpr int EXIT_SAVED_UNREPORTED = 3;

// args: the words after the subcommand's name.
int cmd_format(const QStringList& args);
int cmd_check(const QStringList& args);
int cmd_next_id(const QStringList& args);
int cmd_bms(const QStringList& args);
int cmd_add(const QStringList& args);
int cmd_backups(const QStringList& args);
int cmd_restore(const QStringList& args);

}  // namespace mde::cli
