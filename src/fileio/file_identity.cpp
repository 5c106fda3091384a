// What a rewritten file keeps of the one it replaces, the checks before a file is replaced, and
// the replacement itself.
#include "fileio/file_identity.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/file_error.h"
#include "fileio/write_all.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif

namespace mde {
namespace {

[[noreturn]] void io_failure(const QString& text) { throw IoError(text.toStdString()); }

QString system_reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A failed step on path with the system's error number, for a front end to word.
[[noreturn]] void io_failure(ErrorKind kind, const QString& path, int os_error,
                             const QString& text) {
    ErrorFacts facts;
    facts.kind = kind;
    facts.path = path;
    facts.os_error = os_error;
    facts.os_text = system_reason(os_error);
    throw IoError(std::move(facts), text.toStdString());
}

#ifdef Q_OS_UNIX
// For the steps that are done where permitted: their refusal is the answer, not a failure.
void best_effort(int /*result*/) {}
#endif

// Whether this process may write the file or create files in the folder; the system's reason
// when not.
bool writable(const QString& path, int& error) {
#ifdef Q_OS_UNIX
    // The effective ids decide what open() allows; a read-only mount or an immutable file
    // refuses even root.
    if (faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0)
        return true;
    error = errno;
    return false;
#else
    // Windows tells only the read-only attribute of a file; a folder's rights show in the save.
    if (QFileInfo(path).isDir() || QFileInfo(path).isWritable()) return true;
    error = EACCES;
    return false;
#endif
}

#ifdef Q_OS_LINUX
// A file whose attributes are read: by its name (links followed), or open (fd >= 0).
struct AttributeSource {
    QByteArray path;
    int fd = -1;
    ssize_t list(char* into, size_t size) const {
        return fd >= 0 ? flistxattr(fd, into, size) : listxattr(path.constData(), into, size);
    }
    ssize_t get(const char* name, void* into, size_t size) const {
        return fd >= 0 ? fgetxattr(fd, name, into, size)
                       : getxattr(path.constData(), name, into, size);
    }
};

// The names of a file's extended attributes, NUL-separated as the system lists them.
std::vector<char> attribute_names(const AttributeSource& source) {
    std::vector<char> names;
    for (int tries = 0; tries < 3; ++tries) {
        const ssize_t size = source.list(nullptr, 0);
        if (size <= 0) return {};
        names.resize(size_t(size));
        const ssize_t got = source.list(names.data(), names.size());
        if (got >= 0) {
            names.resize(size_t(got));
            return names;
        }
        if (errno != ERANGE) return {};  // ERANGE: one was added in between; ask again
    }
    return {};
}

bool listed(const std::vector<char>& names, const char* name) {
    for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1)
        if (std::strcmp(names.data() + at, name) == 0) return true;
    return false;
}

// The attributes that decide who may read the file: the POSIX ACLs.
bool decides_access(const char* name) { return std::strncmp(name, "system.posix_acl_", 17) == 0; }

// Every attribute of the old file onto the new one, and none the new one got from its folder
// (a default ACL) that the old one lacked. On Linux the POSIX ACLs are the attributes
// system.posix_acl_access and system.posix_acl_default. Those this user may not set
// (security.*, trusted.*) stay as the system made them. False when an ACL of the old file could
// not be given or one the old file lacks could not be taken away.
bool copy_attributes(const AttributeSource& from, int to) {
    bool access_kept = true;
    const std::vector<char> old_names = attribute_names(from);
    const std::vector<char> new_names = attribute_names(AttributeSource{{}, to});
    for (size_t at = 0; at < new_names.size(); at += std::strlen(new_names.data() + at) + 1) {
        const char* name = new_names.data() + at;
        if (!listed(old_names, name) && fremovexattr(to, name) != 0 && decides_access(name))
            access_kept = false;
    }
    std::vector<char> value;
    for (size_t at = 0; at < old_names.size(); at += std::strlen(old_names.data() + at) + 1) {
        const char* name = old_names.data() + at;
        const ssize_t size = from.get(name, nullptr, 0);
        const ssize_t got =
            size < 0 ? -1
                     : (value.resize(size_t(size)), from.get(name, value.data(), value.size()));
        const bool given = got >= 0 && fsetxattr(to, name, value.data(), size_t(got), 0) == 0;
        if (!given && decides_access(name)) access_kept = false;
    }
    return access_kept;
}
#endif

}  // namespace

