// A copy of a file made under a name nobody holds.
#include "fileio/exclusive_copy.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>

#include "fileio/file_identity.h"
#include "fileio/regular_file.h"
#include "fileio/write_all.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mde {
namespace {

FileError failed(const QString& file, ErrorKind kind, const QString& reason, int os_error,
                 int file_error) {
    return FileError(file + QStringLiteral(": ") + reason,
                     file_facts(kind, file, os_error, reason, file_error));
}

FileError device_failed(const QString& file, ErrorKind kind, const QFileDevice& device) {
    return failed(file, kind, device.errorString(), 0, int(device.error()));
}

[[maybe_unused]] FileError system_failed(const QString& file, ErrorKind kind, int error) {
    return failed(file, kind, qt_error_string(error), error, 0);
}

// QTemporaryFile opens buffered; a buffered tail would fail in flush() without a reason.
class CopyFile : public QTemporaryFile {
public:
    using QTemporaryFile::QTemporaryFile;
    bool open_unbuffered() { return QTemporaryFile::open(QIODevice::ReadWrite | Unbuffered); }
};

// Access and modification times, taken from the open source before it is read (the read may
// itself move the access time) and put on the copy after its last write.
class Times {
public:
    explicit Times(QFile& source) {
#ifdef Q_OS_UNIX
        valid_ = fstat(source.handle(), &st_) == 0;
#else
        accessed_ = source.fileTime(QFileDevice::FileAccessTime);
        modified_ = source.fileTime(QFileDevice::FileModificationTime);
#endif
    }
    std::optional<FileError> apply_to(QFileDevice& copy, const QString& name) const {
#ifdef Q_OS_UNIX
        // To the nanosecond, where QFileDevice::setFileTime would cut to milliseconds.
#ifdef Q_OS_DARWIN
        const timespec times[2] = {st_.st_atimespec, st_.st_mtimespec};
#else
        const timespec times[2] = {st_.st_atim, st_.st_mtim};
#endif
        if (!valid_) return system_failed(name, ErrorKind::CannotWrite, EBADF);
        if (futimens(copy.handle(), times) != 0)
            return system_failed(name, ErrorKind::CannotWrite, errno);
#else
        if (!copy.setFileTime(accessed_, QFileDevice::FileAccessTime) ||
            !copy.setFileTime(modified_, QFileDevice::FileModificationTime))
            return device_failed(name, ErrorKind::CannotWrite, copy);
#endif
        return std::nullopt;
    }

private:
#ifdef Q_OS_UNIX
    struct stat st_ {};
    bool valid_ = false;
#else
    QDateTime accessed_, modified_;
#endif
};

}  // namespace

bool name_taken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

std::optional<FileError> copy_exclusively(const QString& source_path, const QString& name) {
    QFile source(source_path);
    if (const QString refused = open_regular_file(source, QIODevice::ReadOnly); !refused.isEmpty())
        return failed(
            source_path,
            refused == NOT_A_REGULAR_FILE ? ErrorKind::NotRegularFile : ErrorKind::CannotOpen,
            refused, int(source.error()), true);
    const Times times(source);
    CopyFile copy(name);  // the template: name + ".XXXXXX"
    if (!copy.open_unbuffered()) return device_failed(name, ErrorKind::CannotOpen, copy);
    // Given before the bytes: the copy is never readable by more than the original is.
    take_access(copy, source);
    // Copied in pieces: a large table is not held a second time in memory during a save.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(chunk.data(), chunk.size());
        if (got < 0) return device_failed(source_path, ErrorKind::CannotRead, source);
        if (got == 0) break;
        if (!write_all(copy, chunk.constData(), got))
            return device_failed(name, ErrorKind::CannotWrite, copy);
    }
    source.close();
    if (!copy.flush()) return device_failed(name, ErrorKind::CannotWrite, copy);
    if (std::optional<FileError> refused = times.apply_to(copy, name)) return refused;
#ifdef Q_OS_UNIX
    // On the disk before the table it preserves is replaced.
    if (fsync(copy.handle()) != 0) return system_failed(name, ErrorKind::CannotWrite, errno);
#endif
    // QTemporaryFile::rename never replaces the target (renameat2 with RENAME_NOREPLACE, or a
    // hard link, on Linux; MoveFile on Windows) and never falls back to copying, unlike
    // QFile::rename, whose copy would write through a link at the name.
    if (!copy.rename(name)) return device_failed(name, ErrorKind::CannotWrite, copy);
    copy.setAutoRemove(false);  // it is the copy now
    sync_folder_of(name);
    return std::nullopt;
}

}  // namespace mde
