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
// A regular file is written under its partial name (files/core/PartialName.h),
// made afresh (never through a link, never a file that was there) and locked
// (flock) from its creation until Close has named or removed it, so that a
// clean-up of leftovers can tell a live part file from one a killed run left.
// A leftover there is removed first; a locked one belongs to a live run and is
// left alone. Close, once everything is on disk, deals with it by its ending:
// - Replace: the whole input is in; renamed over whatever has the final name;
// - KeepIfFree: cut short (a Stop); named only when nothing has the final
//   name, else removed, so an existing file is never replaced by a shorter one;
// - Drop (from Create on, until a play writes into it), and after any failure:
//   removed.
// An existing file under the final name thus stays, byte for byte, until a
// complete successor replaces it; the path never names a cut-off file, also
// when the program is killed.
class PcmFileOutput {
public:
    enum class Ending { Drop, KeepIfFree, Replace };

    PcmFileOutput() = default;
    ~PcmFileOutput();
    PcmFileOutput(const PcmFileOutput &) = delete;
    PcmFileOutput &operator=(const PcmFileOutput &) = delete;

    // Each returns an empty text on success, else the reason in plain words.
    QString create(OutputTarget::Format format, const QString &path);
    QString setFormat(long sampleRate, int channels); // once, before the first samples
    QString Write(const qint16 *samples, std::size_t count);
    QString finish(); // everything written so far on disk, the header telling it
    QString close();  // Finish, then close; nothing more can be written

    void setEnding(Ending ending) { ending_ = ending; }
    Ending ending() const { return ending_; }

    bool isOpen() const { return fd_ >= 0; }
    bool hasFormat() const { return formatSet_; }

    // libsndfile's virtual I/O reaches the buffered descriptor through these.
    qint64 virtualLength();
    qint64 virtualSeek(qint64 offset, int whence);
    qint64 virtualRead(void *data, qint64 count);
    qint64 virtualWrite(const void *data, qint64 count);
    qint64 virtualTell() const { return position_ + qint64(buffer_.size()); }

private:
    bool Flush();
    void fail(int code);
    QString openPartial();
    void publish();

    OutputTarget::Format format_ = OutputTarget::Format::Wav;
    int fd_ = -1;
    sf_private_tag *sndfile_ = nullptr;
    bool formatSet_ = false;
    std::vector<char> buffer_; // bytes waiting to be written at position_
    qint64 position_ = 0;      // file position where buffer_ starts
    qint64 writebackFrom_ = 0; // the first byte whose write to disk has not been started
    QString error_;            // the first failure; every later call reports it
    QString writtenPath_;      // the file being written
    QString finalPath_;        // the name it gets on Close; empty when written in place
    Ending ending_ = Ending::Drop;
};
