#pragma once

#include "encode/core/EncoderLineRules.h"

#include <QString>
#include <QtGlobal>

#include <atomic>

// The check an encoder's output passes before its run counts as done: the
// encoders are programs outside the application, so their exit status alone
// is not taken for a whole file. The new MP3 file is decoded whole with
// libmpg123 and compared with what the run asked for and with its source.

// What a run asked the encoder to write, as its command line says it.
struct OutputExpectation {
    int layer = 0; // 1, 2 or 3; 0 when the command line asks for none
    enum class Channels {
        Any,
        Mono,
        Stereo
    } channels = Channels::Any; // Stereo: two unless the source is mono
    int bitrateKbps = 0;        // the whole stream's bitrate; 0 when none is asked
    QString modeText;           // the mode box's text, for the reason
};

// The expectation of a run of `kind` with the Configure page's mode, bitrate
// and layer texts. Mf98Enc is asked for the layer of its -L option (Layer III
// without one) and for twice its per-channel bitrate but in mono; BladeEnc and
// Plugger take no layer and write Layer III at the bitrate given.
OutputExpectation ExpectedOutput(EncoderKind kind, const QString &mode, const QString &bitrate,
                                 const QString &layer);
// The expectations of Mf98Enc and of the Layer III encoders (BladeEnc and
// Plugger), one by one.
OutputExpectation Mf98EncExpectation(const QString &mode, const QString &bitrate, const QString &layer);
OutputExpectation Layer3Expectation(const QString &mode, const QString &bitrate, const QString &layer);

// Whole: one thread decodes the stream from start to end. InHalves: two
// threads decode one half each and the halves are put together; the result
// is the same, in about half the time on two cores.
enum class OutputDecoding { Whole, InHalves };


struct OutputVerdict {
    bool passed = false;
    bool aborted = false; // the check was called off before it ended
    QString reason;       // with !passed && !aborted: what is wrong, in words
};

// Decodes `output` whole and checks it: it decodes from start to end without
// an error; every frame has the layer asked; its channel count fits the mode
// asked; a constant-bitrate stream has the bitrate asked; and it holds as much
// sound as `source` (the WAV file encoded), not less and at most two frames
// (2 x 1152 samples at the output's rate) more. `abort` is polled between
// frames; when it is raised the check ends with aborted set. `decoding` says
// how many threads decode the output.
OutputVerdict CheckEncodedOutput(const QString &output, const QString &source,
                                 const OutputExpectation &expected, const std::atomic_bool *abort = nullptr,
                                 OutputDecoding decoding = OutputDecoding::InHalves);

// What a decode of an MPEG stream found.
struct DecodedOutput {
    QString openError; // the file cannot be opened or read, in words
    QString error;     // libmpg123's reason when a frame failed
    bool aborted = false;
    int rate = 0;       // the last format's rate
    int channels = 0;   // the last frame's channel count
    qint64 samples = 0; // per channel
    int frames = 0;
    int firstLayer = 0;
    int otherLayer = 0;    // a frame of another layer than the first, when any
    int lowestBitrate = 0; // kbit/s, over the frames that give one
    int highestBitrate = 0;
    bool monoFrames = false;
    bool stereoFrames = false;
    int pieces = 1; // decoded in one piece, or in two at once
};

// Decodes `path` from start to end, strictly (a lost frame sync is an error),
// with the encoder's delay and padding trimmed where the stream says them.
DecodedOutput DecodeOutput(const QString &path, OutputDecoding decoding,
                           const std::atomic_bool *abort = nullptr);

// The largest amount of sound, in samples at the output's rate, that an
// output may hold beyond its source's.
constexpr qint64 kMaxExtraSamples = 2 * 1152;
