/*
 * Reads a WAV file through libsndfile on an open file descriptor and serves it as a sequential,
 * read-only QIODevice in the sink's format. setOutputFormat builds the converter from the channel
 * count and rate that openFile found, then opens the device. Each read decodes pieces of up to
 * 4096 frames into floats, converts them into pending_ and hands out bytes from its front. rewind
 * starts again from frame 0 and zeroes the shared progress counter.
 */
#include "decode/sound/WavStream.h"

#include "files/core/InputFile.h"

#include <QFile>
#include <QFileInfo>

#include <sndfile.h>
#include <unistd.h>

namespace {

constexpr qint64 kPieceFrames = 4096;

bool IsWav(int format)
{
    const int type = format & SF_FORMAT_TYPEMASK;
    return type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX || type == SF_FORMAT_RF64;
}

} // namespace

WavStream::WavStream() = default;

WavStream::~WavStream()
{
    if (file_)
        sf_close(file_);
    if (fd_ >= 0)
        ::close(fd_);
}

QString WavStream::openFile(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("no file name is given");
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("it is a directory, not a WAV file");
    if (!info.exists())
        return QStringLiteral("the file does not exist");
    QString reason;
    fd_ = OpenInputFile(path, &reason); // a named pipe is refused, never waited for
    if (fd_ < 0)
        return reason;
    SF_INFO format{};
    file_ = sf_open_fd(fd_, SFM_READ, &format, SF_FALSE); // the descriptor stays ours to close
    // On a failed open, sf_strerror(nullptr) gives libsndfile's last error text; fd_ stays open
    // and is closed by the destructor.
    if (!file_)
        return QString::fromLocal8Bit(sf_strerror(nullptr)).trimmed();
    // Only WAV, WAVEX and RF64 containers pass. file_ is closed and nulled so the destructor does
    // not close it again, while fd_ is left for the destructor.
    if (!IsWav(format.format)) {
        sf_close(file_);
        file_ = nullptr;
        return QStringLiteral("it is not a WAV file");
    }
    if (format.channels < 1 || format.samplerate < 1) {
        sf_close(file_);
        file_ = nullptr;
        return QStringLiteral("its header gives no channels or no sample rate");
    }
    channels_ = format.channels;
    sampleRate_ = format.samplerate;
    frames_ = format.frames;
    return {};
}

void WavStream::setOutputFormat(const QAudioFormat &format)
{
    converter_ = std::make_unique<PcmConverter>(channels_, sampleRate_, format);
    // One piece holds kPieceFrames interleaved frames: with 2 channels that is 4096 × 2 = 8192
    // floats.
    piece_.assign(size_t(kPieceFrames * channels_), 0.0f);
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void WavStream::rewind()
{
    if (file_)
        sf_seek(file_, 0, SEEK_SET);
    if (converter_)
        converter_->reset();
    pending_.clear();
    ended_ = false;
    progress_->store(0);
    // Reopens only when setOutputFormat has run and the device has since been closed.
    if (converter_ && !isOpen())
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool WavStream::fill(qint64 wanted)
{
    // Reads until pending_ holds at least `wanted` bytes or the file runs out. ended_ then stays
    // set until rewind, so later calls read nothing more.
    while (!ended_ && pending_.size() < wanted) {
        // Without an open file the read counts as 0 frames, which ends the stream at once.
        const sf_count_t got = file_ ? sf_readf_float(file_, piece_.data(), kPieceFrames) : 0;
        if (got <= 0) {
            ended_ = true;
            break;
        }
        // progress_ counts file frames before conversion, so it can be compared with frames().
        progress_->fetch_add(got);
        converter_->convert(piece_.data(), got, pending_);
    }
    return !pending_.isEmpty();
}

qint64 WavStream::readData(char *data, qint64 maxSize)
{
    if (!converter_ || maxSize <= 0)
        return 0;
    fill(maxSize);
    // Fewer than maxSize bytes come back only near the end; once the file is done and pending_ is
    // empty, the result is 0.
    const qint64 count = std::min<qint64>(maxSize, pending_.size());
    memcpy(data, pending_.constData(), size_t(count));
    pending_.remove(0, count);
    return count;
}

bool WavStream::atEnd() const
{
    return ended_ && pending_.isEmpty() && QIODevice::bytesAvailable() == 0;
}

qint64 WavStream::bytesAvailable() const
{
    // Whatever the sink asks for is there until the end.
    return atEnd() ? 0 : pending_.size() + 64 * 1024 + QIODevice::bytesAvailable();
}
