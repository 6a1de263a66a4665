// Speed and memory of our Layer I encoder: 44.1 kHz stereo at 384 kbit/s,
// encoded from memory on one thread, its CPU time against the sound's
// length (goal: 100 times real time or more). Memory: the peak resident size
// after encoding 10 seconds and after encoding 20 minutes (the same 10-second
// block over and over, the output dropped after every block); a flat memory
// leaves the two equal. A small main that prints the figures.
#include "Layer1Encoder.h"
#include "ToneNoiseSignal.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kBlockSeconds = 10;

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

long PeakResidentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Encodes `repeats` times the block, in pieces of 4096 frames as the
// stand-in reads them; the CPU seconds it took.
double Encode(const std::vector<short> &block, int repeats, std::vector<unsigned char> &out)
{
    layer1::Layer1Encoder encoder({kRate, 2, layer1::Mode::Stereo, 384, false});
    const int frames = int(block.size() / 2);
    const double start = ThreadCpuSeconds();
    for (int r = 0; r < repeats; ++r) {
        for (int at = 0; at < frames; at += 4096) {
            out.clear();
            encoder.encode(block.data() + 2 * at, std::min(4096, frames - at), out);
        }
    }
    out.clear();
    encoder.flush(out);
    return ThreadCpuSeconds() - start;
}

} // namespace

int main()
{
    const std::vector<short> block = layer1test::ToneNoiseSignal(kRate, 2, long(kBlockSeconds) * kRate);
    std::vector<unsigned char> out;
    out.reserve(1 << 20);

    double best = 1e9;
    for (int run = 0; run < 3; ++run)
        best = std::min(best, Encode(block, 6, out)); // one minute
    const double speed = 6.0 * kBlockSeconds / best;
    std::printf("Layer I, 44100 Hz stereo, 384 kbit/s: %.1f s of sound in %.3f s of CPU: %.0f x real time "
                "(goal: >= 100)\n",
                6.0 * kBlockSeconds, best, speed);

    Encode(block, 1, out);
    const long shortPeak = PeakResidentKb();
    Encode(block, 120, out);
    const long longPeak = PeakResidentKb();
    std::printf("Peak resident size: %ld KiB after 10 s, %ld KiB after 20 min (%+ld KiB)\n", shortPeak,
                longPeak, longPeak - shortPeak);
    return speed >= 100.0 && longPeak - shortPeak < 512 ? 0 : 1;
}
