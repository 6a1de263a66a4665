#pragma once

#include <QIODevice>
#include <QMutex>

#include <functional>
#include <vector>

// The bounded hand-over of samples from the decoding thread to a sound sink
// that pulls them on the owner's thread. The decoding thread puts in what fits
// (never waiting); the sink reads what is there. `roomMade` runs on the
// reader's thread, without the buffer's lock, whenever a read made room, so
// that the writer can be woken. Once closed, puts take nothing.
class SoundBuffer : public QIODevice {
    Q_OBJECT
public:
    explicit SoundBuffer(std::size_t capacity, std::function<void()> roomMade);

    // Decoding thread. Bytes taken (0 when full or closed).
    std::size_t put(const char *data, std::size_t count);
    void finish();      // no more data follows
    void closeBuffer(); // puts take nothing any more
    bool isClosed() const;
    bool drained() const; // finished and every byte read
    bool hasRoom() const;
    void setLimit(std::size_t bytes); // holds at most this much (up to its capacity)

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

signals:
    // Emitted from the reading or finishing thread when the last byte has
    // been read after finish().
    void drainedOut();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    mutable QMutex mutex_;
    std::vector<char> ring_;
    std::size_t head_ = 0; // next byte to read
    std::size_t filled_ = 0;
    std::size_t limit_ = 0; // bytes held at most
    bool finished_ = false;
    bool closed_ = false;
    bool drainedTold_ = false;
    const std::function<void()> roomMade_;
};
