// Reading title, genre and artist from the header of a BMS chart file.
#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <cstddef>
#include <optional>

#include "bms/bms_texts.h"

namespace mde {

// Lines read at most; a header value further down is not seen.
inline constexpr int BMS_MAX_LINES = 500;
// Bytes of a line that are kept; a longer line counts as one line all the same, and what
// stands behind the bound is read past (for the UTF-8 check too), so a chart of one endless
// line costs linear time and bounded memory.
inline constexpr size_t BMS_MAX_LINE_BYTES = 64 * 1024;
// Bytes asked of the file per read: the usual header sits in the first one.
inline constexpr qint64 BMS_READ_CHUNK = 4096;

// Each value is absent or a non-empty text without surrounding white space.
struct BmsHeader {
    std::optional<QString> title;
    std::optional<QString> genre;
    std::optional<QString> artist;

    bool complete() const { return title && genre && artist; }
    friend bool operator==(const BmsHeader&, const BmsHeader&) = default;
};

// How a chart's bytes become text. ShiftJis is the editor's reading; Utf8 decodes strictly (a
// leading byte-order mark is dropped); Auto takes UTF-8 when the first BMS_MAX_LINES lines are
// valid UTF-8 and hold a non-ASCII byte or begin with a byte-order mark, Shift_JIS otherwise.
enum class BmsEncoding { ShiftJis, Utf8, Auto };

// What a read found, and how far it went.
struct BmsReadResult {
    BmsHeader header;              // the values found before any failure
    std::optional<QString> error;  // the reason a read failed, naming the file
    qint64 bytes_read = 0;
    int lines_read = 0;
    BmsEncoding encoding = BmsEncoding::ShiftJis;  // the one used (never Auto)
};

// Takes one decoded line (without its ending) into header: "#TITLE ", "#GENRE " or "#ARTIST "
// at the start of its upper-case form sets that value, replacing an earlier one.
void apply_bms_header_line(QStringView line, BmsHeader& header);

// Reads the header without logging; never throws.
BmsReadResult read_bms_header(const QString& bms_path,
                              BmsEncoding encoding = BmsEncoding::ShiftJis);

// Reads the header; a failure is logged as BMS_PARSE_FAILED + reason and whatever was found
// before it is returned. Never throws.
BmsHeader parse_bms_header(const QString& bms_path);

}  // namespace mde
