// The tool's own failure wordings, each once (the core's come with its errors): %1, %2, ... are
// filled in by QString::arg; a chart or folder is named with the platform's separators.
#pragma once

#include <QStringView>

namespace mde::cli {

// An entry of the table, by its position counted from 1.
inline constexpr QStringView TOOL_ENTRY = u"entry %1";
// %1: the entry (TOOL_ENTRY), %2: the key.
inline constexpr QStringView TOOL_ENTRY_LACKS_KEY =
    u"%1 lacks the key '%2', so the editor cannot save this file";

// Reading charts: %1 the folder.
inline constexpr QStringView TOOL_FOLDER_UNLISTED = u"cannot list the folder %1";
// add's refusal when a chart or folder failed: %1 how many.
inline constexpr QStringView TOOL_NOTHING_ADDED_ONE =
    u"nothing added: %1 chart or folder could not be read";
inline constexpr QStringView TOOL_NOTHING_ADDED_MANY =
    u"nothing added: %1 charts or folders could not be read";

// backups and restore. %1: the reason a backup or the table cannot be read.
inline constexpr QStringView TOOL_NOTHING_RESTORED = u"%1; nothing restored";
inline constexpr QStringView TOOL_LISTED_WITHOUT_CHANGES =
    u"%1; the backups are listed without the songs added, removed and changed";
// add's report after the save when standard output failed: %1 why.
inline constexpr QStringView TOOL_SAVED_UNREPORTED =
    u"saved, but the report could not be written (%1)";
// A name from the command line whose bytes the file-name codec cannot keep (after the name).
inline constexpr QStringView TOOL_NAME_NOT_KEPT =
    u"the file name is not valid in the system's encoding and cannot be kept byte for byte; "
    u"rename it";
// A chart in a folder whose name cannot be kept, skipped: after its path.
inline constexpr QStringView TOOL_CHART_NAME_SKIPPED =
    u"skipped: the file name is not valid in the system's encoding (rename it to read it)";

// Wrong usage: %1 as the user wrote it.
inline constexpr QStringView TOOL_UNKNOWN_OPTION = u"unknown option '%1'";
inline constexpr QStringView TOOL_UNKNOWN_ENCODING = u"unknown encoding '%1'";
inline constexpr QStringView TOOL_NO_BACKUP_ALONE = u"--no-backup goes with --in-place";
inline constexpr QStringView TOOL_BAD_KEEP =
    u"--prune takes the number of backups to keep, not '%1'";
inline constexpr QStringView TOOL_IN_PLACE_STDIN =
    u"--in-place needs a file: standard input (-) cannot be rewritten";

// check --strict on a song number more than one entry uses: %1 the number, %2 the entries.
inline constexpr QStringView TOOL_DUPLICATE_SONG_ID =
    u"song_id %1 is used by more than one entry (entries %2)";

}  // namespace mde::cli
