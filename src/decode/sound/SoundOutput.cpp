/*
 * Runs the owner's side of one sound play. start builds a 16-bit format for the default device,
 * makes a SoundSink, forwards its two signals and adopts it onto the SoundThread. After that,
 * start, suspend and resume only post calls to the sink, which run there in order.
 */
#include "decode/sound/SoundOutput.h"

#include "decode/sound/SoundSink.h"
#include "decode/sound/SoundThread.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QMediaDevices>

SoundOutput::SoundOutput(std::shared_ptr<SoundBuffer> buffer, SoundThread &thread, QObject *parent)
    : SoundPlay(parent)
    , buffer_(std::move(buffer))
    , thread_(thread)
{}

SoundOutput::~SoundOutput()
{
    // Closing the buffer first makes a posted start that has not run yet return without opening
    // the device.
    buffer_->closeBuffer();
    if (sink_)
        thread_.release(sink_);
}

QString SoundOutput::start(long sampleRate, int channels)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return QStringLiteral("No sound output device is available");
    QAudioFormat format;
    format.setSampleRate(int(sampleRate));
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    sink_ = new SoundSink(buffer_);
    connect(sink_, &SoundSink::played, this, &SoundOutput::played);
    connect(sink_, &SoundSink::failed, this, &SoundOutput::failed);
    thread_.adopt(sink_);
    SoundSink *sink = sink_;
    // A suspend that comes before start is kept in suspended_ and passed on, so the sink starts
    // suspended.
    const bool suspended = suspended_;
    thread_.post([sink, device, format, suspended] { sink->start(device, format, suspended); });
    return {};
}

void SoundOutput::suspend()
{
    suspended_ = true;
    if (SoundSink *sink = sink_)
        thread_.post([sink] { sink->suspend(); });
}

void SoundOutput::resume()
{
    suspended_ = false;
    if (SoundSink *sink = sink_)
        thread_.post([sink] { sink->resume(); });
}
