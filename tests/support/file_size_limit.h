// A scoped file size limit that makes writes fail, for the tests of failed saves.
#pragma once

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>

namespace mde::test {

// Writes beyond the limit fail with EFBIG: a failure in the middle of writing that even root
// cannot override.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit saved_{};
    sighandler_t old_handler_{};
};

}  // namespace mde::test

#define MDE_HAVE_FILE_SIZE_LIMIT 1
#endif
