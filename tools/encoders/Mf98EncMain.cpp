// Mf98Enc stand-in: mf98enc <source> <output> [-M0|-M1|-M2|-M3] -B<kbit/s per channel> [-L1|-L2|-L3]
//   -M0 stereo, -M1 joint stereo (the default), -M2 dual channel, -M3 mono.
//   -B is the bitrate of one channel; the stream gets twice as much except in mono.
//   Without -L (or with -L3) Layer III is written, -L2 gives Layer II, -L1 Layer I
//   (our own encoder, layer1/), each at the bitrates its layer defines for the rate.
// Progress lines read "Read in <bytes of the source read so far> bytes".
#include "PartialOutputRemoval.h"
#include "StandInEncoder.h"

#include <string>

using namespace standin;

namespace {

// The usage first: the application shows the last line as the reason.
int Usage(const std::string &reason)
{
    PrintError(
        "usage: mf98enc <source.wav> <output.mp3> [-M0|-M1|-M2|-M3] -B<kbit/s per channel> [-L1|-L2|-L3]");
    PrintError("mf98enc: " + reason);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    InstallPartialOutputRemoval();
    if (argc < 3)
        return Usage("a source and an output file are needed");
    Request request;
    request.source = argv[1];
    request.output = argv[2];
    int perChannel = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string option = UpperAscii(argv[i]);
        if (option == "-M0")
            request.mode = ChannelMode::Stereo;
        else if (option == "-M1")
            request.mode = ChannelMode::JointStereo;
        else if (option == "-M2")
            request.mode = ChannelMode::DualChannel;
        else if (option == "-M3")
            request.mode = ChannelMode::Mono;
        else if (option.rfind("-B", 0) == 0) {
            if (!ParseBitrate(option.substr(2), perChannel))
                return Usage("the bitrate in " + std::string(argv[i]) + " is not a whole positive number");
        } else if (option == "-L1")
            request.layer = Layer::I;
        else if (option == "-L2")
            request.layer = Layer::II;
        else if (option == "-L3")
            request.layer = Layer::III;
        else
            return Usage("unknown option " + std::string(argv[i]));
    }
    if (perChannel == 0)
        return Usage("no bitrate given (-B)");
    request.bitrateKbps = request.mode == ChannelMode::Mono ? perChannel : 2 * perChannel;

    static const char *const layerNames[] = {"I", "II", "III"};
    PrintLine("Mf98Enc stand-in: Layer " + std::string(layerNames[int(request.layer)]) + ", "
              + std::to_string(request.bitrateKbps) + " kbit/s");
    int lastPercent = -1;
    const Result result = Encode(
        request,
        [&lastPercent](const Progress &progress) {
            const int percent = progress.percent();
            if (percent == lastPercent)
                return;
            lastPercent = percent;
            PrintLine("Read in " + std::to_string(progress.sourceBytesRead) + " bytes");
        },
        PartialOutputWatch());
    if (!result.ok()) {
        PrintError("mf98enc: " + result.message);
        return 1;
    }
    PrintLine("Done.");
    return 0;
}
