// The stand-in encoders' WAV reading and encoding path, called in-process:
// any bytes as a WAV file either give an MPEG audio file that starts with a
// frame header, or a failure with a reason that names a cause and no output
// left behind, under the final name or the partial one; progress never runs backwards or past its totals.
//
// Input: the WAV file's bytes; layer, mode and bitrate are taken from the end.
#include "FuzzCheck.h"
#include "MemoryFile.h"
#include "StandInEncoder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A directory of the run's own for the output, removed when the run ends.
std::string g_directory;

const std::string &OutputPath()
{
    static const std::string path = [] {
        const char *base = std::getenv("TMPDIR");
        g_directory = std::string(base && *base ? base : "/tmp") + "/fuzz-stand-in-XXXXXX";
        FUZZ_CHECK(::mkdtemp(g_directory.data()) != nullptr);
        std::atexit([] { ::rmdir(g_directory.c_str()); });
        return g_directory + "/out.mp3";
    }();
    return path;
}

constexpr int kBitrates[] = {8, 16, 32, 48, 64, 96, 128, 160, 192, 256, 320, 384};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider choices(data, size);
    standin::Request request;
    request.layer = standin::Layer(choices.ConsumeIntegralInRange(0, 2)); // I, II or III
    request.mode = standin::ChannelMode(choices.ConsumeIntegralInRange(0, 3));
    request.bitrateKbps = kBitrates[choices.ConsumeIntegralInRange<size_t>(0, std::size(kBitrates) - 1)];
    const std::vector<unsigned char> wav = choices.ConsumeRemainingBytes<unsigned char>();

    MemoryFile source(wav.data(), wav.size());
    FUZZ_CHECK(source.ok());
    request.source = source.path();
    request.output = OutputPath();

    // The file grows under its partial name and gets the final one only whole.
    const std::string partial = standin::PartialNameOf(request.output);
    standin::Progress last;
    bool writing = false, finished = false;
    const standin::OutputWatch watch{[&](const std::string &path) {
                                         FUZZ_CHECK(path == partial && !writing);
                                         writing = true;
                                     },
                                     [&] { finished = true; }};
    const standin::Result result = standin::Encode(
        request,
        [&](const standin::Progress &progress) {
            FUZZ_CHECK(progress.samplesDone >= last.samplesDone
                       && progress.samplesDone <= progress.samplesTotal);
            FUZZ_CHECK(progress.sourceBytesRead >= last.sourceBytesRead
                       && progress.sourceBytesRead <= progress.sourceBytesTotal);
            FUZZ_CHECK(progress.percent() >= 0 && progress.percent() <= 100);
            last = progress;
        },
        watch);

    FUZZ_CHECK(writing == finished);
    FUZZ_CHECK(::access(partial.c_str(), F_OK) != 0);
    struct stat output {};
    const bool exists = ::stat(request.output.c_str(), &output) == 0;
    if (result.ok()) {
        FUZZ_CHECK(exists && output.st_size > 0);
        FUZZ_CHECK(last.samplesDone == last.samplesTotal && last.samplesTotal > 0);
        unsigned char head[2] = {};
        FILE *file = std::fopen(request.output.c_str(), "rb");
        FUZZ_CHECK(file && std::fread(head, 1, 2, file) == 2);
        std::fclose(file);
        FUZZ_CHECK(head[0] == 0xFF && (head[1] & 0xE0) == 0xE0);
        ::unlink(request.output.c_str());
    } else {
        FUZZ_CHECK(!exists);
        FUZZ_CHECK(!result.message.empty());
        // Every refusal says why; the encoder library's bare code says nothing.
        FUZZ_CHECK(result.message.find("the encoder failed (code") == std::string::npos);
    }
    return 0;
}
