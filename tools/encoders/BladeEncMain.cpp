// BladeEnc stand-in: bladeenc <source> [-OUTDIR=<directory>] [-MONO] [-<kbit/s>] [-QUIT] [-PRIO=<level>]
//   The output is named after the source: the directory (the source's own
//   without -OUTDIR) followed by the source's name with its suffix replaced
//   by "mp3", as the application names it. Layer III, stereo unless -MONO, 128 kbit/s
//   unless a bitrate is given.
// Progress lines read "STATUS:" + the percentage right-aligned in four
// characters; every failure prints a line that begins with "ERROR".
#include "PartialOutputRemoval.h"
#include "StandInEncoder.h"

#include <string>
#include <sys/resource.h>

using namespace standin;

namespace {

int fail(const std::string &reason, int status)
{
    PrintLine("ERROR: " + reason);
    return status;
}

std::string DirectoryOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string Padded(int value, size_t width)
{
    std::string text = std::to_string(value);
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

} // namespace

int main(int argc, char **argv)
{
    InstallPartialOutputRemoval();
    if (argc < 2)
        return fail("no source file given; usage: bladeenc <source.wav> [-OUTDIR=<dir>] [-MONO] [-<kbit/s>] "
                    "[-QUIT] [-PRIO=<level>]",
                    2);
    Request request;
    request.source = argv[1];
    request.layer = Layer::III;
    request.mode = ChannelMode::Stereo;
    request.bitrateKbps = 128;
    std::string outputDirectory = DirectoryOf(request.source);
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const std::string option = UpperAscii(argument);
        if (option.rfind("-OUTDIR=", 0) == 0)
            outputDirectory = argument.substr(8);
        else if (option == "-MONO")
            request.mode = ChannelMode::Mono;
        else if (option == "-QUIT")
            ; // the program always ends when its file is done
        else if (option.rfind("-PRIO=", 0) == 0) {
            // Ask for more processor time; without the right to do so the
            // encoder simply runs at its normal priority.
            if (option == "-PRIO=HIGHEST" || option == "-PRIO=HIGHER")
                setpriority(PRIO_PROCESS, 0, -5);
        } else if (option.size() > 1 && option[0] == '-' && option[1] >= '0' && option[1] <= '9') {
            if (!ParseBitrate(option.substr(1), request.bitrateKbps))
                return fail("the bitrate " + argument + " is not a whole positive number", 2);
        } else
            return fail("unknown option " + argument, 2);
    }
    request.output = outputDirectory + Mp3NameOf(request.source);

    PrintLine("BladeEnc stand-in: " + request.source + " -> " + request.output);
    int lastPercent = -1;
    const Result result = Encode(
        request,
        [&lastPercent](const Progress &progress) {
            const int percent = progress.percent();
            if (percent == lastPercent)
                return;
            lastPercent = percent;
            PrintLine("STATUS:" + Padded(percent, 4) + " % done");
        },
        PartialOutputWatch());
    if (!result.ok())
        return fail(result.message, 1);
    PrintLine("All done.");
    return 0;
}
