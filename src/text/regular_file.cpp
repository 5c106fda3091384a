// Opening a file for reading only when it is a regular one, without ever blocking on a FIFO.
#include "text/regular_file.h"

#include <QCoreApplication>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace mde {

QString open_regular_file(QFile& file, QIODevice::OpenMode mode) {
#ifdef Q_OS_UNIX
    // Opened without blocking and checked on the handle itself: a check of the name first
    // would leave a moment in which a FIFO put in its place blocks the open for good.
    const QByteArray name = QFile::encodeName(file.fileName());
    int fd = -1;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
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
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return {};
#else
    // No FIFO blocks an open here; devices and the like are refused by name.
    const QFileInfo info(file.fileName());
    if (info.exists() && !info.isFile() && !info.isDir()) return NOT_A_REGULAR_FILE;
    if (!file.open(mode)) return file.errorString();
    return {};
#endif
}

}  // namespace mde
