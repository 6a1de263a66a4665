#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>

struct mpg123_handle_struct;

// One MPEG audio file read as a stream through libmpg123 and decoded into
// 16-bit signed native-endian interleaved samples at the source's own rate and
// channel count, with libmpg123's defaults otherwise (gapless trimming of
// encoder delay and padding where a LAME tag tells them), the same as the
// mpg123 program writes with -w. Memory stays flat whatever the file's length.
class MpegInput {
public:
    MpegInput() = default;
    ~MpegInput();
    MpegInput(const MpegInput &) = delete;
    MpegInput &operator=(const MpegInput &) = delete;

    // Opens `path` and finds its first audio frame. Empty on success, else the
    // reason in plain words (the system's reason when the file cannot be
    // opened). Only a regular file (or a link to one) is read: a named pipe or
    // a device is refused at once, without waiting for a writer.
    QString Open(const QString &path);
    // Back to the beginning of the file; empty on success, else the reason.
    QString Rewind();
    void Close();
    bool isOpen() const { return handle_ != nullptr; }

    long sampleRate() const { return rate_; }
    int channels() const { return channels_; }

    enum class Read { Data, End, Failed };
    // Decodes up to `capacity` bytes of samples into `buffer`; `got` tells how
    // many. End once the whole input is consumed (with the last samples in
    // `got`); Failed with the reason in *reason.
    Read ReadSamples(unsigned char *buffer, std::size_t capacity, std::size_t &got, QString *reason);

    // Input bytes consumed so far and the file's size.
    quint64 consumed() const;
    quint64 size() const { return size_; }
    // True until samples have been read since opening or rewinding.
    bool atStart() const { return atStart_; }

private:
    QString Start();

    mpg123_handle_struct *handle_ = nullptr;
    int fd_ = -1;
    quint64 size_ = 0;
    long rate_ = 0;
    int channels_ = 0;
    bool atStart_ = true;
};
