// The BMS header reader: lines read a chunk at a time and decoded until the header is complete.
#include "bms/bms_header.h"

#include <QDir>
#include <QFile>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "bms/chart_lines.h"
#include "bms/shift_jis.h"
#include "fileio/regular_file.h"
#include "log/log.h"
#include "text/text.h"

namespace mde {
namespace {

// What follows the first count code points of s (empty when s is shorter).
QStringView after_code_points(QStringView s, qsizetype count) {
    qsizetype i = 0;
    for (qsizetype k = 0; k < count && i < s.size(); ++k) {
        const bool pair = s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
        i += pair ? 2 : 1;
    }
    return s.sliced(i);
}

struct Keyword {
    QStringView text;  // the trailing space belongs to the match
    qsizetype length;  // code points of the original line the keyword stands for
    std::optional<QString> BmsHeader::*value;
};

const Keyword KEYWORDS[] = {
    {u"#TITLE ", 7, &BmsHeader::title},
    {u"#GENRE ", 7, &BmsHeader::genre},
    {u"#ARTIST ", 8, &BmsHeader::artist},
};

QString file_name_for_message(const QString& path) { return QDir::toNativeSeparators(path); }

// A failure wording of bms_texts.h, for the chart at path.
QString chart_failure(QStringView wording, const QString& path, const QString& what) {
    return wording.arg(file_name_for_message(path), what);
}

bool open_chart(QFile& file, const QString& bms_path, BmsReadResult& result) {
    // Unbuffered: every byte asked for is a byte read, so a header in the first chunk costs
    // one chunk and not the device's larger read-ahead.
    const QString refused = open_regular_file(file, QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (refused.isEmpty()) return true;
    result.error = chart_failure(BMS_CANNOT_OPEN, bms_path, refused);
    return false;
}

void read_failed(const QFile& file, const QString& bms_path, BmsReadResult& result) {
    result.error = chart_failure(BMS_CANNOT_READ, bms_path, file.errorString());
}

bool wants_more(const BmsReadResult& result) {
    return result.lines_read < BMS_MAX_LINES && !result.header.complete();
}

// The editor's reading: each line decoded as Shift_JIS, until the header is complete.
void read_shift_jis(QFile& file, const QString& bms_path, BmsReadResult& result) {
    ChartLines lines(file, result.bytes_read);
    std::string line;
    QString text;
    while (wants_more(result) && lines.next(line)) {
        ShiftJisDecoder decoder;
        text.resize(0);
        decoder.decode(line, text);
        apply_bms_header_line(text, result.header);
        ++result.lines_read;
    }
    if (lines.failed()) read_failed(file, bms_path, result);
}

// Each line decoded strictly as UTF-8; a line that is not valid UTF-8 ends the read with an
// error, keeping what the lines before it gave.
void read_utf8(QFile& file, const QString& bms_path, BmsReadResult& result) {
    ChartLines lines(file, result.bytes_read);
    std::string line;
    LineFacts facts;
    while (wants_more(result) && lines.next(line, &facts)) {
        if (!facts.utf8.valid()) {
            result.error =
                chart_failure(BMS_LINE_NOT_UTF8, bms_path, QString::number(result.lines_read + 1));
            return;
        }
        std::string_view kept = without_cut_character(line);
        if (result.lines_read == 0 && kept.starts_with(UTF8_BOM))
            kept.remove_prefix(UTF8_BOM.size());
        apply_bms_header_line(QString::fromUtf8(kept.data(), qsizetype(kept.size())),
                              result.header);
        ++result.lines_read;
    }
    if (lines.failed()) read_failed(file, bms_path, result);
}

// UTF-8 when the lines the reader looks at are valid UTF-8 and hold a non-ASCII byte or
// begin with a byte-order mark; they are read once for that and once more for the header.
std::optional<BmsEncoding> choose_encoding(QFile& file, const QString& bms_path,
                                           BmsReadResult& result) {
    ChartLines lines(file, result.bytes_read);
    std::string line;
    LineFacts facts;
    bool valid = true, non_ascii = false;
    for (int n = 0; n < BMS_MAX_LINES && lines.next(line, &facts); ++n) {
        valid = valid && facts.utf8.valid();
        non_ascii = non_ascii || facts.non_ascii;
    }
    if (lines.failed()) {
        read_failed(file, bms_path, result);
        return std::nullopt;
    }
    if (!file.seek(0)) {
        read_failed(file, bms_path, result);
        return std::nullopt;
    }
    return valid && non_ascii ? BmsEncoding::Utf8 : BmsEncoding::ShiftJis;
}

}  // namespace

void apply_bms_header_line(QStringView line, BmsHeader& header) {
    const QStringView text = trimmed_view(line);
    const QString upper = text.toString().toUpper();
    for (const Keyword& kw : KEYWORDS) {
        if (!upper.startsWith(kw.text)) continue;
        // The keyword's length counts in the original line, whose upper-case form may be
        // longer (a ligature such as U+FB05 becomes two letters).
        const QStringView value = trimmed_view(after_code_points(text, kw.length));
        if (!value.isEmpty()) header.*kw.value = value.toString();
        return;
    }
}

BmsReadResult read_bms_header(const QString& bms_path, BmsEncoding encoding) {
    BmsReadResult result;
    try {
        QFile file(bms_path);
        if (!open_chart(file, bms_path, result)) return result;
        if (encoding == BmsEncoding::Auto) {
            const std::optional<BmsEncoding> chosen = choose_encoding(file, bms_path, result);
            if (!chosen) return result;
            encoding = *chosen;
        }
        result.encoding = encoding;
        if (encoding == BmsEncoding::Utf8)
            read_utf8(file, bms_path, result);
        else
            read_shift_jis(file, bms_path, result);
    } catch (const std::exception& e) {
        result.error = chart_failure(BMS_CANNOT_READ, bms_path, QString::fromUtf8(e.what()));
    } catch (...) {
        result.error = BMS_CANNOT_READ_UNTOLD.arg(file_name_for_message(bms_path));
    }
    return result;
}

BmsHeader parse_bms_header(const QString& bms_path) {
    BmsReadResult result = read_bms_header(bms_path);
    if (result.error) log(BMS_PARSE_FAILED + *result.error);
    return std::move(result.header);
}

}  // namespace mde
