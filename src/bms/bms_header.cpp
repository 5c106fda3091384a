// The BMS header reader: Shift_JIS lines, read a chunk at a time until the header is complete.
#include "bms/bms_header.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "bms/shift_jis.h"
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

// Whether more text may follow what the buffer holds (Final: the input has ended).
enum class Feed { Partial, Final };

// Splits decoded text into lines (LF, CR and CR LF end a line) and feeds them to the header
// until it is complete or the line limit is reached.
class LineFeeder {
public:
    explicit LineFeeder(BmsReadResult& result) : result_(result) {}

    QString& buffer() { return text_; }

    // Takes every complete line out of the buffer; at the end of the input the rest is the
    // last line. Returns false once no further line is wanted.
    bool feed(Feed kind) {
        const bool at_end = kind == Feed::Final;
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
        if (!lines.feed(at_end ? Feed::Final : Feed::Partial) || at_end) return;
    }
}

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// Length of the line ending at bytes[i] (0 when none stands there): LF, CR LF or a lone CR.
// Neither byte can occur inside a Shift_JIS or UTF-8 character, so lines split at byte level.
size_t line_ending_at(std::string_view bytes, size_t i) {
    if (bytes[i] == '\n') return 1;
    if (bytes[i] != '\r') return 0;
    return i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
}

// The bytes of the lines the reader may look at (BMS_MAX_LINES with their endings), read a
// chunk at a time; nullopt with result.error set when the file cannot be read.
std::optional<std::string> read_header_bytes(const QString& bms_path, BmsReadResult& result) {
    QFile file(bms_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.error = QStringLiteral("cannot open %1: %2")
                           .arg(file_name_for_message(bms_path), file.errorString());
        return std::nullopt;
    }
    std::string bytes;
    size_t scanned = 0;
    int lines = 0;
    for (;;) {
        const size_t old_size = bytes.size();
        bytes.resize(old_size + size_t(BMS_READ_CHUNK));
        const qint64 got = file.read(bytes.data() + old_size, BMS_READ_CHUNK);
        bytes.resize(old_size + size_t(got > 0 ? got : 0));
        if (got < 0) {
            result.error = QStringLiteral("cannot read %1: %2")
                               .arg(file_name_for_message(bms_path), file.errorString());
            return std::nullopt;
        }
        result.bytes_read += got;
        // A CR as the last byte read may be the first half of CR LF: look at it next time.
        const size_t limit = got == 0 ? bytes.size() : bytes.size() - 1;
        while (scanned < limit) {
            const size_t ending = line_ending_at(bytes, scanned);
            scanned += ending ? ending : 1;
            if (ending && ++lines == BMS_MAX_LINES) {
                bytes.resize(scanned);
                return bytes;
            }
        }
        if (got == 0) return bytes;
    }
}

bool is_valid_utf8(std::string_view bytes) {
    QStringDecoder decoder(QStringConverter::Utf8);
    [[maybe_unused]] const QString text = decoder.decode(QByteArrayView(bytes));
    return !decoder.hasError();
}

// Feeds the header lines decoded strictly as UTF-8; a line that is not valid UTF-8 ends the
// read with an error, keeping what the lines before it gave.
void feed_utf8_lines(std::string_view bytes, const QString& bms_path, BmsReadResult& result) {
    if (bytes.starts_with(UTF8_BOM)) bytes.remove_prefix(UTF8_BOM.size());
    size_t pos = 0;
    while (pos < bytes.size() && result.lines_read < BMS_MAX_LINES && !result.header.complete()) {
        size_t end = pos;
        while (end < bytes.size() && !line_ending_at(bytes, end)) ++end;
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString line = decoder.decode(QByteArrayView(bytes.substr(pos, end - pos)));
        if (decoder.hasError()) {
            result.error = QStringLiteral("%1: line %2 is not valid UTF-8")
                               .arg(file_name_for_message(bms_path))
                               .arg(result.lines_read + 1);
            return;
        }
        apply_bms_header_line(line, result.header);
        ++result.lines_read;
        pos = end < bytes.size() ? end + line_ending_at(bytes, end) : end;
    }
}

// UTF-8 or the choice between both: the header's bytes are read first, then decoded.
void read_decided(const QString& bms_path, BmsEncoding encoding, BmsReadResult& result) {
    const std::optional<std::string> bytes = read_header_bytes(bms_path, result);
    if (!bytes) return;
    if (encoding == BmsEncoding::Auto) {
        const bool non_ascii = std::any_of(bytes->begin(), bytes->end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        });
        const bool utf8 = (non_ascii || bytes->starts_with(UTF8_BOM)) && is_valid_utf8(*bytes);
        encoding = utf8 ? BmsEncoding::Utf8 : BmsEncoding::ShiftJis;
    }
    result.encoding = encoding;
    if (encoding == BmsEncoding::Utf8) {
        feed_utf8_lines(*bytes, bms_path, result);
        return;
    }
    LineFeeder lines(result);
    lines.buffer() = decode_shift_jis(*bytes);
    lines.feed(Feed::Final);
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
        // The editor's Shift_JIS reading decodes as it goes and stops at a complete header.
        if (encoding == BmsEncoding::ShiftJis)
            read_into(bms_path, result);
        else
            read_decided(bms_path, encoding, result);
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
    if (result.error) log(BMS_PARSE_FAILED + *result.error);
    return std::move(result.header);
}

}  // namespace mde
