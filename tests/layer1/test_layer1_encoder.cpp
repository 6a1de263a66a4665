// The Layer I encoder's parts that the stream table does not single out:
// what it refuses and why, the filterbank's bands, frame lengths with
// padding, streaming in blocks of any size, and the CRC that decoders check.
#include "AnalysisFilterbank.h"
#include "Layer1TestFiles.h"
#include "Mpg123Decode.h"
#include "ToneNoiseSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <unistd.h>

namespace {

using layer1::Mode;
namespace fs = std::filesystem;

struct RefusalCase {
    const char *name;
    layer1::Settings settings;
    std::string reason; // empty: accepted
};

void PrintTo(const RefusalCase &c, std::ostream *out)
{
    *out << c.name;
}

class Layer1Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Layer1Refusals, NameWhatCanBeWritten)
{
    EXPECT_EQ(layer1::Refusal(GetParam().settings), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Layer1Refusals,
    ::testing::Values(
        RefusalCase{"Mpeg1Highest", {44100, 2, Mode::Stereo, 448, false}, ""},
        RefusalCase{"LowerRateHighest", {16000, 1, Mode::Mono, 256, true}, ""},
        RefusalCase{
            "NotALayerIBitrate",
            {44100, 2, Mode::Stereo, 80, false},
            "80 kbit/s in stereo cannot be written at 44100 Hz in Layer I; the bitrates allowed at 44100 Hz "
            "in stereo are 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416 and 448 kbit/s"},
        RefusalCase{
            "Mpeg1BitrateAtALowerRate",
            {22050, 2, Mode::JointStereo, 320, false},
            "320 kbit/s in joint stereo cannot be written at 22050 Hz in Layer I; the bitrates allowed at "
            "22050 Hz in joint stereo are 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224 and "
            "256 kbit/s"},
        // 32 kbit/s at 48 kHz gives 256 bits a frame: the header and the
        // allocation of two channels take 288, joint stereo's 176.
        RefusalCase{
            "FrameSmallerThanItsAllocation",
            {48000, 2, Mode::DualChannel, 32, false},
            "32 kbit/s in dual channel cannot be written at 48000 Hz in Layer I (a frame cannot hold the "
            "bit allocation); the bitrates allowed at 48000 Hz in dual channel are 64, 96, 128, 160, 192, "
            "224, 256, 288, 320, 352, 384, 416 and 448 kbit/s"},
        RefusalCase{"JointStereoFitsWhereStereoDoesNot", {48000, 2, Mode::JointStereo, 32, false}, ""},
        RefusalCase{
            "RateOfLayerIIIOnly",
            {11025, 2, Mode::Stereo, 64, false},
            "Layer I cannot be written at 11025 Hz; only at 16000, 22050, 24000, 32000, 44100 and 48000 Hz"}),
    [](const auto &info) { return std::string(info.param.name); });

// A sine at the middle of a subband comes out in that subband alone, with
// its own power.
TEST(AnalysisFilterbank, PutsASineInItsOwnSubband)
{
    for (int band : {0, 1, 7, 16, 30, 31}) {
        layer1::AnalysisFilterbank filterbank;
        const double frequency = (band + 0.5) / 64.0; // of the sample rate
        const double amplitude = 0.5;
        std::vector<double> power(layer1::kSubbands, 0.0);
        int counted = 0;
        for (int block = 0; block < 200; ++block) {
            float input[layer1::kSubbands], output[layer1::kSubbands];
            for (int n = 0; n < layer1::kSubbands; ++n)
                input[n] = float(amplitude * std::sin(2.0 * std::numbers::pi * frequency * (block * 32 + n)));
            filterbank.analyse(input, output);
            if (block < 20)
                continue; // the window fills
            for (int k = 0; k < layer1::kSubbands; ++k)
                power[size_t(k)] += double(output[k]) * output[k];
            ++counted;
        }
        double others = 0.0;
        for (int k = 0; k < layer1::kSubbands; ++k)
            if (k != band)
                others += power[size_t(k)];
        EXPECT_GT(10.0 * std::log10(power[size_t(band)] / others), 60.0) << "subband " << band;
        // A sine's mean power is half its amplitude squared.
        EXPECT_NEAR(std::sqrt(2.0 * power[size_t(band)] / counted), amplitude, 0.02 * amplitude)
            << "subband " << band;
    }
}

// Frames are 12 * bitrate / rate slots of 4 bytes; where that is no whole
// number (44.1 and 22.05 kHz) padded frames keep the stream at its bitrate.
TEST(Layer1Frames, KeepTheBitrateWithPaddingSlots)
{
    for (int rate : {44100, 22050, 48000, 16000}) {
        const int bitrate = 128;
        const layer1::Settings settings{rate, 2, Mode::Stereo, bitrate, false};
        layer1::Layer1Encoder encoder(settings);
        const std::vector<short> pcm = layer1test::ToneNoiseSignal(rate, 2, rate * 2);
        std::vector<unsigned char> stream;
        encoder.encode(pcm.data(), rate * 2, stream);
        const double exact =
            double(encoder.framesWritten()) * layer1::kFrameSamples * bitrate * 1000.0 / 8.0 / rate;
        EXPECT_LE(std::fabs(double(stream.size()) - exact), 4.0) << rate << " Hz";
        // Every frame starts where the last one's length says.
        size_t at = 0;
        std::int64_t frames = 0;
        while (at + 4 <= stream.size()) {
            ASSERT_EQ(stream[at], 0xFF) << rate << " Hz, frame " << frames;
            const bool padded = (stream[at + 2] & 0x02) != 0;
            at += size_t(4 * (12 * bitrate * 1000 / rate + (padded ? 1 : 0)));
            ++frames;
        }
        EXPECT_EQ(at, stream.size());
        EXPECT_EQ(frames, encoder.framesWritten());
    }
}

// Blocks of any size give the very same stream.
TEST(Layer1Encoder, GivesTheSameStreamWhateverTheBlockSize)
{
    const std::vector<short> pcm = layer1test::ToneNoiseSignal(32000, 2, 20000);
    const std::string path =
        (fs::temp_directory_path() / ("tw_layer1_blocks_" + std::to_string(::getpid()))).string();
    const layer1::Settings settings{32000, 2, Mode::JointStereo, 192, true};
    const std::vector<unsigned char> whole = layer1test::EncodeToFile(settings, pcm, path, 20000);
    for (int block : {1, 31, 383, 384, 385, 4096})
        EXPECT_EQ(layer1test::EncodeToFile(settings, pcm, path, block), whole) << "blocks of " << block;
    fs::remove(path);
}

// ffmpeg checks the CRC: a stream with one allocation bit flipped fails the
// check where it carries a CRC, and goes unnoticed where it does not.
TEST(Layer1Encoder, WritesTheCrcDecodersCheck)
{
    const std::vector<short> pcm = layer1test::ToneNoiseSignal(48000, 2, 48000);
    const fs::path dir = fs::temp_directory_path() / ("tw_layer1_crc_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (bool crc : {true, false}) {
        const layer1::Settings settings{48000, 2, Mode::Stereo, 192, crc};
        const std::string path = (dir / "clean.mp1").string();
        std::vector<unsigned char> stream = layer1test::EncodeToFile(settings, pcm, path);
        const layer1test::FfmpegRun clean = layer1test::DecodeWithFfmpeg({path}, "-err_detect crccheck");
        EXPECT_EQ(clean.exitCode, 0);
        EXPECT_EQ(clean.messages, "") << "CRC " << crc;

        // 48 kHz: 192-byte frames, no padding. The allocation of frame 10
        // starts after its header (and CRC).
        const size_t allocation = 10 * 192 + (crc ? 6 : 4);
        stream[allocation] ^= 0x10;
        const std::string broken = (dir / "broken.mp1").string();
        std::ofstream(broken, std::ios::binary)
            .write(reinterpret_cast<const char *>(stream.data()), long(stream.size()));
        const layer1test::FfmpegRun run = layer1test::DecodeWithFfmpeg({broken}, "-err_detect crccheck");
        EXPECT_EQ(run.messages.find("CRC mismatch") != std::string::npos, crc) << run.messages;
    }
    fs::remove_all(dir);
}

// Intensity stereo codes the upper subbands once for both channels; each
// channel's own scale factors keep its level. A right channel 20 dB below the
// left, with the same sound, comes out so, with both channels close to their
// source, at a bitrate low enough that most frames code from subband 4 or 8
// up in intensity stereo.
TEST(Layer1Encoder, KeepsEachChannelsLevelInIntensityStereo)
{
    std::vector<short> pcm = layer1test::ToneNoiseSignal(44100, 2, 44100);
    for (size_t i = 0; i < pcm.size(); i += 2)
        pcm[i + 1] = short(pcm[i] / 10);
    const std::string path =
        (fs::temp_directory_path() / ("tw_layer1_intensity_" + std::to_string(::getpid()))).string();
    const std::vector<unsigned char> stream =
        layer1test::EncodeToFile({44100, 2, Mode::JointStereo, 96, false}, pcm, path);
    // mode_extension of the frames (bits 4-5 of the header's last byte).
    int lowBounds = 0, frames = 0;
    for (size_t at = 0; at + 4 <= stream.size(); ++frames) {
        lowBounds += ((stream[at + 3] >> 4) & 3) <= 1 ? 1 : 0;
        at += size_t(4 * (12 * 96000 / 44100 + ((stream[at + 2] & 0x02) ? 1 : 0)));
    }
    EXPECT_GT(lowBounds, frames / 2);

    const layer1test::Mpg123Result decoded = layer1test::DecodeWithMpg123(path);
    fs::remove(path);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    ASSERT_EQ(decoded.channels, 2);
    const int delay = layer1::Layer1Encoder::kDecoderDelay;
    double power[2] = {};
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<float> got = layer1test::DecodedChannel(decoded.samples, 2, channel);
        EXPECT_GT(layer1test::SnrDb(layer1test::SourceChannel(pcm, 2, channel, false), got, delay), 12.0)
            << "channel " << channel;
        for (float sample : got)
            power[channel] += double(sample) * sample;
    }
    EXPECT_NEAR(10.0 * std::log10(power[1] / power[0]), -20.0, 1.0);
}

} // namespace