QString final_target(const QString& path) {
    QFileInfo info(path);
    for (int depth = 128; --depth > 0 && info.isSymLink();) info.setFile(info.symLinkTarget());
    return info.filePath();
}

void check_replaceable(const QString& path) {
    const QFileInfo target(final_target(path));
    int error = 0;
    // A directory in the file's place is named by the write itself.
    if (target.exists() && !target.isDir() && !writable(target.filePath(), error))
        io_failure(
            ErrorKind::CannotWrite, path, error,
            path + QStringLiteral(": Existing file is not writable: ") + system_reason(error));
    // The new file is made beside the old one, and so is the backup.
    const QFileInfo folder(target.absolutePath());
    const QString folder_name = QDir::toNativeSeparators(folder.filePath());
    if (folder.isDir() && !writable(folder.filePath(), error))
        io_failure(ErrorKind::CannotCreate, folder_name, error,
                   QStringLiteral("cannot create a file in ") + folder_name + QStringLiteral(": ") +
                       system_reason(error));
}

#ifdef Q_OS_UNIX
namespace {

// Owner, group, attributes and then the permission bits of `old` onto the open file fd; true
// when everything that decides who may read it was given. attributes: where they are read.
bool give_identity(int fd, const struct stat& old, [[maybe_unused]] const QByteArray& path,
                   [[maybe_unused]] int old_fd) {
    struct stat now {};
    if (fstat(fd, &now) != 0) return false;
    // Root may give back both; another user may keep the group when it belongs to it (the new
    // file's owner is then this user, as it must be).
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        fchown(fd, old.st_uid, old.st_gid) != 0)
        best_effort(fchown(fd, uid_t(-1), old.st_gid));
    bool kept = fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid;
#ifdef Q_OS_LINUX
    kept = copy_attributes(AttributeSource{path, old_fd}, fd) && kept;
#endif
    // Last: a change of owner clears the set-id bits, and an ACL rewrites the group's bits.
    best_effort(fchmod(fd, old.st_mode & 07777));
    return kept;
}

}  // namespace
#endif

void take_identity(QFileDevice& file, const QString& path) {
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    struct stat old {};
    if (::stat(native.constData(), &old) != 0 || !S_ISREG(old.st_mode)) return;
    give_identity(file.handle(), old, native, -1);
#else
    Q_UNUSED(file);
    Q_UNUSED(path);
#endif
}

bool take_access(QFileDevice& copy, QFileDevice& source) {
#ifdef Q_OS_UNIX
    struct stat old {};
    if (fstat(source.handle(), &old) != 0) return false;
    if (give_identity(copy.handle(), old, {}, source.handle())) return true;
    // Another owner or group, or an ACL not given, could let others read what the original
    // shuts them out of: the copy is left to its owner alone.
    best_effort(fchmod(copy.handle(), old.st_mode & 0700));
    return false;
#else
    // The "User" bits describe what this process may do, not the file's mode; setting them
    // back would grant the owner rights the original lacks.
    copy.setPermissions(source.permissions() &
                        ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser));
    return true;
#endif
}

bool has_other_links(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_nlink > 1;
#else
    Q_UNUSED(path);
    return false;
#endif
}

bool rename_refused_in_sticky_folder(const QString& path) {
#ifdef Q_OS_UNIX
    const QString target = final_target(path);
    struct stat file {};
    struct stat folder {};
    if (::stat(QFile::encodeName(target).constData(), &file) != 0 ||
        ::stat(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), &folder) != 0)
        return false;
    // In a sticky folder only the file's owner, the folder's owner and a privileged process may
    // remove or replace the file (root is taken to be one).
    const uid_t me = geteuid();
    return (folder.st_mode & S_ISVTX) && me != 0 && file.st_uid != me && folder.st_uid != me;
