// The timestamped copy of the database that precedes every save.
#include "database/backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "json/errors.h"
#include "json/file_identity.h"
#include "json/write_all.h"
#include "log/log.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mde {
namespace {

QString failed(const QString& file, const QString& reason) {
    return file + QStringLiteral(": ") + reason;
}

// Something (a file, a folder, a link even to nowhere) holds the name.
bool taken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// QTemporaryFile opens buffered; a buffered tail would fail in flush() without a reason.
class CopyFile : public QTemporaryFile {
public:
    using QTemporaryFile::QTemporaryFile;
    bool open_unbuffered() { return QTemporaryFile::open(QIODevice::ReadWrite | Unbuffered); }
};

// Access and modification times and permission bits, taken from the open source before it is
// read (the read may itself move the access time) and put on the copy after its last write.
class Metadata {
public:
    explicit Metadata(QFile& source) {
#ifdef Q_OS_UNIX
        valid_ = fstat(source.handle(), &st_) == 0;
#else
        accessed_ = source.fileTime(QFileDevice::FileAccessTime);
        modified_ = source.fileTime(QFileDevice::FileModificationTime);
        // The "User" bits describe what this process may do, not the file's mode; setting them
        // back would grant the owner rights the original lacks.
        permissions_ = source.permissions() &
                       ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
#endif
    }
    // The system's reason when they could not be set.
    std::optional<QString> apply_to(QFileDevice& copy) const {
#ifdef Q_OS_UNIX
        // To the nanosecond, where QFileDevice::setFileTime would cut to milliseconds.
#ifdef Q_OS_DARWIN
        const timespec times[2] = {st_.st_atimespec, st_.st_mtimespec};
#else
        const timespec times[2] = {st_.st_atim, st_.st_mtim};
#endif
        if (!valid_ || futimens(copy.handle(), times) != 0 ||
            fchmod(copy.handle(), st_.st_mode & 0777) != 0)
            return QString::fromLocal8Bit(std::strerror(valid_ ? errno : EBADF));
#else
        if (!copy.setFileTime(accessed_, QFileDevice::FileAccessTime) ||
            !copy.setFileTime(modified_, QFileDevice::FileModificationTime) ||
            !copy.setPermissions(permissions_))
            return copy.errorString();
#endif
        return std::nullopt;
    }

private:
#ifdef Q_OS_UNIX
    struct stat st_ {};
    bool valid_ = false;
#else
    QDateTime accessed_, modified_;
    QFileDevice::Permissions permissions_;
#endif
};

// Copies the file to `name`, which must not exist: the copy is written under a temporary name
// (on Linux under none at all) and then given `name` by a link or rename that refuses an
// existing name, so a failed copy leaves no half backup and nothing at `name` is ever written
// through or replaced. The reason it failed, naming the file concerned; empty on success.
QString copy_exclusively(const QString& source_path, const QString& name) {
    QFile source(source_path);
    if (!source.open(QIODevice::ReadOnly)) return failed(source_path, source.errorString());
    const Metadata metadata(source);
    CopyFile copy(name);  // the template: name + ".XXXXXX"
    if (!copy.open_unbuffered()) return failed(name, copy.errorString());
    // Copied in pieces: a large table is not held a second time in memory during a save.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(chunk.data(), chunk.size());
        if (got < 0) return failed(source_path, source.errorString());
        if (got == 0) break;
        if (!write_all(copy, chunk.constData(), got)) return failed(name, copy.errorString());
    }
    source.close();
    if (!copy.flush()) return failed(name, copy.errorString());
    if (const std::optional<QString> reason = metadata.apply_to(copy)) return failed(name, *reason);
#ifdef Q_OS_UNIX
    // On the disk before the table it preserves is replaced.
    if (fsync(copy.handle()) != 0)
        return failed(name, QString::fromLocal8Bit(std::strerror(errno)));
#endif
    // QTemporaryFile::rename never replaces the target (renameat2 with RENAME_NOREPLACE, or a
    // hard link, on Linux; MoveFile on Windows) and never falls back to copying, unlike
    // QFile::rename, whose copy would write through a link at the name.
    if (!copy.rename(name)) return failed(name, copy.errorString());
    copy.setAutoRemove(false);  // it is the backup now
    sync_folder_of(name);
    return {};
}

