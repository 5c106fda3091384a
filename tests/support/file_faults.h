// Faults a test can give a file or folder that bind even root: the immutable flag, a forked
// child that runs as another user, and the access lists and attributes a copy must keep.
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
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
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

// An access ACL: owner rw, user 12345 r, group r, mask r, others nothing (the kernel's form).
inline std::string acl_with_a_named_user() {
    std::string acl;
    const auto put32 = [&](uint32_t v) { acl.append(reinterpret_cast<const char*>(&v), 4); };
    const auto entry = [&](uint16_t tag, uint16_t perm, uint32_t id) {
        acl.append(reinterpret_cast<const char*>(&tag), 2);
        acl.append(reinterpret_cast<const char*>(&perm), 2);
        put32(id);
    };
    put32(2);
    entry(0x01, 6, uint32_t(-1));
    entry(0x02, 4, 12345);
    entry(0x04, 4, uint32_t(-1));
    entry(0x10, 4, uint32_t(-1));
    entry(0x20, 0, uint32_t(-1));
    return acl;
}

// The extended attribute's value, or "(none: REASON)".
inline std::string attribute(const QString& path, const char* name) {
    std::string value(256, '\0');
    const ssize_t n =
        getxattr(QFile::encodeName(path).constData(), name, value.data(), value.size());
    return n < 0 ? "(none: " + std::string(std::strerror(errno)) + ")" : value.substr(0, size_t(n));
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
