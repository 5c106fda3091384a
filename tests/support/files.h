// Small file helpers shared by the tests.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <filesystem>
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

// A file's permission bits as the standard library reports them.
inline std::filesystem::perms mode_of(const QString& path) {
    return std::filesystem::status(path.toStdString()).permissions();
}

// What the file system keeps of a mode: all of it on POSIX; on NTFS only whether the file is
// read-only (the C runtime reports read for all, and write for all unless it is).
inline std::filesystem::perms as_stored(std::filesystem::perms mode) {
#ifdef _WIN32
    using std::filesystem::perms;
    constexpr perms read = perms::owner_read | perms::group_read | perms::others_read;
    constexpr perms write = perms::owner_write | perms::group_write | perms::others_write;
    return (mode & perms::owner_write) != perms::none ? read | write : read;
#else
    return mode;
#endif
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
