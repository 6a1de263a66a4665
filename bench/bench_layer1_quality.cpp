// Quality of our Layer I encoder beside TwoLAME's Layer II on the same
// signal: 30 seconds of steady tones over white noise 25 dB below them
// (tests/layer1/ToneNoiseSignal), 44.1 kHz stereo 16 bit, encoded at every
// bitrate and mode the Configure page offers for Mf98Enc, both decoded with
// libmpg123. The figure is the segmental SNR of the decoded sound against
// the source: the mean over 1024-sample segments and both channels (the
// channels' mean for mono) of each segment's SNR, each clamped to -10..60 dB
// so that silent or perfect segments do not rule the mean. The decoder's
// delay is found for each stream by cross-correlation of the first channel
// against the source (lags 0..4000 over one second from t = 1 s), and
// printed. A small main that prints the table; the goal is that Layer I is
// at most 6 dB below Layer II at 320 kbit/s stereo and 128 kbit/s mono.
#include "Layer1TestFiles.h"
#include "Mpg123Decode.h"
#include "ToneNoiseSignal.h"

#include <twolame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using layer1::Mode;

constexpr int kRate = 44100;
constexpr int kSeconds = 30;
constexpr int kSegment = 1024;
constexpr int kMaxLag = 4000;

struct Measured {
    double segmentalSnrDb = 0.0;
    int delay = 0;
};

TWOLAME_MPEG_mode TwoLameMode(Mode mode)
{
    switch (mode) {
    case Mode::Stereo:
        return TWOLAME_STEREO;
    case Mode::JointStereo:
        return TWOLAME_JOINT_STEREO;
    case Mode::DualChannel:
        return TWOLAME_DUAL_CHANNEL;
    case Mode::Mono:
        return TWOLAME_MONO;
    }
    return TWOLAME_STEREO;
}

// TwoLAME's Layer II stream of the signal; nothing when it cannot write
// exactly that bitrate and mode.
std::optional<std::vector<unsigned char>> EncodeLayer2(const std::vector<short> &pcm, Mode mode, int bitrate)
{
    twolame_options *options = twolame_init();
    twolame_set_verbosity(options, 0);
    twolame_set_num_channels(options, 2);
    twolame_set_in_samplerate(options, kRate);
    twolame_set_out_samplerate(options, kRate);
    twolame_set_mode(options, TwoLameMode(mode));
    twolame_set_bitrate(options, bitrate);
    if (twolame_init_params(options) != 0 || twolame_get_bitrate(options) != bitrate) {
        twolame_close(&options);
        return std::nullopt;
    }
    std::vector<unsigned char> stream;
    std::vector<unsigned char> buffer(1 << 20);
    const int frames = int(pcm.size() / 2);
    for (int start = 0; start < frames; start += 4096) {
        const int count = std::min(4096, frames - start);
        const int bytes = twolame_encode_buffer_interleaved(options, pcm.data() + 2 * start, count,
                                                            buffer.data(), int(buffer.size()));
        stream.insert(stream.end(), buffer.begin(), buffer.begin() + std::max(0, bytes));
    }
    const int bytes = twolame_encode_flush(options, buffer.data(), int(buffer.size()));
    stream.insert(stream.end(), buffer.begin(), buffer.begin() + std::max(0, bytes));
    twolame_close(&options);
    return stream;
}

int DelayByCrossCorrelation(const std::vector<float> &source, const std::vector<float> &decoded)
{
    const size_t from = kRate, length = kRate;
    int best = 0;
    double bestSum = -1e300;
    for (int lag = 0; lag <= kMaxLag; ++lag) {
        double sum = 0.0;
        for (size_t i = from; i < from + length && i + size_t(lag) < decoded.size(); ++i)
            sum += double(source[i]) * decoded[i + size_t(lag)];
        if (sum > bestSum) {
            bestSum = sum;
            best = lag;
        }
    }
    return best;
}

