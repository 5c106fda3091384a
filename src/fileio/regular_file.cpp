// Opening a file for reading only when it is a regular one, without ever blocking on a FIFO.
#include "fileio/regular_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>

#include "fileio/file_error.h"
#include "fileio/file_identity.h"
#include "fileio/write_all.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace mde {

#ifdef Q_OS_WIN
namespace {

// The errno of the common reasons Windows gives for a refused open; 0 for the others.
int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EBUSY;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        default:
            return 0;
    }
}

}  // namespace
#endif

QString open_regular_file(QFile& file, QIODevice::OpenMode mode, LinkPolicy links) {
#ifdef Q_OS_UNIX
    // Opened without blocking and checked on the handle itself: a check of the name first
    // would leave a moment in which a FIFO put in its place blocks the open for good.
    const QByteArray name = QFile::encodeName(file.fileName());
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    if (links == LinkPolicy::Refuse) flags |= O_NOFOLLOW;
    int fd = -1;
    do {
        fd = ::open(name.constData(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == ELOOP && links == LinkPolicy::Refuse) return IS_A_SYMBOLIC_LINK;
    if (fd < 0) return qt_error_string(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return qt_error_string(error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // A folder in the words QFile refuses one with.
        if (S_ISDIR(st.st_mode))
            return QCoreApplication::translate("QIODevice", "file to open is a directory");
        return NOT_A_REGULAR_FILE;
    }
    // Left non-blocking: a regular file reads the same, while the kernel's own files that pass
    // for regular ones and never end a read (/proc/kmsg waits for the next message) fail at once.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return {};
#else
    // No FIFO blocks an open here; devices and the like are refused by name.
    const QFileInfo info(file.fileName());
    if (links == LinkPolicy::Refuse && info.isSymLink()) return IS_A_SYMBOLIC_LINK;
    if (info.exists() && !info.isFile() && !info.isDir()) return NOT_A_REGULAR_FILE;
    if (!file.open(mode)) {
        // Qt says why in English only: the system's code, as the errno it stands for, lets
        // each front end word it.
        errno = errno_of(GetLastError());
        if (errno == 0 && !info.exists()) errno = ENOENT;
        return file.errorString();
    }
    return {};
#endif
}

QString open_own_file_to_append(QFile& file) {
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(file.fileName());
    int fd = -1;
    do {
        fd = ::open(name.constData(),
                    O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == ELOOP) return IS_A_SYMBOLIC_LINK;
    // A FIFO without a reader refuses a non-blocking open for writing.
    if (fd < 0 && errno == ENXIO) return NOT_A_REGULAR_FILE;
    if (fd < 0) return qt_error_string(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return NOT_A_REGULAR_FILE;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return {};
#else
    const QFileInfo info(file.fileName());
    if (info.isSymLink()) return IS_A_SYMBOLIC_LINK;
    if (info.exists() && !info.isFile()) return NOT_A_REGULAR_FILE;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return file.errorString();
    return {};
#endif
}

void replace_own_file(const QString& path, std::string_view bytes) {
    const auto fail = [&path](ErrorKind kind, const QString& reason, int error, int file_error) {
        throw FileError(path + QStringLiteral(": ") + reason,
                        file_facts(kind, path, error, reason, file_error));
    };
    // A FIFO or device at the name is replaced like a file: the rename writes nothing into it.
    if (QFileInfo(path).isSymLink()) fail(ErrorKind::SymbolicLink, IS_A_SYMBOLIC_LINK, 0, 0);
#ifdef Q_OS_UNIX
    // Created with O_EXCL under a fresh name, so nothing planted is opened.
    QTemporaryFile file(path);
    if (!file.open()) fail(ErrorKind::CannotOpen, file.errorString(), 0, int(file.error()));
    if (!write_all(file, bytes.data(), qint64(bytes.size())) || !file.flush())
        fail(ErrorKind::CannotWrite, file.errorString(), 0, int(file.error()));
    // The settings keep their mode: QTemporaryFile makes the file readable by its owner only.
    struct stat old {};
    const mode_t umask_now = ::umask(0);
    ::umask(umask_now);
    const mode_t mode =
        ::lstat(QFile::encodeName(path).constData(), &old) == 0 && S_ISREG(old.st_mode)
            ? (old.st_mode & 0777)
            : (0666 & ~umask_now);
    if (::fchmod(file.handle(), mode) != 0 || ::fsync(file.handle()) != 0)
        fail(ErrorKind::CannotWrite, qt_error_string(errno), errno, 0);
    // rename() replaces whatever holds the name, a link included, and writes through nothing.
    if (::rename(QFile::encodeName(file.fileName()).constData(),
                 QFile::encodeName(path).constData()) != 0)
        fail(ErrorKind::CannotWrite, qt_error_string(errno), errno, 0);
    file.setAutoRemove(false);
    sync_folder_of(path);
#else
    // QSaveFile's commit is Qt's own replacement of a name on Windows; moving a closed
    // QTemporaryFile over it was refused there with a sharing violation.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(ErrorKind::CannotOpen, file.errorString(), 0, int(file.error()));
    if (!write_all(file, bytes.data(), qint64(bytes.size())) || !file.commit())
        fail(ErrorKind::CannotWrite, file.errorString(), 0, int(file.error()));
#endif
}

}  // namespace mde
