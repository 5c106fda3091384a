// A second name for a file, made without following or replacing anything, and the identity
// that tells whether two names are one file.
#include "fileio/hard_link.h"

#include <QDir>
#include <QFile>
#include <cerrno>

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

const wchar_t* native(const QString& path, QString& keep) {
    keep = QDir::toNativeSeparators(path);
    return reinterpret_cast<const wchar_t*>(keep.utf16());
}

}  // namespace
#endif

std::optional<FileId> file_id_of(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return FileId{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::uint64_t(st.st_nlink),
                  S_ISREG(st.st_mode)};
#elif defined(Q_OS_WIN)
    QString name;
    // Attributes only, shared with every other opener, and a reparse point (a symbolic link) is
    // asked about itself.
    const HANDLE handle =
        CreateFileW(native(path, name), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    const bool regular =
        known && GetFileType(handle) == FILE_TYPE_DISK &&
        !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    CloseHandle(handle);
    if (!known) return std::nullopt;
    return FileId{info.dwVolumeSerialNumber,
                  (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                  info.nNumberOfLinks, regular};
#else
    Q_UNUSED(path);
    return std::nullopt;
#endif
}

LinkResult link_exclusively(const QString& existing, const QString& new_name) {
#ifdef Q_OS_UNIX
    // linkat without AT_SYMLINK_FOLLOW, and an existing name refused (EEXIST) whatever it is.
    if (::linkat(AT_FDCWD, QFile::encodeName(existing).constData(), AT_FDCWD,
                 QFile::encodeName(new_name).constData(), 0) == 0)
        return LinkResult::Made;
    return errno == EEXIST ? LinkResult::NameTaken : LinkResult::Refused;
#elif defined(Q_OS_WIN)
    // CreateHardLinkW never replaces what holds the new name.
    QString from, to;
    if (CreateHardLinkW(native(new_name, to), native(existing, from), nullptr))
        return LinkResult::Made;
    const DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? LinkResult::NameTaken
                                                                       : LinkResult::Refused;
#else
    Q_UNUSED(existing);
    Q_UNUSED(new_name);
    return LinkResult::Refused;
#endif
}

}  // namespace mde
