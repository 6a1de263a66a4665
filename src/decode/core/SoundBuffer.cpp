/*
 * Moves bytes from a writer to a QIODevice reader through a fixed-size ring guarded by one mutex.
 * head_ marks the next byte to read, and filled_ counts the bytes held, which limit_ caps at or
 * below the capacity. put copies into the ring after the held bytes, and readData copies out from
 * head_, each wrapping at the ring's end. drainedOut is emitted once, by whichever of finish and
 * readData first sees the buffer finished and empty, as drainedTold_ records.
 */
#include "decode/core/SoundBuffer.h"

#include <algorithm>
#include <cstring>

SoundBuffer::SoundBuffer(std::size_t capacity, std::function<void()> roomMade)
    : ring_(capacity)
    , limit_(capacity)
    , roomMade_(std::move(roomMade))
{
    // Unbuffered keeps QIODevice from holding bytes of its own, so bytesAvailable is the ring's
    // count.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

std::size_t SoundBuffer::put(const char *data, std::size_t count)
{
    QMutexLocker lock(&mutex_);
    if (closed_ || finished_)
        return 0;
    // After setLimit has lowered limit_ below filled_, the inner min makes the room 0: limit 1000
    // with 1200 held takes nothing.
    const std::size_t take = std::min(count, limit_ - std::min(limit_, filled_));
    std::size_t tail = (head_ + filled_) % ring_.size();
    std::size_t done = 0;
    while (done < take) {
        // Example: capacity 8, tail 6, 5 bytes to take: 2 go to 6 and 7, then 3 to 0 through 2.
        const std::size_t part = std::min(take - done, ring_.size() - tail);
        std::memcpy(ring_.data() + tail, data + done, part);
        done += part;
        tail = (tail + part) % ring_.size();
    }
    filled_ += take;
    return take;
}

void SoundBuffer::finish()
{
    bool empty = false;
    {
        QMutexLocker lock(&mutex_);
        finished_ = true;
        empty = filled_ == 0 && !drainedTold_;
        drainedTold_ = drainedTold_ || empty;
    }
    if (empty)
        emit drainedOut();
}

void SoundBuffer::closeBuffer()
{
    {
        QMutexLocker lock(&mutex_);
        closed_ = true;
        // Unread bytes are dropped, and roomMade_ wakes a waiting writer so it finds the buffer
        // closed.
        filled_ = 0;
    }
    if (roomMade_)
        roomMade_();
}

bool SoundBuffer::isClosed() const
{
    QMutexLocker lock(&mutex_);
    return closed_;
}

bool SoundBuffer::drained() const
{
    QMutexLocker lock(&mutex_);
    return finished_ && filled_ == 0;
}

bool SoundBuffer::hasRoom() const
{
    QMutexLocker lock(&mutex_);
    return closed_ || filled_ < limit_;
}

void SoundBuffer::setLimit(std::size_t bytes)
{
    QMutexLocker lock(&mutex_);
    // At least 1 byte, so a limit of 0 cannot leave put with no room at all.
    limit_ = std::clamp<std::size_t>(bytes, 1, ring_.size());
}

qint64 SoundBuffer::bytesAvailable() const
{
    QMutexLocker lock(&mutex_);
    return qint64(filled_);
}

qint64 SoundBuffer::readData(char *data, qint64 maxSize)
{
    std::size_t done = 0;
    bool drainedNow = false;
    {
        QMutexLocker lock(&mutex_);
        // A negative maxSize reads nothing.
        const std::size_t take = std::min(filled_, std::size_t(std::max<qint64>(maxSize, 0)));
        while (done < take) {
            const std::size_t part = std::min(take - done, ring_.size() - head_);
            std::memcpy(data + done, ring_.data() + head_, part);
            done += part;
            head_ = (head_ + part) % ring_.size();
        }
        filled_ -= take;
        if (finished_ && filled_ == 0 && !drainedTold_)
            drainedNow = drainedTold_ = true;
    }
    // Both callbacks run after the lock is released.
    if (done > 0 && roomMade_)
        roomMade_();
    if (drainedNow)
        emit drainedOut();
    return qint64(done);
}
