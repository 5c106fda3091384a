// Small file helpers shared by the tests.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace mde::test {

// Lines (ending in '\n') as the programs write text files and print them: with the platform's text
// line ending.
inline std::string platform_lines(std::string_view text) {
#ifdef _WIN32
    constexpr std::string_view line_ending = "\r\n";
#else
    constexpr std::string_view line_ending = "\n";
#endif
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += line_ending;
        else
            out += c;
    }
    return out;
}

inline QString test_data(const QString& rel) { return QStringLiteral(MDE_TEST_DATA "/") + rel; }

// The reason Qt gives on this platform for a file that does not exist ("No such file or
// directory" on Linux, the system's own text on Windows).
inline QString missing_file_reason() {
    QFile missing(QStringLiteral("no file of this name"));
    missing.open(QIODevice::ReadOnly);
    return missing.errorString();
}

inline std::string read_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), size_t(b.size()));
}

inline void write_bytes(const QString& path, std::string_view bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write test file");
    f.write(bytes.data(), qint64(bytes.size()));
}

}  // namespace mde::test
