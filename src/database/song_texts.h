// The song table's failure wordings, each once, in the tool's language (the window says the same
// facts in its own, editor/window_texts.h). An entry is named by its position, counted from 1.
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
// Save's refusal of an entry without a known key: %1 the key.
inline constexpr QStringView TEXT_SAVE_MISSING_KEY = u"'%1'";

// The song-id rule's, which sees one value and knows no position. %1: the value as a message
// quotes it (value_in_message).
inline constexpr QStringView TEXT_VALUE_NOT_OBJECT = u"the entry is %1, not an object";
inline constexpr QStringView TEXT_NOT_INTEGER = u"%1 is not an integer";
inline constexpr QStringView TEXT_OUT_OF_RANGE = u"%1 is out of range";
// %1: one of the two above, about an entry's song_id.
inline constexpr QStringView TEXT_SONG_ID_FAILS = u"song_id %1";
// %1: the largest song number.
inline constexpr QStringView TEXT_NO_NEXT_SONG_ID = u"song_id %1 leaves no next song number";

// wording about the entry at index (counted from 0): %1 its position, %2 (where the wording has
// one) the reason. Every refusal that names an entry, in either language, says so through here.
inline QString entry_wording(QStringView wording, size_t index) {
    return wording.arg(QString::number(index + 1));
}
inline QString entry_wording(QStringView wording, size_t index, const QString& reason) {
    return wording.arg(QString::number(index + 1), reason);
}

}  // namespace mde
