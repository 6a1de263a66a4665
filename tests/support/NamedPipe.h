#pragma once

// A named pipe put where the program expects a file. No writer ever comes, so
// a reader that opens it the ordinary way waits for ever. Should the code
// under test do so anyway, a rescue thread opens the writing end after a while
// and closes it again (for as long as the pipe lives), so that the reader sees
// an empty stream and the test fails on its expectations instead of hanging.
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fixtures {

class NamedPipe {
public:
    explicit NamedPipe(const QString &path, std::chrono::seconds rescueAfter = std::chrono::seconds(30))
        : path_(QFile::encodeName(path))
    {
        made_ = ::mkfifo(path_.constData(), 0644) == 0;
        if (made_)
            rescue_ = std::thread([this, rescueAfter] { Rescue(rescueAfter); });
    }
    ~NamedPipe()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        stopped_.notify_all();
        if (rescue_.joinable())
            rescue_.join();
        if (made_)
            ::unlink(path_.constData());
    }
    NamedPipe(const NamedPipe &) = delete;
    NamedPipe &operator=(const NamedPipe &) = delete;

    bool made() const { return made_; }
    // A reader had opened the pipe and was released by the rescue.
    bool rescued() const { return rescued_; }

private:
    void Rescue(std::chrono::seconds after)
    {
        std::unique_lock lock(mutex_);
        if (stopped_.wait_for(lock, after, [this] { return stop_; }))
            return;
        while (!stop_) {
            // Succeeds only while a reader has the pipe open.
            const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                rescued_ = true;
                ::close(fd);
            }
            stopped_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_; });
        }
    }

    QByteArray path_;
    bool made_ = false;
    std::atomic<bool> rescued_{false};
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::thread rescue_;
};

} // namespace fixtures
