// tonewright-cli: the encode, decode and convert batches from a terminal or
// a script, over the same runs as the window program (see CliBatch.h).

#include "app/core/SettingsFile.h"
#include "app/core/StartDirectory.h"
#include "cli/CliArguments.h"
#include "cli/CliBatch.h"
#include "cli/CliOutput.h"
#include "cli/CliPrompter.h"
#include "cli/SignalPipe.h"
#include "cli/StandardDescriptors.h"
#include "settings/core/SettingsLocation.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kWrongUsage = 2;

// Progress redrawn in place: standard error is a terminal that takes the
// cursor movements.
bool LiveProgress()
{
    const QByteArray term = qgetenv("TERM");
    return ::isatty(STDERR_FILENO) && !term.isEmpty() && term != "dumb";
}

void PrintTo(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char **argv)
{
    KeepStandardDescriptorsOpen();
    // A reader that went away makes writes fail; it never ends the program
    // with encoders and staging directories behind.
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv);
    // A missing file gives the defaults; the file is never written.
    const Settings settings =
        ReadSettingsFile(SettingsFilePath(), ProgramStartDir()).value_or(DefaultSettings(ProgramStartDir()));

    const ParsedArguments parsed = ParseArguments(
        app.arguments(), settings, CliTerminal{::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO)});
    switch (parsed.what) {
    case ParsedArguments::What::Help:
        PrintTo(stdout, parsed.text);
        return 0;
    case ParsedArguments::What::Version:
        PrintTo(stdout, QStringLiteral("tonewright-cli " TW_VERSION "\n"));
        return 0;
    case ParsedArguments::What::WrongUsage:
        PrintTo(stderr,
                QStringLiteral("tonewright-cli: ") + parsed.text
                    + QStringLiteral("\nTry 'tonewright-cli --help' for more information.\n"));
        return kWrongUsage;
    case ParsedArguments::What::Run:
        break;
    }

    CliOutput output(LiveProgress(), parsed.plan.quiet);
    CliPrompter boxes(output, parsed.plan.overwrite);
    setPrompter(&boxes);
    int status = 0;
    {
        SignalPipe stops({SIGINT, SIGTERM, SIGHUP});
        CliBatch batch(parsed.plan, ProgramStartDir(), output);
        QObject::connect(&stops, &SignalPipe::received, &batch,
                         [&batch](int signalNumber) { batch.stop(128 + signalNumber); });
        QObject::connect(&batch, &CliBatch::ended, &app, [](int code) { QCoreApplication::exit(code); });
        batch.start();
        status = app.exec();
    }
    setPrompter(nullptr);
    return status;
}
