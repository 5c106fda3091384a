// The lock beside a file: its name, what stands at it, and the takeover of an empty one.
#include "fileio/lock_file.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>

#include "fileio/file_identity.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#endif

namespace mde {
namespace {

// The longest name a save derives from the table's: the lock's own lock, which QLockFile takes
// while it removes a stale lock (QSaveFile's NAME.XXXXXX is shorter).
constexpr int LONGEST_SUFFIX = int(sizeof(".lock.rmlock")) - 1;

// What QLockFile writes first: the holder's process number on a line of its own.
bool names_a_holder(const QByteArray& bytes) {
    const qsizetype end = bytes.indexOf('\n');
    if (end <= 0) return false;
    bool ok = false;
    return bytes.left(end).toLongLong(&ok) > 0 && ok;
}

// The lock's bytes when it is a regular file that can be read, without blocking or following.
std::optional<QByteArray> lock_bytes(const QString& lock_path) {
    QFile file(lock_path);
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(lock_path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
#else
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
#endif
    // A lock holds three short lines and two ids; more is not a lock of ours.
    return file.read(4096);
}

}  // namespace

QString resolved_path(const QString& path) { return final_target(path); }

QString lock_path_for(const QString& path) { return resolved_path(path) + QStringLiteral(".lock"); }

void check_name_fits(const QString& path) {
#ifdef Q_OS_UNIX
    const QFileInfo target(resolved_path(path));
    long limit = pathconf(QFile::encodeName(target.absolutePath()).constData(), _PC_NAME_MAX);
    if (limit <= 0) limit = NAME_MAX;
    if (QFile::encodeName(target.fileName()).size() + LONGEST_SUFFIX <= limit) return;
    throw FileError(path + QStringLiteral(": ") + qt_error_string(ENAMETOOLONG),
                    file_facts(ErrorKind::NameTooLong, path, ENAMETOOLONG));
#else
    // Windows counts 255 UTF-16 units per name.
    if (QFileInfo(resolved_path(path)).fileName().size() + LONGEST_SUFFIX <= 255) return;
    throw FileError(path + QStringLiteral(": file name too long"),
                    file_facts(ErrorKind::NameTooLong, path));
#endif
}

LockNameHolds what_holds_lock_name(const QString& lock_path) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(lock_path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return LockNameHolds::Nothing;
        // A link (ELOOP), or a name this user may not read: only the lock's own creation can tell
        // the second, so it is left to it.
        struct stat st {};
        if (lstat(QFile::encodeName(lock_path).constData(), &st) != 0)
            return LockNameHolds::Nothing;
        return S_ISREG(st.st_mode) ? LockNameHolds::RegularFile : LockNameHolds::SomethingElse;
    }
    struct stat st {};
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular ? LockNameHolds::RegularFile : LockNameHolds::SomethingElse;
#else
    const QFileInfo info(lock_path);
    if (!info.exists() && !info.isSymLink()) return LockNameHolds::Nothing;
    return info.isFile() && !info.isSymLink() ? LockNameHolds::RegularFile
                                              : LockNameHolds::SomethingElse;
#endif
}

bool take_over_empty_lock(const QString& lock_path) {
    const auto left_empty = [&lock_path] {
        const QFileInfo info(lock_path);
        if (!info.isFile() || info.isSymLink()) return false;
        const qint64 age = info.lastModified().msecsTo(QDateTime::currentDateTimeUtc());
        if (age < EMPTY_LOCK_STALE_MS) return false;
        const std::optional<QByteArray> bytes = lock_bytes(lock_path);
        return !bytes || !names_a_holder(*bytes);
    };
    if (!left_empty()) return false;
    // QLockFile's own guard for removing a stale lock: whoever takes it looks again, so a lock made
    // anew by the first taker is not removed by the second.
    QLockFile guard(lock_path + QStringLiteral(".rmlock"));
    if (!guard.tryLock(0)) return false;
    return left_empty() && QFile::remove(lock_path);
}

FileLock::FileLock(const QString& lock_path)
    : path_(lock_path), lock_(std::make_unique<QLockFile>(lock_path)) {
    lock_->setStaleLockTime(0);
}

FileLock::~FileLock() {
#ifdef Q_OS_UNIX
    if (file_fd_ >= 0) ::close(file_fd_);  // lets go of the file's own lock
#endif
}

std::optional<LockRefusal> FileLock::take(int wait_ms, const QString& file) {
    // How long one try waits before the name is looked at again.
    constexpr qint64 SLICE_MS = 100;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (what_holds_lock_name(path_) == LockNameHolds::SomethingElse)
            return LockRefusal::NameNotRegular;
        take_over_empty_lock(path_);
        const qint64 left = qint64(wait_ms) - waited.elapsed();
        if (lock_->tryLock(int(std::clamp<qint64>(left, 0, SLICE_MS)))) {
            if (file.isEmpty() || lock_the_file(file, wait_ms - int(waited.elapsed())))
                return std::nullopt;
            lock_->unlock();
            return LockRefusal::Held;
        }
        switch (lock_->error()) {
            case QLockFile::LockFailedError:
                if (left <= SLICE_MS) return LockRefusal::Held;
                break;
            case QLockFile::PermissionError:
                return LockRefusal::NotPermitted;
            default:
                return LockRefusal::NotMade;
        }
    }
}

bool FileLock::lock_the_file([[maybe_unused]] const QString& file, [[maybe_unused]] int wait_ms) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        return true;  // nothing there yet, or what the save refuses by itself
    }
    QElapsedTimer waited;
    waited.start();
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() >= wait_ms) {
            ::close(fd);
            return errno != EWOULDBLOCK && errno != EINTR;  // no flock here: the lock file alone
        }
        QThread::msleep(20);
    }
    file_fd_ = fd;
#endif
    return true;
}

LockHolder FileLock::holder() const {
    LockHolder holder;
    holder.known = lock_->getLockInfo(&holder.process, &holder.host, &holder.program);
    return holder;
}

}  // namespace mde
