// Log file writing with rotation; every failure is swallowed so logging can never hurt a caller.
#include "log/log.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "text/text.h"
#include "text/utf8.h"

namespace mde {
namespace {

LogSink& sink_slot() {
    static LogSink sink;
    return sink;
}

// True when the segment holds at least one well-formed UTF-8 character.
bool has_decodable_char(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (size_t i = 0; i < s.size(); ++i)
        if (utf8_char_length(p + i, s.size() - i)) return true;
    return false;
}

void rotate_if_full() {
    QFile current(LOG_FILE);
    if (!current.exists()) return;
    if (!current.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = current.readAll();
    current.close();
    if (count_log_lines(std::string_view(bytes.constData(), size_t(bytes.size()))) <
        LOG_ROTATE_LINES)
        return;
    for (int n = 2;; ++n) {
        const QString name = QStringLiteral("app_%1.log").arg(n);
        if (QFileInfo::exists(name)) continue;
        // A failed rename (file held open elsewhere) simply leaves app.log growing; the
        // next call tries again.
        QFile::rename(LOG_FILE, name);
        return;
    }
}

void append_record(std::string_view msg) {
    const QByteArray stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    std::string record(stamp.constData(), size_t(stamp.size()));
    record += ' ';
    record.reserve(record.size() + msg.size() + 2);
    for (char c : msg) {
        if (c == '\n')
            record += LINE_ENDING;
        else
            record += c;
    }
    record += LINE_ENDING;
    QFile file(LOG_FILE);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write(record.data(), qint64(record.size()));
}

}  // namespace

int count_log_lines(std::string_view bytes) {
    int lines = 0;
    size_t segment_start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n' || c == '\r') {
            ++lines;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            segment_start = i + 1;
        }
    }
    if (segment_start < bytes.size() && has_decodable_char(bytes.substr(segment_start))) ++lines;
    return lines;
}

void set_log_sink(LogSink sink) { sink_slot() = std::move(sink); }

void log(std::string_view msg) {
    try {
        if (const LogSink& sink = sink_slot()) {
            sink(msg);
            return;
        }
        rotate_if_full();
        append_record(msg);
    } catch (...) {
        // Logging never fails toward its caller.
    }
}

void log(const QString& msg) {
    const QByteArray utf8 = msg.toUtf8();
    log(std::string_view(utf8.constData(), size_t(utf8.size())));
}

}  // namespace mde
