/*
 * Turns the command's arguments into a CliPlan. ParseArguments parses them with QCommandLineParser
 * and handles --help and --version; otherwise MakePlan reads the command and then each option over
 * the settings' values, in a fixed order. Each reader reports a problem by filling the `wrong`
 * string it is passed, and leaves that string empty when all is well. Every step stops at the
 * first problem, so only one message ever reaches the caller. The files are gathered before the
 * directories are read, because "leave in source dir." checks each file's own directory.
 */
#include "cli/CliArguments.h"

#include "app/core/CodecOptions.h"
#include "cli/CliFiles.h"
#include "cli/CliTagOptions.h"
#include "encode/core/EncoderCommandLine.h"
#include "encode/core/EncoderTable.h"
#include "files/core/PathHelpers.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <functional>

#include <unistd.h>

namespace {

// The encoder table's command-line names in words: "a, b or c."
QString CodecChoicesInWords()
{
    // Example: names a, b, c give "a, b or c.".
    QStringList names = EncoderCliNames();
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last + QLatin1Char('.');
}

// The item of `items` that `value` names, ignoring case; -1 when none.
int IndexIgnoringCase(const QStringList &items, const QString &value)
{
    // Linear scan in which the first item equal to the value, ignoring case, wins.
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).compare(value, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The codec of --codec, else of the settings; null after `wrong` is set.
const EncoderSpec *CodecOf(const QCommandLineParser &parser, const QString &storedCodec, QString &wrong)
{
    // A given --codec always wins over the settings. An unknown name sets `wrong`, and null is
    // returned, because the table lookup's result is passed straight back.
    if (parser.isSet(QStringLiteral("codec"))) {
        const QString value = parser.value(QStringLiteral("codec"));
        const EncoderSpec *spec = EncoderForCliName(value);
        if (!spec)
            wrong = QStringLiteral("--codec: \"%1\" is not one of %2")
                        .arg(value, EncoderCliNames().join(QStringLiteral(", ")));
        return spec;
    }
    // Without --codec, the stored codec text picks the entry of EncoderTable at the same index.
    const int index = CodecOptions::CodecIndex(storedCodec);
    if (index < 0) {
        wrong = QStringLiteral("--codec: the settings choose no codec; give one");
        return nullptr;
    }
    return &EncoderTable().at(size_t(index));
}

// One of a codec's lists (mode, bitrate) and how an option value names an item.
struct ItemChoice {
    // The option's name without dashes; it is both the key looked up in the parser and the name in
    // the message.
    QString option;
    QStringList items;
    // Decides whether an option value names this item of `items`.
    std::function<bool(const QString &item, const QString &value)> names;
    QString stored;      // the settings' text
    QString optionWords; // the values the option takes, for the message
};

// The item the option names, else the one the stored text is (blanks aside);
// empty after `wrong` is set.
QString ChooseItem(const QCommandLineParser &parser, const ItemChoice &choice, const QString &codecName,
                   QString &wrong)
{
    // A given option must name one of the codec's items; the stored text is not consulted then,
    // even when the value is wrong.
    if (parser.isSet(choice.option)) {
        const QString value = parser.value(choice.option);
        for (const QString &item : choice.items)
            if (choice.names(item, value))
                return item;
        wrong = QStringLiteral("--%1: %2 offers no \"%3\" (%4)")
                    .arg(choice.option, codecName, value, choice.optionWords);
        return {};
    }
    // Both sides are compared after TrimmedOption. An empty key never matches, so an empty setting
    // always asks for the option.
    const QString key = CodecOptions::TrimmedOption(choice.stored);
    for (const QString &item : choice.items)
        if (!key.isEmpty() && CodecOptions::TrimmedOption(item) == key)
            return item;
    wrong = QStringLiteral("--%1: the settings choose none of %2's (%3); give one")
                .arg(choice.option, codecName, choice.optionWords);
    return {};
}

QString CodecName(const EncoderSpec &spec)
{
    // The codec entry's first space-separated word: an entry "X Y" gives "X".
    return spec.codecEntry.section(QLatin1Char(' '), 0, 0);
}

QString ReadLayer(const QCommandLineParser &parser, const EncoderSpec &spec, QString &wrong)
{
    // The window's layer box shows "Layer III" whenever a codec is chosen.
    if (!parser.isSet(QStringLiteral("layer")))
        return QStringLiteral("Layer III");
    // A codec without a list of layers writes Layer III only, so any --layer is refused for it.
    if (spec.layers.isEmpty()) {
        wrong =
            QStringLiteral("--layer: %1 writes Layer III only; only Mf98Enc has layers").arg(CodecName(spec));
        return {};
    }
    // The words "1".."3" map to indexes 0..2 of the codec's layers, after trimming: " 2 " picks
    // layers.at(1). A number past the codec's list gets the same message as an unknown word.
    static const QStringList words = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    const QString value = parser.value(QStringLiteral("layer"));
    const int layer = int(words.indexOf(value.trimmed()));
    if (layer < 0 || layer >= spec.layers.size()) {
        wrong = QStringLiteral("--layer: \"%1\" is not one of 1, 2, 3").arg(value);
        return {};
    }
    return spec.layers.at(layer);
}

// The codec, mode, bitrate and layer of the options over those of the
// settings; the encoder's other options stay the settings'.
void ReadEncoder(const QCommandLineParser &parser, EncoderSettings &settings, QString &wrong)
{
    // The codec comes first, because the modes and bitrates on offer are that codec's.
    const EncoderSpec *spec = CodecOf(parser, settings.codec, wrong);
    if (!spec)
        return;
    const QString name = CodecName(*spec);
    settings.codec = spec->codecEntry;
    settings.codecItems = CodecOptions::CodecEntries();

    static const QStringList modeWords = {QStringLiteral("stereo"), QStringLiteral("joint"),
                                          QStringLiteral("mono"), QStringLiteral("dual")};
    static const QStringList modeItems = {QStringLiteral("Stereo"), QStringLiteral("Joint Stereo"),
                                          QStringLiteral("Mono"), QStringLiteral("Dual Mono")};
    QStringList modes;
    // Each mode item of the codec is put in its option word for the message: "Joint Stereo"
    // becomes "joint".
    for (const QString &item : spec->modes)
        modes << modeWords.at(modeItems.indexOf(item));
    settings.mode = ChooseItem(parser,
                               {QStringLiteral("mode"), spec->modes,
                                [](const QString &item, const QString &value) {
                                    // The value is trimmed and matched to a word ignoring case,
                                    // and the word's position picks the item: "JOINT" is index 1,
                                    // "Joint Stereo", accepted only when that is the item being
                                    // tried.
                                    const int word = IndexIgnoringCase(modeWords, value.trimmed());
                                    return word >= 0 && item == modeItems.at(word);
                                },
                                settings.mode, modes.join(QStringLiteral(", "))},
                               name, wrong);
    // Returning here keeps the first problem's message, so a later reader cannot overwrite it.
    if (!wrong.isEmpty())
        return;

    QStringList rates;
    // Bitrates are compared by their number text: the trimmed value must equal BitrateNumberText
    // of an item exactly, so " 128 " matches an item whose number text is "128".
    for (const QString &item : spec->bitrates)
        rates << BitrateNumberText(item);
    settings.bitrate = ChooseItem(
        parser,
        {QStringLiteral("bitrate"), spec->bitrates,
         [](const QString &item, const QString &value) { return BitrateNumberText(item) == value.trimmed(); },
         settings.bitrate, rates.join(QStringLiteral(", "))},
        name, wrong);
    if (!wrong.isEmpty())
        return;
    // The layer is read last and defaults to "Layer III" when the option is not given.
    settings.layer = ReadLayer(parser, *spec, wrong);
}

// --priority, by the names of the priority lists (any case). Convert sets
// each of its two lists that has the name.
QString ReadPriority(const QCommandLineParser &parser, CliPlan &plan)
{
    if (!parser.isSet(QStringLiteral("priority")))
        return {};
    const QString value = parser.value(QStringLiteral("priority"));
    // Convert both encodes and decodes, so it searches both lists; encode only the encoder's and
    // decode only the decoder's.
    const bool encodes = plan.command != CliCommand::Decode;
    const bool decodes = plan.command != CliCommand::Encode;
    const int encoder = encodes ? IndexIgnoringCase(CodecOptions::EncoderPriorities(), value) : -1;
    const int decoder = decodes ? IndexIgnoringCase(CodecOptions::DecoderPriorities(), value) : -1;
    // The message lists the names of the lists that apply. Convert drops the decoder names already
    // listed by the encoder list, so each name appears once.
    if (encoder < 0 && decoder < 0) {
        QStringList names;
        if (encodes)
            names << CodecOptions::EncoderPriorities();
        if (decodes)
            for (const QString &name : CodecOptions::DecoderPriorities())
                if (!names.contains(name))
                    names << name;
        return QStringLiteral("--priority: \"%1\" is not one of %2")
            .arg(value, names.join(QStringLiteral(", ")));
    }
    // Both indexes are set when the name is in both lists, so one --priority serves convert's two
    // steps.
    if (encoder >= 0)
        plan.settings.encoder.priorityIndex = encoder;
    if (decoder >= 0)
        plan.settings.decoder.priorityIndex = decoder;
    return {};
}

// A directory the command writes into must be there and ours to write:
// what is wrong, else empty.
QString WritableDirectoryProblem(const QString &named, const QString &directory)
{
    // Write and search rights are both needed to create a file in a directory. access() checks
    // them for the process's real user, and a missing path fails the isDir test first.
    if (!QFileInfo(directory).isDir())
        return QStringLiteral("%1: %2 is not a directory").arg(named, directory);
    if (::access(QFile::encodeName(directory).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("%1: %2 is not writable").arg(named, directory);
    return {};
}

// The directory of the option when given (absolute, ending in '/'), else
// `stored`; `wrong` set when it cannot be written into.
QString OutputDirectory(const QCommandLineParser &parser, const QString &option, const QString &stored,
                        const QString &storedName, QString &wrong)
{
    // A given but empty option is refused apart from a missing one, which falls back to the stored
    // directory.
    const bool given = parser.isSet(option);
    if (given && parser.value(option).isEmpty()) {
        wrong = QStringLiteral("--%1: no directory given").arg(option);
        return {};
    }
    // A given value is made absolute against the working directory and ends in a separator; the
    // stored directory is used as it stands. Either one is then checked.
    const QString directory =
        given ? WithTrailingSeparator(QFileInfo(parser.value(option)).absoluteFilePath()) : stored;
    // `wrong` is always assigned, to empty when the directory is fine, and the directory is
    // returned even when it is not.
    wrong = WritableDirectoryProblem(given ? QStringLiteral("--") + option : storedName, directory);
    return directory;
}

OverwriteMode ReadOverwrite(const QCommandLineParser &parser, bool storedAlways, CliTerminal terminal,
                            QString &wrong)
{
    // The index is cast straight to OverwriteMode, so the words' order must match the enum's. A
    // bad value sets `wrong` and leaves the stored mode.
    OverwriteMode mode = storedAlways ? OverwriteMode::Always : OverwriteMode::Ask;
    if (parser.isSet(QStringLiteral("overwrite"))) {
        static const QStringList words = {QStringLiteral("ask"), QStringLiteral("always"),
                                          QStringLiteral("never")};
        const QString value = parser.value(QStringLiteral("overwrite"));
        const int index = IndexIgnoringCase(words, value);
        if (index < 0)
            wrong = QStringLiteral("--overwrite: \"%1\" is not one of ask, always, never").arg(value);
        else
            mode = OverwriteMode(index);
    }
    // Nobody to ask: an existing file is kept.
    if (mode == OverwriteMode::Ask && !terminal.canAsk)
        mode = OverwriteMode::Never;
    return mode;
}

int ReadJobs(const QCommandLineParser &parser, QString &wrong)
{
    // The default is the number of cores, at least 1.
    if (!parser.isSet(QStringLiteral("jobs")))
        return std::max(1, QThread::idealThreadCount());
    bool number = false;
    const QString value = parser.value(QStringLiteral("jobs"));
    // A non-number, 0 or 257 sets `wrong`, while the parsed number is still returned: "8" gives 8,
    // "x" gives 0 with `wrong` set.
    const int jobs = value.toInt(&number);
    if (!number || jobs < 1 || jobs > 256)
        wrong = QStringLiteral("--jobs: \"%1\" is not a number from 1 to 256").arg(value);
    return jobs;
}

QList<QCommandLineOption> AllOptions()
{
    // Entries with a third element take a value named by it; the others are flags.
    QList<QCommandLineOption> options = {
        {QStringLiteral("codec"), CodecChoicesInWords(), QStringLiteral("codec")},
        {QStringLiteral("mode"), QStringLiteral("stereo, joint, mono or dual."), QStringLiteral("mode")},
        {QStringLiteral("bitrate"), QStringLiteral("kbit/s, one of the codec's."), QStringLiteral("N")},
        {QStringLiteral("layer"), QStringLiteral("1, 2 or 3 (Mf98Enc only)."), QStringLiteral("layer")},
        {QStringLiteral("priority"), QStringLiteral("A name of the priority list."), QStringLiteral("name")},
        {QStringLiteral("output"), QStringLiteral("The output directory."), QStringLiteral("DIR")},
        {QStringLiteral("temp"), QStringLiteral("The temporary directory (convert)."), QStringLiteral("DIR")},
        {QStringLiteral("format"), QStringLiteral("wav or raw (decode)."), QStringLiteral("format")},
        {QStringLiteral("jobs"), QStringLiteral("Files at once."), QStringLiteral("N")},
        {QStringLiteral("overwrite"), QStringLiteral("ask, always or never."), QStringLiteral("when")},
        {QStringLiteral("delete-source"), QStringLiteral("Delete each WAV file encoded (encode).")},
        {QStringLiteral("recursive"), QStringLiteral("Take the files of subdirectories too.")},
        {QStringLiteral("quiet"), QStringLiteral("Print no paths on standard output.")},
        {QStringLiteral("help"), QStringLiteral("Show this help.")},
        {QStringLiteral("version"), QStringLiteral("Show the version.")},
    };
    // The tag options come from CliTagOptions and are appended to the shared list.
    options << TagOptions();
    return options;
}

// Options that belong to some commands only; what is wrong, else empty.
QString ForeignOption(const QCommandLineParser &parser, CliCommand command)
{
    // Each row names an option and the commands that accept it; options not in the table are open
    // to every command.
    const QList<CliCommand> encoding = {CliCommand::Encode, CliCommand::Convert};
    const struct {
        const char *option;
        QList<CliCommand> commands;
    } only[] = {
        {"codec", encoding},
        {"mode", encoding},
        {"bitrate", encoding},
        {"layer", encoding},
        {"temp", {CliCommand::Convert}},
        {"format", {CliCommand::Decode}},
        {"delete-source", {CliCommand::Encode}},
        {"artist", encoding},
        {"title", encoding},
        {"album", encoding},
        {"year", encoding},
        {"comment", encoding},
        {"genre", encoding},
    };
    // The first given option that the command does not accept ends the check with its message.
    for (const auto &rule : only)
        if (parser.isSet(QString::fromLatin1(rule.option)) && !rule.commands.contains(command))
            return QStringLiteral("--%1: not an option of this command")
                .arg(QString::fromLatin1(rule.option));
    return {};
}

QString ReadDecodeFormat(const QCommandLineParser &parser, const QString &storedFormat, QString &wrong)
{
    // The match ignores case, but the list's own spelling is returned and stored.
    const QStringList &formats = CodecOptions::DecoderFormats();
    if (parser.isSet(QStringLiteral("format"))) {
        const QString value = parser.value(QStringLiteral("format"));
        const int index = IndexIgnoringCase(formats, value);
        if (index < 0)
            wrong = QStringLiteral("--format: \"%1\" is not one of wav, raw").arg(value);
        return index < 0 ? QString() : formats.at(index);
    }
    // An empty stored format sets `wrong` but is still returned, so the caller must check `wrong`.
    if (storedFormat.isEmpty())
        wrong = QStringLiteral("--format: the settings choose no output format; give one");
    return storedFormat;
}

// The directories and the overwrite rule of each command; what is wrong, else empty.
QString ReadEncodeOutputs(const QCommandLineParser &parser, CliPlan &plan)
{
    QString wrong;
    EncoderSettings &encoder = plan.settings.encoder;
    // --delete-source can only turn deleting on; a setting that deletes is never turned off here.
    if (parser.isSet(QStringLiteral("delete-source")))
        encoder.deleteSource = true;
    // A given --output always replaces "leave in source dir.".
    if (parser.isSet(QStringLiteral("output")))
        encoder.leaveInSource = false;
    // With outputs next to their sources, every file's directory must be writable, and the first
    // one that is not ends the check.
    if (encoder.leaveInSource) {
        for (const QString &file : plan.files)
            if (const QString problem =
                    WritableDirectoryProblem(QStringLiteral("\"Leave in source dir.\""), DirectoryPart(file));
                !problem.isEmpty())
                return problem;
    } else {
        encoder.outputDir = OutputDirectory(parser, QStringLiteral("output"), encoder.outputDir,
                                            QStringLiteral("the settings' output directory"), wrong);
    }
    return wrong;
}

QString ReadDirectories(const QCommandLineParser &parser, CliPlan &plan)
{
    QString wrong;
    DecoderSettings &decoder = plan.settings.decoder;
    ConverterSettings &converter = plan.settings.converter;
    // Each command checks its output directory first. Decode reads the format, and convert checks
    // the temporary directory, only when the output directory passed.
    switch (plan.command) {
    case CliCommand::Encode:
        return ReadEncodeOutputs(parser, plan);
    case CliCommand::Decode:
        decoder.outputDir = OutputDirectory(parser, QStringLiteral("output"), decoder.outputDir,
                                            QStringLiteral("the settings' output directory"), wrong);
        if (wrong.isEmpty())
            decoder.format = ReadDecodeFormat(parser, decoder.format, wrong);
        return wrong;
    case CliCommand::Convert:
        converter.outputDir = OutputDirectory(parser, QStringLiteral("output"), converter.outputDir,
                                              QStringLiteral("the settings' output directory"), wrong);
        if (wrong.isEmpty())
            converter.temporaryDir =
                OutputDirectory(parser, QStringLiteral("temp"), converter.temporaryDir,
                                QStringLiteral("the settings' temporary directory"), wrong);
        return wrong;
    }
    return wrong;
}

// The plan, every value checked; `wrong` says what is not right.
CliPlan MakePlan(const QCommandLineParser &parser, const Settings &settings, CliTerminal terminal,
                 QString &wrong)
{
    // The plan starts as a copy of the settings, so each option read only overwrites the value it
    // names.
    CliPlan plan;
    plan.settings = settings;
    const QStringList positional = parser.positionalArguments();
    static const QStringList commands = {QStringLiteral("encode"), QStringLiteral("decode"),
                                         QStringLiteral("convert")};
    // The command word is the first positional argument, case ignored. Its index is cast to
    // CliCommand, so the words' order must match the enum's.
    const int command = positional.isEmpty() ? -1 : IndexIgnoringCase(commands, positional.first());
    if (command < 0) {
        wrong = positional.isEmpty()
            ? QStringLiteral("no command given (encode, decode or convert)")
            : QStringLiteral("\"%1\" is not a command (encode, decode or convert)").arg(positional.first());
        return plan;
    }
    plan.command = CliCommand(command);
    // Foreign options are reported before a missing FILE, so a wrong option is named even without
    // files.
    if (wrong = ForeignOption(parser, plan.command); !wrong.isEmpty())
        return plan;
    // The command word needs at least one FILE after it.
    if (positional.size() < 2) {
        wrong = QStringLiteral("no FILE given");
        return plan;
    }
    // The window's "Files at once" is the window's: the default is the cores.
    plan.jobs = ReadJobs(parser, wrong);
    if (!wrong.isEmpty())
        return plan;
    // --jobs or the core count also becomes the plan's files at once.
    plan.settings.filesAtOnce = plan.jobs;
    plan.quiet = parser.isSet(QStringLiteral("quiet"));

    // Encode and convert both need an encoder and tags; tags are read only after the encoder
    // passed.
    if (plan.command != CliCommand::Decode) {
        ReadEncoder(parser, plan.settings.encoder, wrong);
        if (wrong.isEmpty())
            plan.tags = ReadTagOptions(parser, &wrong);
        if (!wrong.isEmpty())
            return plan;
    }
    if (wrong = ReadPriority(parser, plan); !wrong.isEmpty())
        return plan;

    // Everything after the command word is a file or a directory; CommandFiles expands directories
    // to their files of the command's kind.
    plan.files =
        CommandFiles(plan.command, positional.mid(1), parser.isSet(QStringLiteral("recursive")), &wrong);
    if (!wrong.isEmpty())
        return plan;
    // Names that resolve to no file are an error of their own, distinct from a wrong path.
    if (plan.files.isEmpty()) {
        wrong = QStringLiteral("no file of this command's kind in the directories given");
        return plan;
    }
    // Directories are read only now, when plan.files is known.
    if (wrong = ReadDirectories(parser, plan); !wrong.isEmpty())
        return plan;

    // The settings file keeps no "Always overwrite" of the decoder.
    const bool storedAlways = plan.command != CliCommand::Decode && plan.settings.encoder.alwaysOverwrite;
    // A bad --overwrite sets `wrong`; the plan is still returned, and the caller goes by `wrong`.
    plan.overwrite = ReadOverwrite(parser, storedAlways, terminal, wrong);
    // Both settings take the final mode, so a decode also overwrites when --overwrite always is
    // given.
    plan.settings.encoder.alwaysOverwrite = plan.overwrite == OverwriteMode::Always;
    plan.settings.decoder.alwaysOverwrite = plan.overwrite == OverwriteMode::Always;
    return plan;
}

} // namespace

QString CliHelpText()
{
    // The --codec line lists the encoder table's names, its description at
    // the column of the others.
    const QString codecOption = QStringLiteral("  --codec ") + EncoderCliNames().join(QLatin1Char('|'));
    // The other option lines have their descriptions at column 37; leftJustified pads to it and
    // does not cut a longer list of names.
    const QString codecLine = codecOption.leftJustified(37) + QStringLiteral("encoder (encode, convert)\n");
    return QStringLiteral("Usage: tonewright-cli encode|decode|convert [options] FILE...\n"
                          "\n"
                          "Encodes WAV files to MP3, decodes MPEG audio to WAV or raw, or converts MP3\n"
                          "files to MP3, with the encoders and settings of Tonewright. A directory\n"
                          "stands for its files of the command's kind. Options not given are taken\n"
                          "from Tonewright's settings file.\n"
                          "\n"
                          "Options:\n")
        + codecLine
        + QStringLiteral(
               "  --mode stereo|joint|mono|dual      mode (encode, convert)\n"
               "  --bitrate N                        kbit/s, one of the codec's (encode, convert)\n"
               "  --layer 1|2|3                      Mf98Enc's layer (encode, convert)\n"
               "  --priority NAME                    as the Configure page's list (default Normal)\n"
               "  --output DIR                       output directory\n"
               "  --temp DIR                         temporary directory (convert)\n"
               "  --format wav|raw                   decoder output (decode)\n"
               "  --jobs N                           files at once (default: the cores)\n"
               "  --overwrite ask|always|never       an existing output file\n"
               "  --delete-source                    delete each WAV file encoded (encode)\n"
               "  --artist, --title, --album, --year, --comment TEXT, --genre NAME|NUMBER\n"
               "                                     tags (encode, convert)\n"
               "  --recursive                        take the files of subdirectories too\n"
               "  --quiet                            print no paths on standard output\n"
               "  --help, --version\n"
               "\n"
               "Exit status: 0 every file done, 1 a file failed, 2 wrong usage,\n"
               "128 + the signal's number when stopped by SIGINT, SIGTERM or SIGHUP.\n");
}

ParsedArguments ParseArguments(const QStringList &arguments, const Settings &settings, CliTerminal terminal)
{
    ParsedArguments parsed;
    QCommandLineParser parser;
    // A single-dash word such as -codec is read as --codec, not as a bundle of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(AllOptions());
    // A parse failure, such as an unknown option or a missing value, leaves the default `what`
    // with the parser's message.
    if (!parser.parse(arguments)) {
        parsed.text = parser.errorText();
        return parsed;
    }
    // Help is checked before version, and both before any plan, so --help works beside otherwise
    // wrong options.
    if (parser.isSet(QStringLiteral("help"))) {
        parsed.what = ParsedArguments::What::Help;
        parsed.text = CliHelpText();
        return parsed;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        parsed.what = ParsedArguments::What::Version;
        return parsed;
    }
    // The plan's problem lands in `text`; the arguments count as a run only when `text` stayed
    // empty.
    parsed.plan = MakePlan(parser, settings, terminal, parsed.text);
    if (parsed.text.isEmpty())
        parsed.what = ParsedArguments::What::Run;
    return parsed;
}
