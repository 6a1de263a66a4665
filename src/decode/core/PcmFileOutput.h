#pragma once

#include "decode/core/OutputTarget.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <vector>

struct sf_private_tag;

// A file that receives 16-bit samples: "wav", a 16-bit PCM WAV file written by
// libsndfile, or "raw", the samples alone as signed little-endian interleaved
// 16-bit values. The file is made by Create; a WAV file gets its header as
// soon as the sample rate and channel count are known, and Finish brings the
// header up to the samples written so far, so the file is a valid WAV file of
// its real length also when the decode stops early. Writes go through a buffer
// of our own; every failure carries the system's reason.
//
// A regular file is written under its partial name (common/PartialName.h) and
// only Close, once everything is on disk, renames it to the path asked for:
// the path never names a cut-off file, also when the program is killed. A
// file that failed is removed on Close instead.
class PcmFileOutput {
public:
    PcmFileOutput() = default;
    ~PcmFileOutput();
    PcmFileOutput(const PcmFileOutput &) = delete;
    PcmFileOutput &operator=(const PcmFileOutput &) = delete;

    // Each returns an empty text on success, else the reason in plain words.
    QString Create(OutputTarget::Format format, const QString &path);
    QString SetFormat(long sampleRate, int channels);   // once, before the first samples
    QString Write(const qint16 *samples, std::size_t count);
    QString Finish();   // everything written so far on disk, the header telling it
    QString Close();    // Finish, then close; nothing more can be written

    bool isOpen() const { return fd_ >= 0; }
    bool hasFormat() const { return formatSet_; }

    // libsndfile's virtual I/O reaches the buffered descriptor through these.
    qint64 VirtualLength();
    qint64 VirtualSeek(qint64 offset, int whence);
    qint64 VirtualRead(void *data, qint64 count);
    qint64 VirtualWrite(const void *data, qint64 count);
    qint64 VirtualTell() const { return position_ + qint64(buffer_.size()); }

private:
    bool Flush();
    void Fail(int code);

    OutputTarget::Format format_ = OutputTarget::Format::Wav;
    int fd_ = -1;
    sf_private_tag *sndfile_ = nullptr;
    bool formatSet_ = false;
    std::vector<char> buffer_;   // bytes waiting to be written at position_
    qint64 position_ = 0;        // file position where buffer_ starts
    qint64 writebackFrom_ = 0;   // the first byte whose write to disk has not been started
    QString error_;              // the first failure; every later call reports it
    QString writtenPath_;        // the file being written
    QString finalPath_;          // the name it gets on Close; empty when written in place
};
