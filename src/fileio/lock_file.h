// The lock beside a file: named from the file a link leads to, refused at once when something
// other than a regular file holds its name, and taken over when it was left empty.
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>
#include <optional>

#include "fileio/file_error.h"

namespace mde {

// A lock file that is empty or cannot be read, and is older than this, was left by a writer that
// died while making it (QLockFile writes its lines just after creating the file): it is taken over.
// A younger one still counts as held.
inline constexpr int EMPTY_LOCK_STALE_MS = 5000;

// The file whose bytes path names: links followed to their last target.
QString resolved_path(const QString& path);

// The lock of the file at path: the resolved file's name + ".lock", in that file's folder, so a
// table reached through a link and by its own name has one lock.
QString lock_path_for(const QString& path);

// Refuses names a save cannot make: the file's name together with the longest name made from it
// (NAME.lock.rmlock) must fit the folder's NAME_MAX. Throws FileError (NameTooLong) naming path.
void check_name_fits(const QString& path);

// What stands at a lock's name: nothing, a regular file, or something else (a FIFO, device,
// folder or link), told from what a non-blocking open without following links finds there.
enum class LockNameHolds { Nothing, RegularFile, SomethingElse };
LockNameHolds what_holds_lock_name(const QString& lock_path);

// Why a lock was not taken.
enum class LockRefusal {
    Held,            // another writer holds it (its holder() says who, where known)
    NameNotRegular,  // a FIFO, device, folder or link stands at the lock's name
    NotPermitted,    // the folder takes no new file
    NotMade,         // the lock file could not be made for another reason
};

// The lock file beside a file, held from take() until destruction. A lock is stale only when its
// process is gone (Qt checks pid and program on this host) or when it was left empty
// (take_over_empty_lock): a save of a large table, or the window's question before one, may
// outlast any age limit.
class FileLock {
public:
    explicit FileLock(const QString& lock_path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Waits up to wait_ms for another holder; nothing when the lock is taken. Anything but a
    // regular file at the name is refused at once: QLockFile would read it, and a FIFO holds
    // that read for ever.
    // file, when given and a regular file, is also locked itself (flock on POSIX) for as long:
    // its other hard links are names with locks of their own, and only the file is common to
    // all of them.
    std::optional<LockRefusal> take(int wait_ms, const QString& file = {});
    LockHolder holder() const;
    const QString& path() const { return path_; }

private:
    // flock on the file, waiting up to wait_ms; false when another holder keeps it.
    bool lock_the_file(const QString& file, int wait_ms);

    QString path_;
    std::unique_ptr<QLockFile> lock_;
    int file_fd_ = -1;
};

// Removes the lock file when it is empty or unreadable and older than EMPTY_LOCK_STALE_MS; true
// when it was removed. Two takers cannot both remove it: the second sees the first's new lock.
bool take_over_empty_lock(const QString& lock_path);

}  // namespace mde
