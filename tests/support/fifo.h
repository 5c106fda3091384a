// A FIFO for the tests that a reader must refuse; a reader that blocks on it anyway is let go
// after a deadline, so the fault fails its test instead of holding CTest forever.
#pragma once

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <thread>

namespace mde::test {

class Fifo {
public:
    explicit Fifo(const QString& path, std::chrono::milliseconds deadline = std::chrono::seconds(5))
        : path_(QFile::encodeName(path)) {
        made_ = ::mkfifo(path_.constData(), 0600) == 0;
        if (made_) watcher_ = std::thread([this, deadline] { watch(deadline); });
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;
    ~Fifo() {
        stop_ = true;
        if (watcher_.joinable()) watcher_.join();
        ::unlink(path_.constData());
    }

    bool made() const { return made_; }
    // Whether a reader blocked on the FIFO past the deadline and had to be let go.
    bool released() const { return released_; }

private:
    void watch(std::chrono::milliseconds deadline) {
        const auto until = std::chrono::steady_clock::now() + deadline;
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() < until) continue;
            // Succeeds only while a reader has the FIFO open (or waits in its open): its open
            // returns, and the close makes its reads see the end.
            const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                released_ = true;
                ::close(fd);
            }
        }
    }

    QByteArray path_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> released_{false};
    std::thread watcher_;
};

}  // namespace mde::test
#endif
