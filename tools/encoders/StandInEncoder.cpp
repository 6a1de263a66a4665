#include "StandInEncoder.h"

#include "Layer1Encoder.h"
#include "ListedNumbers.h"

#include <lame/lame.h>
#include <sndfile.h>
#include <twolame.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace standin {

namespace {

// Frames read per block: large enough that reading costs nothing next to the
// encoding, small enough that progress moves in steps of a fraction of a second.
constexpr sf_count_t kBlockFrames = 16384;

// Lets unique_ptr close the libsndfile handle on every return path of Encode, the early failures
// included.
struct SndFileCloser {
    void operator()(SNDFILE *file) const { sf_close(file); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

// One MPEG audio encoder behind a common face.
class MpegWriter {
public:
    // Encode calls encode once per block, then flush once, then headerFrame; each count returned
    // is the number of bytes at the front of out, and a negative count becomes an OutputFailed
    // result.
    virtual ~MpegWriter() = default;
    // Encodes `frames` interleaved frames; returns the bytes made or -1.
    virtual int encode(const short *pcm, int frames, std::vector<unsigned char> &out) = 0;
    // Writes what the encoder still holds after the last block.
    virtual int flush(std::vector<unsigned char> &out) = 0;
    // Bytes to put over the start of the file once everything is written
    // (LAME's Info frame); empty when none.
    virtual std::vector<unsigned char> headerFrame() { return {}; }
};

// Owns the lame_t it is given and closes it when destroyed, so whoever hands the flags over must
// not close them too.
class LameWriter : public MpegWriter {
public:
    explicit LameWriter(lame_t flags, int channels)
        : flags_(flags)
        , channels_(channels)
    {}
    ~LameWriter() override { lame_close(flags_); }

    int encode(const short *pcm, int frames, std::vector<unsigned char> &out) override
    {
        // The worst-case bound LAME asks for: 1.25 times the samples plus 7200 bytes, e.g. a block
        // of 16384 frames gets 20480 + 7200 = 27680 bytes.
        out.resize(size_t(frames) * 5 / 4 + 7200);
        // Stereo samples arrive interleaved; for a one-channel stream the same buffer is passed as
        // both left and right input.
        if (channels_ == 2)
            return lame_encode_buffer_interleaved(flags_, const_cast<short *>(pcm), frames, out.data(),
                                                  int(out.size()));
        return lame_encode_buffer(flags_, pcm, pcm, frames, out.data(), int(out.size()));
    }
    int flush(std::vector<unsigned char> &out) override
    {
        // 7200 bytes is the bound LAME asks for when flushing.
        out.resize(7200);
        return lame_encode_flush(flags_, out.data(), int(out.size()));
    }
    // Since SetUpLame asks for the tag frame, the stream starts with a frame that this result
    // later overwrites.
    std::vector<unsigned char> headerFrame() override
    {
        std::vector<unsigned char> frame(2880);
        const size_t size = lame_get_lametag_frame(flags_, frame.data(), frame.size());
        // lame_get_lametag_frame reports the size it needs when the buffer is too small, so a size
        // above 2880 leaves the frame empty and nothing is put over the file start.
        frame.resize(size <= frame.size() ? size : 0);
        return frame;
    }

private:
    lame_t flags_;
    int channels_;
};

// Never returns a negative count: out is cleared first, so its size afterwards is exactly the
// bytes this call made.
class Layer1Writer : public MpegWriter {
public:
    explicit Layer1Writer(const layer1::Settings &settings)
        : encoder_(settings)
    {}

    int encode(const short *pcm, int frames, std::vector<unsigned char> &out) override
    {
        out.clear();
        encoder_.encode(pcm, frames, out);
        return int(out.size());
    }
    int flush(std::vector<unsigned char> &out) override
    {
        out.clear();
        encoder_.flush(out);
        return int(out.size());
    }

private:
    layer1::Layer1Encoder encoder_;
};

class TwoLameWriter : public MpegWriter {
public:
    // Owns the options; the destructor closes them, so MakeWriter hands them over only once they
    // passed every check.
    explicit TwoLameWriter(twolame_options *options)
        : options_(options)
    {}
    ~TwoLameWriter() override { twolame_close(&options_); }

    int encode(const short *pcm, int frames, std::vector<unsigned char> &out) override
    {
        // The same 1.25 times margin plus 16384 spare bytes; with one channel the interleaved
        // block is simply the samples in order.
        out.resize(size_t(frames) * 5 / 4 + 16384);
        return twolame_encode_buffer_interleaved(options_, pcm, frames, out.data(), int(out.size()));
    }
    int flush(std::vector<unsigned char> &out) override
    {
        out.resize(16384);
        return twolame_encode_flush(options_, out.data(), int(out.size()));
    }

private:
    twolame_options *options_;
};

// Names used in the refusal messages.
const char *ModeName(ChannelMode mode)
{
    switch (mode) {
    case ChannelMode::Stereo:
        return "stereo";
    case ChannelMode::JointStereo:
        return "joint stereo";
    case ChannelMode::DualChannel:
        return "dual channel";
    case ChannelMode::Mono:
        return "mono";
    }
    return "?";
}

// What an encoder set up for a request will actually write.
struct Written {
    int sampleRate = 0;
    int bitrateKbps = 0;
    ChannelMode mode = ChannelMode::JointStereo;
    // Compares all three fields; a difference in any one means the encoder would not write what
    // was asked.
    bool operator==(const Written &) const = default;
};

// The bitrates of the MPEG audio tables (Layers II and III, MPEG 1, 2 and 2.5).
constexpr int kCandidateBitrates[] = {8,   16,  24,  32,  40,  48,  56,  64,  80, 96,
                                      112, 128, 144, 160, 192, 224, 256, 320, 384};

std::string LayerName(Layer layer)
{
    switch (layer) {
    case Layer::I:
        return "Layer I";
    case Layer::II:
        return "Layer II";
    case Layer::III:
        return "Layer III";
    }
    return "?";
}

// The sample rates an MPEG audio stream of the layer can carry: MPEG 1, 2 and
// (Layer III only) 2.5.
std::vector<int> SampleRatesOf(Layer layer)
{
    // Only Layer III adds the MPEG 2.5 rates 8000, 11025 and 12000.
    if (layer == Layer::III)
        return {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    return {16000, 22050, 24000, 32000, 44100, 48000};
}

MPEG_mode LameMode(ChannelMode mode)
{
    switch (mode) {
    case ChannelMode::Stereo:
        return STEREO;
    case ChannelMode::JointStereo:
        return JOINT_STEREO;
    case ChannelMode::DualChannel:
        return DUAL_CHANNEL;
    case ChannelMode::Mono:
        return MONO;
    }
    return JOINT_STEREO;
}

// Any LAME mode other than the three named maps to joint stereo.
ChannelMode FromLame(MPEG_mode mode)
{
    switch (mode) {
    case STEREO:
        return ChannelMode::Stereo;
    case DUAL_CHANNEL:
        return ChannelMode::DualChannel;
    case MONO:
        return ChannelMode::Mono;
    default:
        return ChannelMode::JointStereo;
    }
}

TWOLAME_MPEG_mode TwoLameMode(ChannelMode mode)
{
    switch (mode) {
    case ChannelMode::Stereo:
        return TWOLAME_STEREO;
    case ChannelMode::JointStereo:
        return TWOLAME_JOINT_STEREO;
    case ChannelMode::DualChannel:
        return TWOLAME_DUAL_CHANNEL;
    case ChannelMode::Mono:
        return TWOLAME_MONO;
    }
    return TWOLAME_JOINT_STEREO;
}

// Any TwoLAME mode other than the three named maps to joint stereo.
ChannelMode FromTwoLame(TWOLAME_MPEG_mode mode)
{
    switch (mode) {
    case TWOLAME_STEREO:
        return ChannelMode::Stereo;
    case TWOLAME_DUAL_CHANNEL:
        return ChannelMode::DualChannel;
    case TWOLAME_MONO:
        return ChannelMode::Mono;
    default:
        return ChannelMode::JointStereo;
    }
}

// LAME set up for the request at the given bitrate, keeping the source's
// sample rate; null when LAME refuses the settings outright.
lame_t SetUpLame(const Request &request, const SF_INFO &info, int bitrateKbps)
{
    lame_t flags = lame_init();
    if (!flags)
        return nullptr;
    lame_set_num_channels(flags, info.channels);
    // Input and output rate are set alike, so any resampling LAME still chooses shows up in
    // WhatLameWrites.
    lame_set_in_samplerate(flags, info.samplerate);
    // Without this LAME resamples to a lower rate wherever it finds the
    // bitrate low for the rate.
    lame_set_out_samplerate(flags, info.samplerate);
    lame_set_mode(flags, LameMode(request.mode));
    lame_set_VBR(flags, vbr_off);
    lame_set_brate(flags, bitrateKbps);
    // The quality the lame command-line encoder uses by default.
    lame_set_quality(flags, 3);
    // Asks LAME for the Info tag frame that headerFrame later returns.
    lame_set_bWriteVbrTag(flags, 1);
    // lame_init_params is where LAME rejects or adjusts the settings; a rejected setup is closed
    // here, so null leaves nothing to free.
    if (lame_init_params(flags) < 0) {
        lame_close(flags);
        return nullptr;
    }
    return flags;
}

// Read after lame_init_params, so the values are the ones LAME settled on, not the ones it was
// given.
Written WhatLameWrites(lame_t flags)
{
    return {lame_get_out_samplerate(flags), lame_get_brate(flags), FromLame(lame_get_mode(flags))};
}

twolame_options *SetUpTwoLame(const Request &request, const SF_INFO &info, int bitrateKbps)
{
    twolame_options *options = twolame_init();
    if (!options)
        return nullptr;
    // Keeps TwoLAME's own messages out of the program's output.
    twolame_set_verbosity(options, 0);
    twolame_set_num_channels(options, info.channels);
    twolame_set_in_samplerate(options, info.samplerate);
    twolame_set_out_samplerate(options, info.samplerate);
    twolame_set_mode(options, TwoLameMode(request.mode));
    twolame_set_bitrate(options, bitrateKbps);
    // A nonzero return means TwoLAME rejected the settings; they are closed here so a null result
    // leaves nothing to free.
    if (twolame_init_params(options) != 0) {
        twolame_close(&options);
        return nullptr;
    }
    return options;
}

Written WhatTwoLameWrites(twolame_options *options)
{
    return {twolame_get_out_samplerate(options), twolame_get_bitrate(options),
            FromTwoLame(twolame_get_mode(options))};
}

layer1::Mode Layer1Mode(ChannelMode mode)
{
    switch (mode) {
    case ChannelMode::Stereo:
        return layer1::Mode::Stereo;
    case ChannelMode::JointStereo:
        return layer1::Mode::JointStereo;
    case ChannelMode::DualChannel:
        return layer1::Mode::DualChannel;
    case ChannelMode::Mono:
        return layer1::Mode::Mono;
    }
    return layer1::Mode::JointStereo;
}

layer1::Settings Layer1SettingsFor(const Request &request, const SF_INFO &info)
{
    layer1::Settings settings;
    settings.sampleRate = info.samplerate;
    settings.inputChannels = info.channels;
    settings.mode = Layer1Mode(request.mode);
    settings.bitrateKbps = request.bitrateKbps;
    return settings;
}

// What the request asks the encoder to write.
Written Asked(const Request &request, const SF_INFO &info)
{
    // The asked rate is the source's own, since both encoders are set to write at their input
    // rate.
    return {info.samplerate, request.bitrateKbps, request.mode};
}

// Whether the layer's encoder writes exactly what is asked at that bitrate.
bool Honours(const Request &request, const SF_INFO &info, int bitrateKbps)
{
    // Builds a whole encoder only to read back what it would write, then closes it; Refusal calls
    // this once for each of the 19 table bitrates.
    Written asked = Asked(request, info);
    asked.bitrateKbps = bitrateKbps;
    if (request.layer == Layer::III) {
        lame_t flags = SetUpLame(request, info, bitrateKbps);
        if (!flags)
            return false;
        const bool same = WhatLameWrites(flags) == asked;
        lame_close(flags);
        return same;
    }
    twolame_options *options = SetUpTwoLame(request, info, bitrateKbps);
    if (!options)
        return false;
    const bool same = WhatTwoLameWrites(options) == asked;
    twolame_close(&options);
    return same;
}

// Why the request cannot be written as asked: the bitrate and the rate, and
// the bitrates that the encoder does write unchanged at that rate and mode.
std::string Refusal(const Request &request, const SF_INFO &info, const std::optional<Written> &written)
{
    const std::string rate = std::to_string(info.samplerate) + " Hz";
    std::string text = std::to_string(request.bitrateKbps) + " kbit/s in " + ModeName(request.mode)
        + " cannot be written at " + rate + " in " + LayerName(request.layer);
    // Only the first difference is named, rate before bitrate before mode: a 22050 Hz source asked
    // at 192 kbit/s that the encoder would write at 160 kbit/s ends in "(it would become 160
    // kbit/s)"; with no Written (the encoder refused outright) no parenthesis is added.
    if (written && written->sampleRate != info.samplerate)
        text += " (it would be resampled to " + std::to_string(written->sampleRate) + " Hz)";
    else if (written && written->bitrateKbps != request.bitrateKbps)
        text += " (it would become " + std::to_string(written->bitrateKbps) + " kbit/s)";
    else if (written && written->mode != request.mode)
        text += std::string(" (it would become ") + ModeName(written->mode) + ")";
    // Each table bitrate is tried with the same rate and mode, so the list holds exactly the
    // bitrates the encoder keeps unchanged here.
    std::vector<int> allowed;
    for (int bitrate : kCandidateBitrates)
        if (Honours(request, info, bitrate))
            allowed.push_back(bitrate);
    if (allowed.empty())
        return text + "; no bitrate can be written at " + rate + " in " + ModeName(request.mode);
    return text + "; the bitrates allowed at " + rate + " in " + ModeName(request.mode) + " are "
        + layer1::ListedNumbers(allowed) + " kbit/s";
}

// The encoder of the request's layer, set up to write exactly the source's
// rate at the asked bitrate and mode; null with the reason otherwise.
std::unique_ptr<MpegWriter> MakeWriter(const Request &request, const SF_INFO &info, std::string &error)
{
    if (request.layer == Layer::I) {
        // Its reason has the same shape as Refusal()'s.
        const layer1::Settings settings = Layer1SettingsFor(request, info);
        error = layer1::Refusal(settings);
        if (!error.empty())
            return nullptr;
        return std::make_unique<Layer1Writer>(settings);
    }
    if (request.layer == Layer::III) {
        lame_t flags = SetUpLame(request, info, request.bitrateKbps);
        if (!flags) {
            error = Refusal(request, info, std::nullopt);
            return nullptr;
        }
        const Written written = WhatLameWrites(flags);
        // On any change the flags are closed here, because no LameWriter takes them over.
        if (!(written == Asked(request, info))) {
            lame_close(flags);
            error = Refusal(request, info, written);
            return nullptr;
        }
        // Ownership of the flags passes to the writer from here on.
        return std::make_unique<LameWriter>(flags, info.channels);
    }
    twolame_options *options = SetUpTwoLame(request, info, request.bitrateKbps);
    if (!options) {
        error = Refusal(request, info, std::nullopt);
        return nullptr;
    }
    const Written written = WhatTwoLameWrites(options);
    // On any change the options are closed here, because no TwoLameWriter takes them over.
    if (!(written == Asked(request, info))) {
        twolame_close(&options);
        error = Refusal(request, info, written);
        return nullptr;
    }
    return std::make_unique<TwoLameWriter>(options);
}

// Loops because write may take fewer bytes than given; a call interrupted by a signal is retried,
// and any other failure returns false with errno left for SystemReason.
bool WriteAll(int fd, const unsigned char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

// Reads errno, so it must be called right after the failing call and before anything else that
// could change it.
std::string SystemReason()
{
    return std::strerror(errno);
}

// The sample rate that a RIFF WAVE file's format chunk gives, read straight
// from the header; none when the file has no such chunk. Used to explain a
// header that the WAV reader refuses.
std::optional<std::uint32_t> HeaderSampleRate(const std::string &path)
{
    std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return std::nullopt;
    unsigned char riff[12];
    // The 12-byte RIFF header: "RIFF", a 4-byte size, then "WAVE".
    if (std::fread(riff, 1, sizeof riff, file.get()) != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0
        || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return std::nullopt;
    // Reads a 32-bit little-endian number, as every size and rate in a RIFF file is stored.
    auto little = [](const unsigned char *bytes) {
        return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
            | std::uint32_t(bytes[3]) << 24;
    };
    // Looks at no more than 64 chunks, so a file of endless small chunks still ends the search.
    for (int chunk = 0; chunk < 64; ++chunk) {
        unsigned char head[8];
        if (std::fread(head, 1, sizeof head, file.get()) != sizeof head)
            return std::nullopt;
        const std::uint32_t size = little(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            unsigned char format[8];
            if (size < sizeof format || std::fread(format, 1, sizeof format, file.get()) != sizeof format)
                return std::nullopt;
            // The format chunk holds a 2-byte format tag and a 2-byte channel count before the
            // 4-byte sample rate.
            return little(format + 4);
        }
        // Chunks are padded to an even length, so an odd size skips one byte more: a size of 5
        // skips 6.
        if (std::fseek(file.get(), long(size) + long(size & 1), SEEK_CUR) != 0)
            return std::nullopt;
    }
    return std::nullopt;
}

std::string NoSamplesIn(const std::string &source)
{
    return source + " holds no samples; there is nothing to encode";
}

// Why a source of that rate cannot be written in the layer; empty when it can.
std::string RateRefusal(const std::string &source, std::uint32_t rate, Layer layer)
{
    const std::vector<int> rates = SampleRatesOf(layer);
    // An empty reason means the layer can carry the rate.
    if (std::find(rates.begin(), rates.end(), std::int64_t(rate)) != rates.end())
        return {};
    return source + " gives a sample rate of " + std::to_string(rate) + " Hz in its header; "
        + LayerName(layer) + " can be written only at " + layer1::ListedNumbers(rates) + " Hz";
}

// Brings the whole file at `partial` onto the disk, closes it and gives it its
// final name, the rename itself made durable too. Empty when done, else the
// system's reason; the partial file is then still there.
std::string FinishOutput(int fd, const std::string &partial, const std::string &output)
{
    // Data is synced before the rename, so the final name never points at a file whose bytes are
    // not yet on the disk; the reason is taken before close can change errno.
    if (::fsync(fd) != 0) {
        const std::string reason = SystemReason();
        ::close(fd);
        return reason;
    }
    if (::close(fd) != 0)
        return SystemReason();
    if (::rename(partial.c_str(), output.c_str()) != 0)
        return SystemReason();
    // The directory that holds the new name: "." with no slash, else the path up to and including
    // the last slash, e.g. "music/a.mp3" gives "music/".
    const size_t slash = output.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : output.substr(0, slash + 1);
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd); // a file system that cannot sync a directory has the name all the same
        ::close(dirFd);
    }
    return {};
}

} // namespace

// The partial file sits beside the output so the final rename stays in one directory:
// "music/a.mp3" gives "music/.a.mp3.tonewright-part".
std::string PartialNameOf(const std::string &output)
{
    const size_t slash = output.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return output.substr(0, nameStart) + "." + output.substr(nameStart) + ".tonewright-part";
}

Result Encode(const Request &request, const ProgressFn &progress, const OutputWatch &watch)
{
    Result result;
    // Records the failure on result and returns it, so each check can end Encode in one statement;
    // a run that never calls this returns result untouched.
    auto fail = [&result](Failure failure, std::string message) {
        result.failure = failure;
        result.message = std::move(message);
        return result;
    };

    // What a killed run for this output left behind is of no use to anyone.
    ::unlink(PartialNameOf(request.output).c_str());

    // The stat also supplies the device and inode for the same-file check and the size used for
    // progress.
    struct stat sourceStat {};
    if (::stat(request.source.c_str(), &sourceStat) != 0)
        return fail(Failure::SourceUnreadable, "cannot read " + request.source + ": " + SystemReason());
    if (!S_ISREG(sourceStat.st_mode))
        return fail(Failure::SourceUnreadable, "cannot read " + request.source + ": not a file");

    SF_INFO info{};
    SndFilePtr source(sf_open(request.source.c_str(), SFM_READ, &info));
    if (!source) {
        // Taken at once, since HeaderSampleRate below opens the file again.
        const std::string reason = sf_strerror(nullptr);
        // The reader refuses a header whose rate is nonsense (0, beyond the
        // range of its rates) with a reason that does not name it.
        if (const std::optional<std::uint32_t> rate = HeaderSampleRate(request.source)) {
            // Only a rate the layer cannot carry replaces the reader's reason; any other header
            // problem keeps the reader's own words.
            const std::string refusal = RateRefusal(request.source, *rate, request.layer);
            if (!refusal.empty())
                return fail(Failure::Unsupported, refusal);
        }
        return fail(Failure::SourceUnreadable, "cannot read " + request.source + ": " + reason);
    }
    // Plain WAV, WAVE_FORMAT_EXTENSIBLE and RF64 are all accepted.
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_RF64)
        return fail(Failure::NotWav, request.source + " is not a WAV file");
    if ((info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16)
        return fail(Failure::Not16Bit, request.source + " does not hold 16-bit PCM samples");
    if (info.channels < 1 || info.channels > 2)
        return fail(Failure::Unsupported,
                    request.source + " has " + std::to_string(info.channels)
                        + " channels; only mono and stereo can be encoded");
    if (info.frames <= 0)
        return fail(Failure::NoSamples, NoSamplesIn(request.source));
    // Checked before any encoder is built, so an impossible rate gets a message naming the rate
    // instead of a list of bitrates.
    if (const std::string refusal =
            RateRefusal(request.source, std::uint32_t(info.samplerate), request.layer);
        !refusal.empty())
        return fail(Failure::Unsupported, refusal);

    // A mono source is written as mono whatever the mode asks for (as LAME
    // does on its own), in both layers alike.
    Request effective = request;
    // The effective request goes only to MakeWriter; messages and output names still come from the
    // original.
    if (info.channels == 1)
        effective.mode = ChannelMode::Mono;
    std::string error;
    std::unique_ptr<MpegWriter> writer = MakeWriter(effective, info, error);
    if (!writer)
        return fail(Failure::Unsupported, error);

    struct stat outputStat {};
    // Device and inode catch any other path to the source, such as a link; without this the rename
    // would replace the source with its own encoding.
    if (::stat(request.output.c_str(), &outputStat) == 0 && outputStat.st_dev == sourceStat.st_dev
        && outputStat.st_ino == sourceStat.st_ino)
        return fail(Failure::SameFile, "the output " + request.output + " is the source itself");

    // The file grows under its partial name; the final name only ever holds a
    // whole file (see FinishOutput).
    const std::string partial = PartialNameOf(request.output);
    // O_TRUNC empties any file left under the partial name.
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail(Failure::OutputFailed, "cannot create " + request.output + ": " + SystemReason());
    // The watch learns the path only once the file exists, so a handler removes only a file this
    // run created.
    if (watch.writing)
        watch.writing(partial);
    auto released = [&watch] {
        if (watch.finished)
            watch.finished();
    };
    // Closes and removes the partial file before releasing the watch, so a signal until then still
    // finds a name to remove.
    auto failWithOutput = [&](Failure failure, std::string message) {
        ::close(fd);
        ::unlink(partial.c_str());
        released();
        return fail(failure, std::move(message));
    };

    Progress state;
    state.sourceBytesTotal = sourceStat.st_size;
    state.samplesTotal = info.frames;
    // Bytes per frame of 16-bit samples: 2 for mono, 4 for stereo.
    const std::int64_t blockAlign = std::int64_t(info.channels) * 2;
    // The header size is estimated as what the samples leave of the file: 1000 stereo frames in a
    // 4044-byte file give 44; a header promising more samples than the file holds gives 0.
    const std::int64_t headerBytes = std::max<std::int64_t>(0, sourceStat.st_size - info.frames * blockAlign);

    // One block of interleaved samples: 16384 × 2 = 32768 shorts for stereo.
    std::vector<short> pcm(size_t(kBlockFrames * info.channels));
    std::vector<unsigned char> encoded;
    for (;;) {
        // Zero ends the loop both at the end and on a read error; sf_error after the loop tells
        // them apart.
        const sf_count_t frames = sf_readf_short(source.get(), pcm.data(), kBlockFrames);
        if (frames <= 0)
            break;
        const int bytes = writer->encode(pcm.data(), int(frames), encoded);
        if (bytes < 0)
            return failWithOutput(Failure::OutputFailed,
                                  "the encoder failed (code " + std::to_string(bytes) + ")");
        if (!WriteAll(fd, encoded.data(), size_t(bytes)))
            return failWithOutput(Failure::OutputFailed,
                                  "cannot write " + request.output + ": " + SystemReason());
        state.samplesDone += frames;
        // An estimate from frames decoded, capped at the file size.
        state.sourceBytesRead =
            std::min(state.sourceBytesTotal, headerBytes + state.samplesDone * blockAlign);
        // Skipped once every sample is read, so the 100% report comes only after the output has
        // its final name.
        if (progress && state.samplesDone < state.samplesTotal)
            progress(state);
    }
    if (sf_error(source.get()) != SF_ERR_NO_ERROR)
        return failWithOutput(Failure::ReadFailed,
                              "reading " + request.source + " failed: " + sf_strerror(source.get()));
    // A header that promises samples the file does not hold.
    if (state.samplesDone == 0)
        return failWithOutput(Failure::NoSamples, NoSamplesIn(request.source));

    // Samples the encoder still buffers come out only here; leaving this out would cut off the end
    // of the audio.
    const int bytes = writer->flush(encoded);
    if (bytes < 0)
        return failWithOutput(Failure::OutputFailed,
                              "the encoder failed (code " + std::to_string(bytes) + ")");
    if (!WriteAll(fd, encoded.data(), size_t(bytes)))
        return failWithOutput(Failure::OutputFailed,
                              "cannot write " + request.output + ": " + SystemReason());
    const std::vector<unsigned char> header = writer->headerFrame();
    // pwrite puts the tag frame over the placeholder at offset 0 without moving the file offset;
    // only LameWriter returns a non-empty frame.
    if (!header.empty() && ::pwrite(fd, header.data(), header.size(), 0) != ssize_t(header.size()))
        return failWithOutput(Failure::OutputFailed,
                              "cannot write " + request.output + ": " + SystemReason());
    // FinishOutput fails only before or at the rename, so the file is still under its partial name
    // and is removed here; fd is already closed by then.
    if (const std::string reason = FinishOutput(fd, partial, request.output); !reason.empty()) {
        ::unlink(partial.c_str());
        released();
        return fail(Failure::OutputFailed, "cannot write " + request.output + ": " + reason);
    }
    // Released only after the rename, when the partial name no longer exists for a handler to
    // remove.
    released();

    // Completion is reported as exactly all samples and all source bytes, whatever the estimates
    // gave.
    state.samplesDone = state.samplesTotal;
    state.sourceBytesRead = state.sourceBytesTotal;
    if (progress)
        progress(state);
    return result;
}

bool ParseBitrate(const std::string &text, int &value)
{
    // At most six digits keeps the number within 999999, far inside int; a sign, a space or a
    // point is refused.
    if (text.empty() || text.size() > 6)
        return false;
    int number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    // Rejects "0" and "000"; value is left unchanged on any failure, e.g. "128" sets 128 while
    // "12a" sets nothing.
    if (number <= 0)
        return false;
    value = number;
    return true;
}

// Only a to z change, so option matching ignores case while other bytes pass through unchanged.
std::string UpperAscii(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

void PrintLine(const std::string &line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    // Flushed per line so a process reading through a pipe sees each progress line at once rather
    // than when a buffer fills.
    std::fflush(stdout);
}

void PrintError(const std::string &line)
{
    // Flushing stdout first keeps the two streams in order when both reach the same reader.
    std::fflush(stdout);
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::string Mp3NameOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    const bool hasSuffix = dot != std::string::npos && dot > 0;
    // Drops the directory and the last suffix: "/a/b.song.wav" gives "b.song.mp3"; a dot only at
    // the start is not a suffix, so ".wav" gives ".wav.mp3".
    return (hasSuffix ? name.substr(0, dot) : name) + ".mp3";
}

} // namespace standin
