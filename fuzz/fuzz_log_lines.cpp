// Fuzzes the log's line counter against Qt's UTF-8 decoder as an independent reference.
#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "log/log.h"

namespace {

// Lines of the decoded text: LF, CR and CR LF end one, a last line counts when something of it
// decodes. Qt marks what it cannot decode with U+FFFD; a real U+FFFD is the bytes EF BF BD.
int reference_count(std::string_view bytes) {
    // A leading byte-order mark is a character of the text here, not a mark to skip.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    int lines = 0;
    qsizetype last_start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' || text[i] == u'\r') {
            ++lines;
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            last_start = i + 1;
        }
    }
    const QStringView last = QStringView(text).mid(last_start);
    bool decodable = false;
    for (QChar c : last) decodable = decodable || c != QChar::ReplacementCharacter;
    if (!decodable && !last.isEmpty()) {
        const size_t raw_start = bytes.find_last_of("\r\n");
        const std::string_view raw =
            raw_start == std::string_view::npos ? bytes : bytes.substr(raw_start + 1);
        decodable = raw.find("\xEF\xBF\xBD") != std::string_view::npos;
    }
    return lines + (decodable ? 1 : 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const int counted = mde::count_log_lines(bytes);
    const int expected = reference_count(bytes);
    if (counted != expected) {
        fprintf(stderr, "count_log_lines gave %d, the decoded text has %d lines\n", counted,
                expected);
        abort();
    }
    return 0;
}