#ifdef Q_OS_UNIX
// The file's device and inode, without following a link at the name; nullopt when it is gone.
std::optional<std::pair<dev_t, ino_t>> identity_of(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

// Whether the file a save replaces can take a second name instead of a copy: a regular file
// with one link (a second would be rewritten in place, so its backup must be a copy).
bool linkable(const QString& target) {
    struct stat st {};
    return ::lstat(QFile::encodeName(target).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_nlink == 1;
}
#endif

}  // namespace

MadeBackup backup_before_replacing(const QString& path) {
    return backup_before_replacing(path, QDateTime::currentDateTime());
}

MadeBackup backup_before_replacing(const QString& path, const QDateTime& when) {
#ifdef Q_OS_UNIX
    const QString target = final_target(path);
    if (linkable(target)) {
        const QByteArray from = QFile::encodeName(target);
        for (int number = 1;; ++number) {
            const QString backup_path = backup_path_for(path, when, number);
            // linkat without AT_SYMLINK_FOLLOW and an existing name refused (EEXIST): nothing
            // at the name is followed or replaced, whatever it is.
            if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD,
                         QFile::encodeName(backup_path).constData(), 0) == 0) {
                sync_folder_of(backup_path);
                log(LOG_BACKUP_CREATED + backup_path);
                return {backup_path, true};
            }
            if (errno != EEXIST) break;  // no hard links here: the copy below
        }
    }
#endif
    return {backup_json(path, when), false};
}

void drop_backup_sharing_table(const MadeBackup& backup, const QString& path) {
#ifdef Q_OS_UNIX
    if (!backup.linked || backup.path.isEmpty()) return;
    const auto shared = identity_of(backup.path);
    if (!shared || shared != identity_of(final_target(path))) return;
    if (QFile::remove(backup.path)) {
        sync_folder_of(backup.path);
        log(LOG_BACKUP_DROPPED + backup.path);
    }
#else
    Q_UNUSED(backup);
    Q_UNUSED(path);
#endif
}

QString backup_path_for(const QString& path, const QDateTime& when, int number) {
    QString name =
        QStringLiteral("music_data_backup_") + when.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    if (number > 1) name += u'_' + QString::number(number);
    name += QStringLiteral(".json");
    // A bare file name has its backup named bare too, as the log line then reads best.
    if (!QDir::fromNativeSeparators(path).contains(u'/')) return name;
    return QDir(QFileInfo(path).path()).filePath(name);
}

QString backup_json(const QString& path) { return backup_json(path, QDateTime::currentDateTime()); }

QString backup_json(const QString& path, const QDateTime& when) {
    try {
        // The first free of NAME.json, NAME_2.json, NAME_3.json, ... (the log's rule): a
        // second save in the same second keeps the first one's backup.
        for (int number = 1;; ++number) {
            const QString backup_path = backup_path_for(path, when, number);
            if (taken(backup_path)) continue;
            const QString reason = copy_exclusively(path, backup_path);
            if (reason.isEmpty()) {
                log(LOG_BACKUP_CREATED + backup_path);
                return backup_path;
            }
            // Another saver took the name in between: the copy goes to the next one.
            if (!taken(backup_path)) {
                log(LOG_BACKUP_FAILED + reason);
                break;
            }
        }
    } catch (const std::exception& e) {
        log(LOG_BACKUP_FAILED + QString::fromUtf8(e.what()));
    } catch (...) {
        log(LOG_BACKUP_FAILED + path + QStringLiteral(": unknown error"));
    }
    return {};
}

}  // namespace mde
