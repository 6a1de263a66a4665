// Plugger stand-in: plugger <source> <output> -b <kbit/s> [-z] [-dm]
//   Layer III, stereo unless -dm (mono); -z is accepted and changes nothing.
// Progress lines read "FRAMES <done>/<total> [NN%]" with the percentage in
// the two characters after "[" (never 100: the last step shows 99); a source
// that is not a 16-bit WAV file gives the line "NOT 16 BIT !!!".
#include "PartialOutputRemoval.h"
#include "StandInEncoder.h"

#include <algorithm>
#include <string>

using namespace standin;

namespace {

// The usage first: the application shows the last line as the reason.
int Usage(const std::string &reason)
{
    PrintError("usage: plugger <source.wav> <output.mp3> -b <kbit/s> [-z] [-dm]");
    PrintError("plugger: " + reason);
    return 2;
}

constexpr std::int64_t kSamplesPerFrame = 1152;

} // namespace

int main(int argc, char **argv)
{
    InstallPartialOutputRemoval();
    if (argc < 3)
        return Usage("a source and an output file are needed");
    Request request;
    request.source = argv[1];
    request.output = argv[2];
    request.layer = Layer::III;
    request.mode = ChannelMode::Stereo;
    bool haveBitrate = false;
    for (int i = 3; i < argc; ++i) {
        const std::string option = UpperAscii(argv[i]);
        if (option == "-B") {
            if (i + 1 >= argc || !ParseBitrate(argv[i + 1], request.bitrateKbps))
                return Usage("-b needs a whole positive bitrate");
            haveBitrate = true;
            ++i;
        } else if (option == "-Z")
            ;
        else if (option == "-DM")
            request.mode = ChannelMode::Mono;
        else
            return Usage("unknown option " + std::string(argv[i]));
    }
    if (!haveBitrate)
        return Usage("no bitrate given (-b)");

    PrintLine("Plugger stand-in: " + std::to_string(request.bitrateKbps) + " kbit/s");
    int lastPercent = -1;
    const Result result = Encode(
        request,
        [&lastPercent](const Progress &progress) {
            const int percent = std::min(progress.percent(), 99);
            if (percent == lastPercent)
                return;
            lastPercent = percent;
            const std::int64_t total = (progress.samplesTotal + kSamplesPerFrame - 1) / kSamplesPerFrame;
            const std::int64_t done = (progress.samplesDone + kSamplesPerFrame - 1) / kSamplesPerFrame;
            std::string number = std::to_string(percent);
            if (number.size() < 2)
                number.insert(0, 1, ' ');
            PrintLine("FRAMES " + std::to_string(done) + "/" + std::to_string(total) + " [" + number + "%]");
        },
        PartialOutputWatch());
    if (!result.ok()) {
        if (result.failure == Failure::Not16Bit)
            PrintLine("NOT 16 BIT !!!");
        PrintError("plugger: " + result.message);
        return 1;
    }
    PrintLine("Done.");
    return 0;
}
