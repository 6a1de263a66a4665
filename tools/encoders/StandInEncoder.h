#pragma once

// The encoding core shared by the three stand-in encoder programs: reads a
// 16-bit PCM WAV file in blocks through libsndfile and writes an MPEG audio
// file with LAME (Layer III), TwoLAME (Layer II) or our own Layer I encoder
// (layer1/). Plain C++, no Qt, so the programs stay small.
#include <cstdint>
#include <functional>
#include <string>

namespace standin {

enum class Layer { I, II, III };
enum class ChannelMode { Stereo, JointStereo, DualChannel, Mono };

struct Request {
    std::string source; // WAV file to read
    std::string output; // MPEG audio file to write (created or truncated)
    Layer layer = Layer::III;
    ChannelMode mode = ChannelMode::JointStereo;
    int bitrateKbps = 128; // total bitrate of the stream
};

// Reported after every block read from the source.
struct Progress {
    std::int64_t sourceBytesRead = 0;  // reaches sourceBytesTotal at the end
    std::int64_t sourceBytesTotal = 0; // the source file's length
    std::int64_t samplesDone = 0;      // per channel
    std::int64_t samplesTotal = 0;
    int percent() const { return samplesTotal > 0 ? int(samplesDone * 100 / samplesTotal) : 100; }
};

enum class Failure {
    None,
    SourceUnreadable, // missing, unreadable, empty or not a sound file at all
    NotWav,           // a sound file, but not a WAV file
    Not16Bit,         // a WAV file whose samples are not 16-bit PCM
    Unsupported,      // channel count, sample rate or bitrate the encoder cannot take
    SameFile,         // the output names the source itself
    OutputFailed,     // the output cannot be created or written
    ReadFailed,       // the source broke off while reading
    NoSamples,        // a WAV file without a single sample
};

struct Result {
    Failure failure = Failure::None;
    std::string message; // a readable reason when failure != None
    bool ok() const { return failure == Failure::None; }
};

using ProgressFn = std::function<void(const Progress &)>;

// Told when the output file has been created and when it is complete or
// removed again, so that a program can remove a partial output when it is
// stopped halfway. Either may be empty.
struct OutputWatch {
    std::function<void(const std::string &path)> writing;
    std::function<void()> finished;
};

// Encodes request.source into request.output. The source must be a WAV file
// of 16-bit PCM samples, mono or stereo, at a rate the encoder takes; a mono
// source gives a mono stream whatever the mode asks for. The stream keeps the
// source's sample rate and the asked bitrate and mode exactly: what the encoder
// would write otherwise is refused (Unsupported), with the rate and the
// bitrates that can be written there in the message. A source without samples
// is refused (NoSamples).
// The output is written under PartialNameOf(output), flushed to disk and
// renamed to its final name only when complete, so the final name never holds
// a cut-off file; a partial file that a killed run left is removed first. On
// failure no output is left behind (the partial file is removed). `watch`
// hears which partial file is being written, so that the program's signal
// handlers can remove it. Touches no process-wide state (signals, globals),
// so it can be called in-process any number of times.
Result Encode(const Request &request, const ProgressFn &progress, const OutputWatch &watch = {});

// The name an output grows under: "." + its name + ".tonewright-part", beside it.
std::string PartialNameOf(const std::string &output);

// Parses a whole positive decimal number ("128"); false for anything else.
bool ParseBitrate(const std::string &text, int &value);

// Upper-cases the ASCII letters of a text.
std::string UpperAscii(std::string text);

// Writes one line to standard output (with LF) and flushes it, so that a
// reader on the other end of a pipe sees it at once.
void PrintLine(const std::string &line);

// Writes a message to standard error after flushing standard output.
void PrintError(const std::string &line);

// The name part of a path (after its last '/'; the whole path without one)
// with its suffix replaced by "mp3", by the application's rule: the suffix is
// the text after the name's last dot unless that dot starts the name; a name
// without one gets ".mp3" appended ("a.b.wave" gives "a.b.mp3", "tune"
// "tune.mp3", ".hidden" ".hidden.mp3").
std::string Mp3NameOf(const std::string &path);

} // namespace standin
