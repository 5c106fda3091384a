// A forked child that runs a test's body and hands back what it reported and how it ended.
#pragma once

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

namespace mde::test {

struct ChildRun {
    std::string report;  // what body wrote into its report
    int status = 0;      // as waitpid gives it
};

// Runs body in a child process; body fills its report and returns the child's exit code.
// Throws std::runtime_error when no child can be made.
inline ChildRun run_in_child(const std::function<int(std::string& report)>& body) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        close(fds[0]);
        std::string report;
        const int code = body(report);
        for (size_t at = 0; at < report.size();) {
            const ssize_t n = write(fds[1], report.data() + at, report.size() - at);
            if (n <= 0) break;
            at += size_t(n);
        }
        close(fds[1]);
        _exit(code);
    }
    close(fds[1]);
    ChildRun run;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) run.report.append(buf, size_t(n));
    close(fds[0]);
    waitpid(pid, &run.status, 0);
    return run;
}

}  // namespace mde::test
#endif
