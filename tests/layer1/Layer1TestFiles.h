#pragma once

// Helpers of the Layer I tests: encode a signal to a file in one go, decode
// files with ffmpeg (several in one run), and measure how close a decoded
// signal is to its source.
#include "Layer1Encoder.h"

#include <string>
#include <vector>

namespace layer1test {

// Encodes interleaved `pcm` (settings.inputChannels channels) in blocks of
// `block` frames and writes the stream to `path`; the stream's bytes.
std::vector<unsigned char> EncodeToFile(const layer1::Settings &settings, const std::vector<short> &pcm,
                                        const std::string &path, int block = 4096);

struct FfmpegRun {
    int exitCode = -1;
    std::string messages; // standard error at -v warning
};

// Decodes every file to nothing in one ffmpeg run. The files are fed through
// pipes, so that ffmpeg has no file length to estimate a duration from (its
// only notice for a plain CBR stream without a tag); what is left on standard
// error is about decoding. `extraInputOptions` go before every input.
FfmpegRun DecodeWithFfmpeg(const std::vector<std::string> &paths, const std::string &extraInputOptions = {});

// The source as the stream carries it: the mean of two channels for mono.
std::vector<float> SourceChannel(const std::vector<short> &pcm, int channels, int channel, bool mixDown);
std::vector<float> DecodedChannel(const std::vector<short> &pcm, int channels, int channel);

// Signal-to-noise ratio (dB) of `decoded` against `source`, with the decoded
// signal `delay` samples late, over the source's length.
double SnrDb(const std::vector<float> &source, const std::vector<float> &decoded, int delay);

} // namespace layer1test
