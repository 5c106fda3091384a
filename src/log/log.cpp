// Log file writing with rotation; every failure is swallowed so logging can never hurt a caller.
#include "log/log.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <optional>
#include <string>

#include "fileio/regular_file.h"
#include "text/text.h"
#include "text/utf8.h"

namespace mde {
namespace {

LogSink& sink_slot() {
    static LogSink sink;
    return sink;
}

// Counts lines as the rotation does, over bytes handed in piece by piece.
class LineCounter {
public:
    // Takes the bytes of window before upto; those after it are looked at only as the rest of
    // a character that begins before upto, and come again at the front of the next window.
    void feed(std::string_view window, size_t upto) {
        const auto* p = reinterpret_cast<const unsigned char*>(window.data());
        for (size_t i = 0; i < upto; ++i) {
            const char c = window[i];
            if (skip_lf_) {
                skip_lf_ = false;
                if (c == '\n') continue;
            }
            if (c == '\n' || c == '\r') {
                ++ended_;
                skip_lf_ = c == '\r';
                last_counts_ = false;
            } else if (!last_counts_) {
                // The last line counts once it holds one well-formed UTF-8 character.
                last_counts_ = utf8_char_length(p + i, window.size() - i) != 0;
            }
        }
    }
    int lines() const { return ended_ + (last_counts_ ? 1 : 0); }
    bool last_line_counts() const { return last_counts_; }

private:
    int ended_ = 0;
    bool skip_lf_ = false;
    bool last_counts_ = false;
};

// What the log last knew of app.log: its lines and what the file looked like then. While the
// file still looks so, nobody else has written to it and the count holds without a read.
struct KnownLog {
    QString path;  // absolute: the working directory may change
    qint64 size = -1;
    QDateTime modified;
    int lines = 0;
    bool last_line_counts = false;  // a last line without ending that counts

    bool describes(const QString& where, const QFileInfo& info) const {
        return size >= 0 && path == where && size == info.size() && modified == info.lastModified();
    }
};

KnownLog& known_log() {
    static KnownLog known;
    return known;
}

// The lines of the open file, read a piece at a time; nullopt when a read fails.
std::optional<LineCounter> count_file_lines(QFile& file) {
    constexpr qint64 PIECE = qint64(1) << 20;
    constexpr size_t LOOK_AHEAD = 3;  // a character's further bytes
    std::string window;
    LineCounter counter;
    for (;;) {
        const size_t kept = window.size();
        window.resize(kept + size_t(PIECE));
        const qint64 got = file.read(window.data() + kept, PIECE);
        if (got < 0) return std::nullopt;
        window.resize(kept + size_t(got));
        if (got == 0) {
            counter.feed(window, window.size());
            return counter;
        }
        const size_t upto = window.size() > LOOK_AHEAD ? window.size() - LOOK_AHEAD : 0;
        counter.feed(window, upto);
        window.erase(0, upto);
    }
}

// The line count of app.log (open in current), counted anew only when the file is not as
// this process last left it.
std::optional<int> current_lines(QFile& current, const QString& where) {
    KnownLog& known = known_log();
    // By its name: a QFile opened on a handle keeps none.
    const QFileInfo info(LOG_FILE);
    if (known.describes(where, info)) return known.lines;
    known = KnownLog{};
    const std::optional<LineCounter> counted = count_file_lines(current);
    if (!counted) return std::nullopt;
    known = KnownLog{where, info.size(), info.lastModified(), counted->lines(),
                     counted->last_line_counts()};
    return counted->lines();
}

void rotate_if_full() {
    QFile current(LOG_FILE);
    if (!current.exists()) return;
    // Opened each time all the same: a log that cannot be read skips the rotation, and so does
    // a link, FIFO or device at its name (the append below refuses them).
    if (!open_regular_file(current, QIODevice::ReadOnly, LinkPolicy::Refuse).isEmpty()) return;
    const std::optional<int> lines = current_lines(current, QFileInfo(LOG_FILE).absoluteFilePath());
    current.close();
    if (!lines || *lines < LOG_ROTATE_LINES) return;
    for (int n = 2;; ++n) {
        const QString name = QStringLiteral("app_%1.log").arg(n);
        if (QFileInfo::exists(name)) continue;
        // A failed rename (file held open elsewhere) simply leaves app.log growing; the
        // next call tries again.
        QFile::rename(LOG_FILE, name);
        return;
    }
}

// The working folder may be shared: a link planted at app.log would have the log written into
// its target, a FIFO would hold the first log line for ever. Such a name is refused and said so
// once on standard error, the one place left to say it; logging goes on without the file.
void warn_refused_once(const QString& reason) {
    static bool warned = false;
    if (warned || (reason != IS_A_SYMBOLIC_LINK && reason != NOT_A_REGULAR_FILE)) return;
    warned = true;
    const QByteArray line =
        (LOG_REFUSED + LOG_FILE + QStringLiteral(": ") + reason).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

// After this process appended record to a file it knew: the count without a read, as long as
// nobody else wrote in between (the size tells).
void remember_append(std::string_view record, qint64 size_before) {
    KnownLog& known = known_log();
    const QFileInfo info(LOG_FILE);
    const QString where = info.absoluteFilePath();
    if (known.path != where || known.size != size_before ||
        info.size() != size_before + qint64(record.size())) {
        known = KnownLog{};
        return;
    }
    LineCounter added;
    added.feed(record, record.size());
    // The record ends with a line ending: it closes a last line that had none, which counted
    // already when it held a character.
    known.lines += added.lines() - (known.last_line_counts ? 1 : 0);
    known.last_line_counts = false;
    known.size = info.size();
    known.modified = info.lastModified();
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
    if (const QString refused = open_own_file_to_append(file); !refused.isEmpty()) {
        warn_refused_once(refused);
        return;
    }
    // Asked of the name: a QFile opened on a handle to append reports the size at its position.
    const qint64 size_before = QFileInfo(LOG_FILE).size();
    const bool written = file.write(record.data(), qint64(record.size())) == qint64(record.size());
    file.close();
    if (written)
        remember_append(record, size_before);
    else
        known_log() = KnownLog{};
}

}  // namespace

int count_log_lines(std::string_view bytes) {
    LineCounter counter;
    counter.feed(bytes, bytes.size());
    return counter.lines();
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