#else
    Q_UNUSED(path);
    return false;
#endif
}

bool must_rewrite_in_place(const QString& path) {
    return has_other_links(path) || rename_refused_in_sticky_folder(path);
}

void sync_folder_of(const QString& path) {
#ifdef Q_OS_UNIX
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    best_effort(fsync(fd));
    ::close(fd);
#else
    Q_UNUSED(path);
#endif
}

InPlaceRewrite::InPlaceRewrite(const QString& path, qint64 size) : path_(path) {
    check_replaceable(path);
#ifdef Q_OS_UNIX
    // A file size limit is not seen by the reservation below: it would stop the rewrite part way.
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        rlim_t(size) > limit.rlim_cur)
        io_failure(ErrorKind::CannotWrite, path, EFBIG,
                   path + QStringLiteral(": ") + system_reason(EFBIG));
    // Opened without truncation (QFile's write-only mode would truncate at once).
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        io_failure(ErrorKind::CannotOpen, path, error,
                   path + QStringLiteral(": ") + system_reason(error));
    }
#ifdef Q_OS_LINUX
    // Blocks for the new size, the file's length unchanged until the bytes are there. Where the
    // file system cannot reserve, the rewrite goes on as an ordinary write.
    if (size > 0 && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) {
        const int error = errno;
        ::close(fd);
        io_failure(ErrorKind::CannotWrite, path, error,
                   path + QStringLiteral(": ") + system_reason(error));
    }
#else
    Q_UNUSED(size);
#endif
    if (!file_.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        io_failure(path + QStringLiteral(": ") + file_.errorString());
    }
#else
    Q_UNUSED(size);
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        io_failure(path + QStringLiteral(": ") + file_.errorString());
#endif
}

Replacement::Replacement(const QString& path) : path_(path), file_(path) {
    file_.setDirectWriteFallback(false);
}

void Replacement::open() {
    check_replaceable(path_);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        io_failure(path_ + QStringLiteral(": ") + file_.errorString());
}

bool Replacement::write(std::string_view piece) {
    errno = 0;
    if (write_all(file_, piece.data(), qint64(piece.size()))) return true;
    write_error_ = errno;  // Qt keeps only the failure's English words
    return false;
}

void Replacement::fail() {
    const int error = write_error_;
    const QString reason = file_.errorString();
    file_.cancelWriting();
    ErrorFacts facts;
    facts.kind = ErrorKind::CannotWrite;
    facts.path = path_;
    facts.os_error = error;
    facts.os_text = reason;
    throw IoError(std::move(facts), QString(path_ + QStringLiteral(": ") + reason).toStdString());
}

void Replacement::commit() {
    // The flush stays: commit() does not look at the outcome of its own, so a buffered tail
    // failing there would rename a truncated file into place.
    if (!file_.flush()) fail();
    take_identity(file_, path_);
    const QString target = final_target(path_);
    if (!file_.commit()) io_failure(path_ + QStringLiteral(": ") + file_.errorString());
    sync_folder_of(target);
}

void InPlaceRewrite::write(std::string_view bytes) {
    if (!write_all(file_, bytes.data(), qint64(bytes.size())))
        io_failure(path_ + QStringLiteral(": ") + file_.errorString());
    written_ += qint64(bytes.size());
}

void InPlaceRewrite::finish() {
    if (!file_.resize(written_)) io_failure(path_ + QStringLiteral(": ") + file_.errorString());
#ifdef Q_OS_UNIX
    if (fsync(file_.handle()) != 0) {
        const int error = errno;
        io_failure(ErrorKind::CannotWrite, path_, error,
                   path_ + QStringLiteral(": ") + system_reason(error));
    }
#endif
    file_.close();
}

}  // namespace mde
