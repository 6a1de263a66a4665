#include "Layer1TestFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>

namespace layer1test {

std::vector<unsigned char> EncodeToFile(const layer1::Settings &settings, const std::vector<short> &pcm,
                                        const std::string &path, int block)
{
    layer1::Layer1Encoder encoder(settings);
    std::vector<unsigned char> stream;
    const int channels = settings.inputChannels;
    // frames counts whole sample frames. For example, 20000 frames in blocks of 383 give 52 full
    // blocks and a last block of 84.
    const long frames = long(pcm.size()) / channels;
    for (long start = 0; start < frames; start += block) {
        const int count = int(std::min<long>(block, frames - start));
        encoder.encode(pcm.data() + start * channels, count, stream);
    }
    // flush runs once, after every block, so the file is written from the stream as finally
    // returned.
    encoder.flush(stream);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(stream.data()), long(stream.size()));
    return stream;
}

FfmpegRun DecodeWithFfmpeg(const std::vector<std::string> &paths, const std::string &extraInputOptions)
{
    std::string inputs, outputs;
    for (size_t i = 0; i < paths.size(); ++i) {
        // Each input is read through bash process substitution, so ffmpeg sees a pipe rather than
        // a file of known length.
        inputs += " " + extraInputOptions + " -thread_queue_size 4096 -f mp3 -i <(cat '" + paths[i] + "')";
        // Each input gets its own null output, so every file is decoded in the same run.
        outputs += " -map " + std::to_string(i) + ":a -f null -";
    }
    // The order matters: 2>&1 first points standard error at the pipe, and then >/dev/null
    // discards only standard output.
    const std::string command = "ffmpeg -v warning -nostdin" + inputs + outputs + " 2>&1 >/dev/null";
    const std::string quoted = "bash -c \"" + command + "\"";
    FfmpegRun run;
    FILE *pipe = ::popen(quoted.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.messages.append(buffer, got);
    const int status = ::pclose(pipe);
    // exitCode stays -1 when popen fails or ffmpeg does not exit normally.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<float> SourceChannel(const std::vector<short> &pcm, int channels, int channel, bool mixDown)
{
    std::vector<float> out(pcm.size() / size_t(channels));
    for (size_t i = 0; i < out.size(); ++i) {
        const short *frame = &pcm[i * size_t(channels)];
        out[i] =
            mixDown && channels == 2 ? 0.5f * (float(frame[0]) + float(frame[1])) : float(frame[channel]);
    }
    return out;
}

std::vector<float> DecodedChannel(const std::vector<short> &pcm, int channels, int channel)
{
    return SourceChannel(pcm, channels, channel, false);
}

// Compares source[i] with decoded[i + delay]. Decoded samples missing past the end count as 0, so
// a short decode shows up as noise. Noise is floored at 1e-9 so that identical signals give a
// large finite value. For example, signal power 100 against noise 1 gives 20 dB.
double SnrDb(const std::vector<float> &source, const std::vector<float> &decoded, int delay)
{
    double signal = 0.0, noise = 0.0;
    for (size_t i = 0; i < source.size(); ++i) {
        const size_t at = i + size_t(delay);
        const double got = at < decoded.size() ? decoded[at] : 0.0;
        signal += double(source[i]) * source[i];
        noise += (got - source[i]) * (got - source[i]);
    }
    return 10.0 * std::log10(signal / std::max(noise, 1e-9));
}

} // namespace layer1test
