/*
 * Records an engine's notifications and gives tests WAV and reference-decode helpers to compare
 * against. Each notification becomes an EngineEvent appended to the recorder's list. The recorder
 * also counts deliveries that arrive while a handler runs or on another thread. WaitFor and Settle
 * pump the event loop so queued notifications reach the recorder. The other helpers run mpg123 for
 * a reference WAV, read WAV samples through libsndfile, or walk the RIFF chunks by hand.
 */
#include "EngineFixtures.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <sndfile.h>

namespace fixtures {

EngineRecorder::EngineRecorder(DecodeEngine &engine)
{
    // Each lambda fills only the fields of its kind, leaves the rest at their defaults, and
    // funnels the event through handle.
    connect(&engine, &DecodeEngine::notifyPlayerState, this, [this](int state) {
        EngineEvent event;
        event.kind = EngineEvent::State;
        event.state = state;
        handle(event);
    });
    connect(&engine, &DecodeEngine::notifyInputPosition, this, [this](quint32 offset, quint32 range) {
        EngineEvent event;
        event.kind = EngineEvent::Position;
        event.offset = offset;
        event.range = range;
        handle(event);
    });
    connect(&engine, &DecodeEngine::notifyError, this,
            [this](DecodeEngine::Failure failure, const QString &reason) {
                EngineEvent event;
                event.kind = EngineEvent::Error;
                event.failure = failure;
                event.reason = reason;
                handle(event);
            });
}

void EngineRecorder::handle(const EngineEvent &event)
{
    // inHandler_ stays true while onEvent runs, so a notification delivered from inside the
    // callback, for example by event processing there, counts as reentered.
    if (inHandler_)
        ++reentered;
    if (QThread::currentThread() != thread())
        ++offThread;
    inHandler_ = true;
    events.append(event);
    if (onEvent)
        onEvent(event);
    inHandler_ = false;
}

bool EngineRecorder::WaitFor(const std::function<bool()> &done, int ms)
{
    // Polls every 2 ms while qWait processes events, so queued notifications can arrive. done() is
    // checked once more after the deadline, so a success at the last moment still counts. With ms
    // of 0, done() is checked once.
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(2);
    return done();
}

bool EngineRecorder::WaitForEnd(int ms)
{
    return WaitFor([this] { return states().contains(3) || !errors().isEmpty(); }, ms);
}

void EngineRecorder::Settle()
{
    // Each delivery schedules the next one: a few turns deliver everything.
    for (int turn = 0; turn < 200; ++turn)
        QCoreApplication::processEvents();
}

QList<int> EngineRecorder::states() const
{
    QList<int> out;
    for (const EngineEvent &event : events)
        if (event.kind == EngineEvent::State)
            out.append(event.state);
    return out;
}

QList<EngineEvent> EngineRecorder::errors() const
{
    QList<EngineEvent> out;
    for (const EngineEvent &event : events)
        if (event.kind == EngineEvent::Error)
            out.append(event);
    return out;
}

QList<EngineEvent> EngineRecorder::positions() const
{
    QList<EngineEvent> out;
    for (const EngineEvent &event : events)
        if (event.kind == EngineEvent::Position)
            out.append(event);
    return out;
}

void DecodeLikeTheWindow(DecodeEngine &engine, const QString &input, const QString &target,
                         EngineRecorder &recorder)
{
    engine.priority(2);
    engine.inputOpen(input);
    engine.outputOpen(target);
    engine.play();
    recorder.WaitForEnd();
    engine.priority(2);
    engine.inputClose();
    engine.outputClose();
    engine.setOutputName(QString());
    // Delivers whatever the closing calls posted, so those notifications are in events when this
    // returns.
    recorder.Settle();
}

bool ReferenceDecode(const QString &input, const QString &wavOut, const QStringList &options)
{
    // Removing first keeps a stale file from an earlier run from looking like success. The exit
    // code is ignored; only the file's existence counts.
    QFile::remove(wavOut);
    QProcess mpg123;
    mpg123.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mpg123.start(QStringLiteral("/usr/bin/mpg123"),
                 QStringList{QStringLiteral("-q")} + options
                     + QStringList{QStringLiteral("-w"), wavOut, input});
    mpg123.waitForFinished(-1);
    return QFile::exists(wavOut);
}

WavContent ReadWav(const QString &path)
{
    WavContent content;
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    // On a failed open, ok stays false and every other field stays zero.
    if (!file)
        return content;
    content.channels = info.channels;
    content.sampleRate = info.samplerate;
    content.format = info.format;
    // Samples are interleaved: 2 s of stereo at 44100 Hz gives 88200 frames and 176400 shorts.
    content.samples.resize(size_t(info.frames * info.channels));
    const sf_count_t got = sf_readf_short(file, content.samples.data(), info.frames);
    sf_close(file);
    content.ok = got == info.frames;
    return content;
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray WavDataChunk(const QString &path)
{
    const QByteArray bytes = FileBytes(path);
    qsizetype at = 12; // after "RIFF", its size and "WAVE"
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (id == "data")
            return bytes.mid(at + 8, qsizetype(size));
        // Chunk bodies are padded to even length. A "fmt " chunk of size 16 advances by 24; one of
        // size 5 advances by 14. Returns empty when no data chunk is found.
        at += 8 + qsizetype(size) + qsizetype(size & 1);
    }
    return {};
}

} // namespace fixtures
