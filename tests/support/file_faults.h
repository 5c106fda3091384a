// Faults a test can give a file or folder that bind even root: the immutable flag, and a
// forked child that runs as another user.
#pragma once

#include <QFile>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "support/child_process.h"

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace mde::test {

// A user and group no system gives to anyone (nobody/nogroup on Debian); created nowhere.
inline constexpr unsigned UNUSED_UID = 65534;
inline constexpr unsigned UNUSED_GID = 65534;

#ifdef Q_OS_LINUX
#define MDE_HAVE_FILE_FAULTS 1

// Sets the immutable flag on a file or folder for its lifetime: no write, no new name in it,
// whoever asks. ok() is false where the file system or the user's rights refuse the flag.
class Immutable {
public:
    explicit Immutable(const QString& path) : path_(path) { ok_ = set(true); }
    ~Immutable() {
        if (ok_) set(false);
    }
    bool ok() const { return ok_; }

private:
    bool set(bool on) const {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }
    QString path_;
    bool ok_ = false;
};

// What body did in a child process that runs as uid with the groups given (the first is its
// group): the text of an exception that escaped it, or "" when none did. Needs root.
inline std::string run_as(unsigned uid, const std::vector<unsigned>& gids,
                          const std::function<void()>& body) {
    try {
        return run_in_child([&](std::string& report) {
                   std::vector<gid_t> groups(gids.begin(), gids.end());
                   if (setgroups(groups.size(), groups.data()) != 0 || setgid(gids.at(0)) != 0 ||
                       setuid(uid) != 0) {
                       report = "(cannot change user)";
                       return 0;
                   }
                   try {
                       body();
                   } catch (const std::exception& e) {
                       report = e.what();
                   }
                   return 0;
               })
            .report;
    } catch (const std::runtime_error& e) {
        return std::string("(") + e.what() + ")";
    }
}
#else
// Elsewhere the flag is not at hand: tests that need it skip.
class Immutable {
public:
    explicit Immutable(const QString&) {}
    bool ok() const { return false; }
};
#endif

}  // namespace mde::test
