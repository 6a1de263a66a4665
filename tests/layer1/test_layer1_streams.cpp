// Every Layer I stream the encoder writes decodes cleanly: at every rate, in
// every mode, at every bitrate it accepts there (with and without the CRC),
// libmpg123 decodes it without a message and with the header facts asked
// for, ffmpeg without a warning, and the decoded sound is the source's.
#include "Layer1TestFiles.h"
#include "Mpg123Decode.h"
#include "ToneNoiseSignal.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace {

using layer1::Mode;
namespace fs = std::filesystem;

// ffmpeg checks the CRC when asked. In joint stereo its check covers 256 bits
// after the header whatever the intensity bound, where the allocation is
// shorter (4 bits for each of the 32 + bound allocations), so it reports a
// mismatch for every such frame; joint stereo streams are decoded with its
// default checks.
std::string CrcCheckFor(Mode mode)
{
    return mode == Mode::JointStereo ? "" : "-err_detect crccheck";
}

struct RateMode {
    int rate;
    Mode mode;
};

void PrintTo(const RateMode &c, std::ostream *out)
{
    *out << c.rate << "_" << int(c.mode);
}

int Mpg123ModeOf(Mode mode)
{
    switch (mode) {
    case Mode::Stereo:
        return MPG123_M_STEREO;
    case Mode::JointStereo:
        return MPG123_M_JOINT;
    case Mode::DualChannel:
        return MPG123_M_DUAL;
    case Mode::Mono:
        return MPG123_M_MONO;
    }
    return -1;
}

// The least signal-to-noise ratio the decoded sound must reach, per channel:
// a stream of 2 bits a sample or more keeps the tones well above the noise;
// below one bit a sample the allocation reaches only the loudest tones.
// Joint stereo codes the upper subbands of both channels as one, so there it
// is measured on the channels' mean, which intensity stereo keeps.
double LeastSnrDb(int rate, int bitrateKbps, int channels)
{
    const double bitsPerSample = bitrateKbps * 1000.0 / rate / channels;
    if (bitsPerSample >= 2.0)
        return 15.0;
    if (bitsPerSample >= 1.0)
        return 4.0;
    return 0.2;
}

class Layer1Streams : public ::testing::TestWithParam<RateMode> {
protected:
    void SetUp() override
    {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = fs::temp_directory_path() / ("tw_layer1_" + std::to_string(::getpid()) + "_" + name);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_P(Layer1Streams, DecodeCleanlyAndSoundLikeTheSource)
{
    const RateMode c = GetParam();
    const long sourceFrames = long(0.3 * c.rate);
    const std::vector<short> source = layer1test::ToneNoiseSignal(c.rate, 2, sourceFrames);
    const int channels = c.mode == Mode::Mono ? 1 : 2;
    const std::vector<int> bitrates = layer1::WritableBitrates(c.rate, c.mode);
    ASSERT_GE(bitrates.size(), 13u);

    std::vector<std::string> files;
    for (size_t i = 0; i < bitrates.size(); ++i) {
        const int bitrate = bitrates[i];
        const layer1::Settings settings{c.rate, 2, c.mode, bitrate, i % 2 == 1};
        ASSERT_EQ(layer1::Refusal(settings), "");
        const std::string path = (dir_ / ("at" + std::to_string(bitrate) + ".mp1")).string();
        layer1test::EncodeToFile(settings, source, path);
        files.push_back(path);
        const std::string what = std::to_string(bitrate) + " kbit/s" + (settings.crc ? " with CRC" : "");

        const layer1test::Mpg123Result decoded = layer1test::DecodeWithMpg123(path);
        ASSERT_TRUE(decoded.ok) << what << ": " << decoded.error;
        EXPECT_EQ(decoded.messages, "") << what;
        EXPECT_EQ(decoded.layer, 1) << what;
        EXPECT_EQ(decoded.mode, Mpg123ModeOf(c.mode)) << what;
        EXPECT_EQ(decoded.channels, channels) << what;
        EXPECT_EQ(decoded.sampleRate, c.rate) << what;
        EXPECT_EQ(decoded.bitrateKbps, bitrate) << what;
        EXPECT_TRUE(decoded.constantBitrate) << what;
        EXPECT_EQ(decoded.crc, settings.crc) << what;
        // Every source sample comes out, and at most the frames that carry
        // the filterbank's delay more.
        EXPECT_GE(decoded.frames(), sourceFrames + layer1::Layer1Encoder::kDecoderDelay) << what;
        EXPECT_LT(decoded.frames(),
                  sourceFrames + layer1::Layer1Encoder::kDecoderDelay + layer1::kFrameSamples)
            << what;

        const double least = LeastSnrDb(c.rate, bitrate, channels);
        if (c.mode == Mode::JointStereo) {
            const std::vector<float> mean = layer1test::SourceChannel(source, 2, 0, true);
            std::vector<float> decodedMean(decoded.samples.size() / 2);
            for (size_t s = 0; s < decodedMean.size(); ++s)
                decodedMean[s] = 0.5f * (float(decoded.samples[2 * s]) + float(decoded.samples[2 * s + 1]));
            EXPECT_GE(layer1test::SnrDb(mean, decodedMean, layer1::Layer1Encoder::kDecoderDelay), least)
                << what;
            continue;
        }
        for (int channel = 0; channel < channels; ++channel) {
            const std::vector<float> wanted = layer1test::SourceChannel(source, 2, channel, channels == 1);
            const std::vector<float> got = layer1test::DecodedChannel(decoded.samples, channels, channel);
            EXPECT_GE(layer1test::SnrDb(wanted, got, layer1::Layer1Encoder::kDecoderDelay), least)
                << what << ", channel " << channel;
        }
    }

    const layer1test::FfmpegRun all = layer1test::DecodeWithFfmpeg(files, CrcCheckFor(c.mode));
    if (all.exitCode != 0 || !all.messages.empty()) {
        // Name the files that fail on their own.
        for (const std::string &file : files) {
            const layer1test::FfmpegRun one = layer1test::DecodeWithFfmpeg({file}, CrcCheckFor(c.mode));
            EXPECT_EQ(one.exitCode, 0) << file << ": " << one.messages;
            EXPECT_EQ(one.messages, "") << file;
        }
        ADD_FAILURE() << "ffmpeg: " << all.messages;
    }
}

std::vector<RateMode> AllRatesAndModes()
{
    std::vector<RateMode> cases;
    for (int rate : {16000, 22050, 24000, 32000, 44100, 48000})
        for (Mode mode : {Mode::Stereo, Mode::JointStereo, Mode::DualChannel, Mode::Mono})
            cases.push_back({rate, mode});
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<RateMode> &info)
{
    static const char *const modes[] = {"Stereo", "JointStereo", "DualChannel", "Mono"};
    return std::string(modes[int(info.param.mode)]) + "At" + std::to_string(info.param.rate);
}

INSTANTIATE_TEST_SUITE_P(Table, Layer1Streams, ::testing::ValuesIn(AllRatesAndModes()), CaseName);

} // namespace
