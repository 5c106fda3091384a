// The song table's failure wordings, each once, in English (the tool's and the logs'; the window
// words the same facts in Japanese, editor/failure_texts.cpp). An entry is named by its position,
// counted from 1.
#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>

namespace mde {

// A refusal naming a file: %1 the file, %2 the refusal.
inline constexpr QStringView TEXT_IN_FILE = u"%1: %2";

// %1: an entry's position.
inline constexpr QStringView TEXT_ENTRY_NOT_OBJECT = u"entry %1 is not an object";  // Load's
inline constexpr QStringView TEXT_SAVE_ENTRY_NOT_OBJECT = u"song entry %1 is not an object";
// Load's refusal of a song number: %1 the position, %2 why the song_id fails.
inline constexpr QStringView TEXT_ENTRY_BAD_SONG_ID = u"entry %1: %2";
// Save's refusal of an entry without a known key: %1 the entry's position, %2 its song_id as a
// message quotes it, %3 the key; without a song_id the entry is named by its position alone.
inline constexpr QStringView TEXT_SAVE_MISSING_KEY =
    u"song entry %1 (song_id %2) lacks the key '%3'";
inline constexpr QStringView TEXT_SAVE_MISSING_KEY_NO_ID = u"song entry %1 lacks the key '%2'";

// How a message quotes a container, which it does not show (value_in_message).
inline constexpr const char* TEXT_AN_ARRAY = "an array";
inline constexpr const char* TEXT_AN_OBJECT = "an object";

// The song-id rule's, which sees one value and knows no position. %1: the value as a message
// quotes it (value_in_message).
inline constexpr QStringView TEXT_VALUE_NOT_OBJECT = u"the entry is %1, not an object";
inline constexpr QStringView TEXT_NOT_INTEGER = u"%1 is not an integer";
inline constexpr QStringView TEXT_OUT_OF_RANGE = u"%1 is out of range";
// %1: one of the two above, about an entry's song_id.
inline constexpr QStringView TEXT_SONG_ID_FAILS = u"song_id %1";
// %1: the largest song number.
inline constexpr QStringView TEXT_NO_NEXT_SONG_ID = u"song_id %1 leaves no next song number";

// The save's refusals (each after TEXT_IN_FILE's path), and Save without a path.
inline constexpr QStringView TEXT_NO_FILE = u"no file to save to";
// %1: the holder (TEXT_HOLDER or TEXT_HOLDER_UNKNOWN).
inline constexpr QStringView TEXT_LOCKED_BY = u"locked by %1; nothing written";
// %1: the program, %2 its process id, %3 its host.
inline constexpr QStringView TEXT_HOLDER = u"%1 (process %2 on %3)";
inline constexpr QStringView TEXT_HOLDER_PROGRAM_UNKNOWN = u"another program";
inline constexpr QStringView TEXT_HOLDER_HOST_UNKNOWN = u"an unknown host";
// %1: the lock file.
inline constexpr QStringView TEXT_HOLDER_UNKNOWN = u"another program (see %1)";
inline constexpr QStringView TEXT_LOCK_NOT_MADE = u"cannot create the lock file %1";
inline constexpr QStringView TEXT_LOCK_NOT_PERMITTED =
    u"cannot create the lock file %1: Permission denied";
inline constexpr QStringView TEXT_CHANGED_ON_DISK =
    u"changed on disk since it was read; nothing written";
// After a reading's refusal of a table that has backups beside it: %1 the newest.
inline constexpr QStringView TEXT_NEWEST_BACKUP = u" (the newest backup beside it: %1)";
inline constexpr QStringView TEXT_BACKUP_REQUIRED =
    u"the backup failed, so nothing was written (--no-backup writes without one)";

// wording about the entry at index (counted from 0): %1 its position, %2 (where the wording has
// one) the reason. Every refusal that names an entry, in either language, says so through here.
inline QString entry_wording(QStringView wording, size_t index) {
    return wording.arg(QString::number(index + 1));
}
inline QString entry_wording(QStringView wording, size_t index, const QString& reason) {
    return wording.arg(QString::number(index + 1), reason);
}

}  // namespace mde
