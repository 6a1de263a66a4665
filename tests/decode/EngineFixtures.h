#pragma once

// Helpers of the decoding engine's tests: a recorder of the engine's
// notifications, the mpg123 program's own decode for comparison, and WAV
// files read back sample for sample.
#include "decode/core/DecodeEngine.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace fixtures {

// One notification as the owner saw it.
struct EngineEvent {
    enum Kind { State, Position, Error } kind = State;
    int state = 0;
    quint32 offset = 0;
    quint32 range = 0;
    DecodeEngine::Failure failure = DecodeEngine::Failure::Input;
    QString reason;
};

// Records every notification of an engine and checks that none arrives while
// a handler runs or on another thread than the recorder's.
class EngineRecorder : public QObject {
public:
    explicit EngineRecorder(DecodeEngine &engine);

    QList<EngineEvent> events;
    int reentered = 0;
    int offThread = 0;
    std::function<void(const EngineEvent &)> onEvent; // runs inside the handler

    // Waits (up to a generous limit against hangs) for state 3 or an error.
    bool WaitForEnd(int ms = 120000);
    bool WaitFor(const std::function<bool()> &done, int ms = 120000);
    // Delivers what the engine has posted so far.
    void Settle();

    QList<int> states() const;
    QList<EngineEvent> errors() const;
    QList<EngineEvent> positions() const;

private:
    void handle(const EngineEvent &event);
    bool inHandler_ = false;
};

// The whole decode the way the decoding window drives it: open, play, wait
// for the end or a failure, then clean up in the window's order.
void DecodeLikeTheWindow(DecodeEngine &engine, const QString &input, const QString &target,
                         EngineRecorder &recorder);

// Runs `mpg123 [options] -w out in`; false when it wrote no file.
bool ReferenceDecode(const QString &input, const QString &wavOut, const QStringList &options = {});

// A WAV file's format and samples, read by libsndfile.
struct WavContent {
    bool ok = false;
    int channels = 0;
    int sampleRate = 0;
    int format = 0; // libsndfile's format word
    std::vector<short> samples;
    qint64 frames() const { return channels ? qint64(samples.size()) / channels : 0; }
};
WavContent ReadWav(const QString &path);

// The bytes of a file (the raw output), or of a WAV file's data chunk.
QByteArray FileBytes(const QString &path);
QByteArray WavDataChunk(const QString &path);

} // namespace fixtures
