// A chart's lines as bytes, read a chunk at a time, each kept up to a bound.
#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>
#include <string>
#include <string_view>

#include "bms/bms_header.h"

namespace mde {

// Whether bytes handed in piece by piece are well-formed UTF-8; a character may be split
// between pieces.
class Utf8Check {
public:
    void feed(std::string_view piece);
    bool valid() const { return valid_ && waiting_.empty(); }

private:
    bool valid_ = true;
    std::string waiting_;  // the start of a character whose further bytes are still to come
};

// What a line held beyond its kept bytes.
struct LineFacts {
    bool non_ascii = false;  // a byte of 0x80 or above
    Utf8Check utf8;
};

// Splits the file at LF, CR and CR LF (neither byte occurs inside a Shift_JIS or UTF-8
// character, so lines split before decoding); a last line without ending counts when it has a
// byte. Reads BMS_READ_CHUNK bytes at a time, counting them in bytes_read.
class ChartLines {
public:
    ChartLines(QFile& file, qint64& bytes_read) : file_(file), bytes_read_(bytes_read) {}

    // The next line's first BMS_MAX_LINE_BYTES bytes into line, without its ending, and what
    // the whole line held into facts (unless null). False at the end of the file and when a
    // read fails (then failed() is true and line holds nothing of use).
    bool next(std::string& line, LineFacts* facts = nullptr);
    bool failed() const { return failed_; }

private:
    bool fill();

    QFile& file_;
    qint64& bytes_read_;
    std::string chunk_;
    size_t pos_ = 0;
    bool skip_lf_ = false;  // the last line ended in CR: a LF that follows belongs to it
    bool at_end_ = false;
    bool failed_ = false;
};

// line without an incomplete UTF-8 character at its end (one the bound cut through).
std::string_view without_cut_character(std::string_view line);

}  // namespace mde
