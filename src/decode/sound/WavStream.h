#pragma once

#include "decode/sound/PcmConverter.h"

#include <QAudioFormat>
#include <QIODevice>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

struct sf_private_tag;

// A WAV file read by libsndfile as a stream of a sound device's format: any
// WAV libsndfile reads (8-, 16-, 24-, 32-bit, float; any channel count and
// rate), converted piece by piece, so memory stays flat whatever the length.
// Made on one thread (where open tells its reason) and read on another (the
// sink's); the frames handed out can be read from anywhere.
class WavStream : public QIODevice {
    Q_OBJECT
public:
    WavStream();
    ~WavStream() override;

    // Opens the file; empty on success, else the reason in plain words. Only a
    // regular file (or a link to one) is read: a named pipe or a device is
    // refused at once, without waiting for a writer.
    QString openFile(const QString &path);
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    qint64 frames() const { return frames_; }

    // The device's format to convert to; opens the stream for reading.
    void setOutputFormat(const QAudioFormat &format);
    // Back to the first frame.
    void rewind();

    // File frames read so far (shared, readable on any thread).
    std::shared_ptr<std::atomic<qint64>> progress() const { return progress_; }

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    bool fill(qint64 wanted);

    int fd_ = -1; // the open file, read by file_
    sf_private_tag *file_ = nullptr;
    int channels_ = 0;
    int sampleRate_ = 0;
    qint64 frames_ = 0;
    bool ended_ = false;
    std::unique_ptr<PcmConverter> converter_;
    std::vector<float> piece_;
    QByteArray pending_; // converted, not yet read
    std::shared_ptr<std::atomic<qint64>> progress_ = std::make_shared<std::atomic<qint64>>(0);
};
