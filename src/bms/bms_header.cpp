// The BMS header reader: Shift_JIS lines, read a chunk at a time until the header is complete.
#include "bms/bms_header.h"

#include <QDir>
#include <QFile>
#include <exception>
#include <vector>

#include "bms/shift_jis.h"
#include "log/log.h"

namespace mde {
namespace {

// The program's white space set; kept here so the reader does not depend on the database.
bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// Every white space character is a single UTF-16 unit and no surrogate is white space, so
// trimming unit by unit is trimming by code point.
QStringView trimmed(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && is_space(s[b].unicode())) ++b;
    while (e > b && is_space(s[e - 1].unicode())) --e;
    return s.sliced(b, e - b);
}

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

// Splits decoded text into lines (LF, CR and CR LF end a line) and feeds them to the header
// until it is complete or the line limit is reached.
class LineFeeder {
public:
    explicit LineFeeder(BmsReadResult& result) : result_(result) {}

    QString& buffer() { return text_; }

    // Takes every complete line out of the buffer; at the end of the input the rest is the
    // last line. Returns false once no further line is wanted.
    bool feed(bool at_end) {
        const qsizetype n = text_.size();
        qsizetype pos = 0;
        bool wanted = !done();
        while (wanted && pos < n) {
            qsizetype i = pos;
            while (i < n && text_[i] != u'\n' && text_[i] != u'\r') ++i;
            qsizetype next;
            if (i == n) {
                if (!at_end) break;
                next = n;
            } else if (text_[i] == u'\n') {
                next = i + 1;
            } else if (i + 1 < n) {
                next = text_[i + 1] == u'\n' ? i + 2 : i + 1;
            } else {
                if (!at_end) break;  // a CR at the end may be the first half of CR LF
                next = i + 1;
            }
            apply_bms_header_line(QStringView(text_).sliced(pos, i - pos), result_.header);
            ++result_.lines_read;
            pos = next;
            wanted = !done();
        }
        text_.remove(0, pos);
        return wanted;
    }

private:
    bool done() const { return result_.lines_read >= BMS_MAX_LINES || result_.header.complete(); }

    BmsReadResult& result_;
    QString text_;
};

void read_into(const QString& bms_path, BmsReadResult& result) {
    QFile file(bms_path);
    // Unbuffered: every byte asked for is a byte read, so a header in the first chunk costs
    // one chunk and not the device's larger read-ahead.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.error = QStringLiteral("cannot open %1: %2")
                           .arg(file_name_for_message(bms_path), file.errorString());
        return;
    }
    ShiftJisDecoder decoder;
    LineFeeder lines(result);
    std::vector<char> chunk(static_cast<size_t>(BMS_READ_CHUNK));
    for (;;) {
        const qint64 got = file.read(chunk.data(), qint64(chunk.size()));
        if (got < 0) {
            result.error = QStringLiteral("cannot read %1: %2")
                               .arg(file_name_for_message(bms_path), file.errorString());
            return;
        }
        result.bytes_read += got;
        const bool at_end = got == 0;
        if (at_end) {
            decoder.finish();
        } else {
            decoder.decode(std::string_view(chunk.data(), size_t(got)), lines.buffer());
        }
        if (!lines.feed(at_end) || at_end) return;
    }
}

}  // namespace

void apply_bms_header_line(QStringView line, BmsHeader& header) {
    const QStringView text = trimmed(line);
    const QString upper = text.toString().toUpper();
    for (const Keyword& kw : KEYWORDS) {
        if (!upper.startsWith(kw.text)) continue;
        // The keyword's length counts in the original line, whose upper-case form may be
        // longer (a ligature such as U+FB05 becomes two letters).
        const QStringView value = trimmed(after_code_points(text, kw.length));
        if (!value.isEmpty()) header.*kw.value = value.toString();
        return;
    }
}

BmsReadResult read_bms_header(const QString& bms_path) {
    BmsReadResult result;
    try {
        read_into(bms_path, result);
    } catch (const std::exception& e) {
        result.error = QStringLiteral("cannot read %1: %2")
                           .arg(file_name_for_message(bms_path), QString::fromUtf8(e.what()));
    } catch (...) {
        result.error = QStringLiteral("cannot read %1").arg(file_name_for_message(bms_path));
    }
    return result;
}

BmsHeader parse_bms_header(const QString& bms_path) {
    BmsReadResult result = read_bms_header(bms_path);
    if (result.error) log(QString::fromUtf8(BMS_PARSE_FAILED) + *result.error);
    return std::move(result.header);
}

}  // namespace mde