double SegmentalSnr(const std::vector<float> &source, const std::vector<float> &decoded, int delay)
{
    double total = 0.0;
    int segments = 0;
    for (size_t start = 0; start + kSegment <= source.size(); start += kSegment) {
        double signal = 0.0, noise = 0.0;
        for (size_t i = start; i < start + kSegment; ++i) {
            const size_t at = i + size_t(delay);
            const double got = at < decoded.size() ? decoded[at] : 0.0;
            signal += double(source[i]) * source[i];
            noise += (got - source[i]) * (got - source[i]);
        }
        total += std::clamp(10.0 * std::log10(std::max(signal, 1e-9) / std::max(noise, 1e-9)), -10.0, 60.0);
        ++segments;
    }
    return total / segments;
}

std::optional<Measured> Measure(const std::vector<unsigned char> &stream, const std::vector<short> &source,
                                Mode mode, const fs::path &file)
{
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char *>(stream.data()), long(stream.size()));
    const layer1test::Mpg123Result decoded = layer1test::DecodeWithMpg123(file.string());
    fs::remove(file);
    if (!decoded.ok || !decoded.messages.empty())
        return std::nullopt;
    const int channels = mode == Mode::Mono ? 1 : 2;
    Measured measured;
    measured.delay =
        DelayByCrossCorrelation(layer1test::SourceChannel(source, 2, 0, channels == 1),
                                layer1test::DecodedChannel(decoded.samples, decoded.channels, 0));
    for (int channel = 0; channel < channels; ++channel)
        measured.segmentalSnrDb +=
            SegmentalSnr(layer1test::SourceChannel(source, 2, channel, channels == 1),
                         layer1test::DecodedChannel(decoded.samples, decoded.channels, channel),
                         measured.delay)
            / channels;
    return measured;
}

std::string Cell(const std::optional<Measured> &measured)
{
    if (!measured)
        return "          -          ";
    char text[64];
    std::snprintf(text, sizeof text, "%6.2f dB (delay %4d)", measured->segmentalSnrDb, measured->delay);
    return text;
}

} // namespace

int main()
{
    const fs::path dir = fs::temp_directory_path() / ("tw_bench_layer1_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::vector<short> source = layer1test::ToneNoiseSignal(kRate, 2, long(kSeconds) * kRate);
    const int bitrates[] = {48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    const Mode modes[] = {Mode::Stereo, Mode::JointStereo, Mode::DualChannel, Mode::Mono};
    const char *const modeNames[] = {"Stereo", "Joint Stereo", "Dual Mono", "Mono"};

    std::printf("Segmental SNR, %d s of tones over noise 25 dB below, %d Hz stereo\n", kSeconds, kRate);
    std::printf("%-13s %8s  %-22s %-22s %s\n", "mode", "kbit/s", "Layer I (ours)", "Layer II (TwoLAME)",
                "I - II");
    bool goalMet = true;
    for (int m = 0; m < 4; ++m) {
        for (int bitrate : bitrates) {
            std::optional<Measured> layer1, layer2;
            const layer1::Settings settings{kRate, 2, modes[m], bitrate, false};
            if (layer1::Refusal(settings).empty())
                layer1 = Measure(layer1test::EncodeToFile(settings, source, (dir / "l1.mp1").string()),
                                 source, modes[m], dir / "l1.mp1");
            if (const auto stream = EncodeLayer2(source, modes[m], bitrate))
                layer2 = Measure(*stream, source, modes[m], dir / "l2.mp2");
            std::string difference = "";
            if (layer1 && layer2) {
                char text[32];
                const double gap = layer1->segmentalSnrDb - layer2->segmentalSnrDb;
                std::snprintf(text, sizeof text, "%+6.2f dB", gap);
                difference = text;
                const bool goal = (modes[m] == Mode::Stereo && bitrate == 320)
                    || (modes[m] == Mode::Mono && bitrate == 128);
                if (goal) {
                    difference += gap >= -6.0 ? "  (goal: >= -6 dB, met)" : "  (goal: >= -6 dB, MISSED)";
                    goalMet = goalMet && gap >= -6.0;
                }
            }
            std::printf("%-13s %8d  %s  %s  %s\n", modeNames[m], bitrate, Cell(layer1).c_str(),
                        Cell(layer2).c_str(), difference.c_str());
        }
    }
    fs::remove_all(dir);
    return goalMet ? 0 : 1;
}
