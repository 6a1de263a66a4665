// The plan the command line makes over the settings file, in this process:
// the settings read as the window reads them (the core's ReadSettings), each
// option laid over its setting, the window's "Files at once" left to the
// window, and every value of the settings checked as an option's would be.

#include "QtPrinting.h"

#include "AudioFixtures.h"
#include "Mp3Fixtures.h"

#include "app/core/SettingsFile.h"
#include "cli/CliArguments.h"
#include "settings/core/IniFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// A settings file and a command line ("@" stands for the scratch directory,
// which holds song.wav, song.mp3 and the directories out, out2 and tmp), and
// one value of the plan they make (as text) with what it must be.
struct PlanCase {
    const char *name;
    QByteArray settings;
    QStringList arguments;
    std::function<QString(const CliPlan &)> value;
    QString expected;
};

void PrintTo(const PlanCase &c, std::ostream *out)
{
    *out << c.name;
}

class CliPlanTest : public ::testing::TestWithParam<PlanCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        for (const char *name : {"out", "out2", "tmp"})
            ASSERT_TRUE(QDir(scratch.path()).mkdir(QLatin1String(name)));
        ASSERT_TRUE(fixtures::WriteWavSeconds(scratch.filePath("song.wav"), 0.1));
        ASSERT_TRUE(fixtures::WriteMp3(scratch.filePath("song.mp3"), 0.1));
    }

    QString placed(QString text) const { return text.replace('@', scratch.path()); }

    ParsedArguments parse(const PlanCase &c) const
    {
        IniFile ini(QStringLiteral("unused"));
        ini.setContents(placed(QString::fromUtf8(c.settings)).toUtf8());
        QStringList arguments{QStringLiteral("tonewright-cli")};
        for (const QString &argument : c.arguments)
            arguments << placed(argument);
        return ParseArguments(arguments, ReadSettings(ini, QStringLiteral("/start/")), CliTerminal{false});
    }

    QTemporaryDir scratch;
};

QString Number(int value)
{
    return QString::number(value);
}

const QByteArray kBladeEnc = "[ENCODER]\nCodec=BladeEnc   (c) Valtorren\nMode=Mono\nBitrate= 128 Kbit/s\n"
                             "Output=@/out\n";

const auto encoderOf = [](const CliPlan &p) {
    const EncoderSettings &e = p.settings.encoder;
    return QStringList{e.codec, e.mode, e.bitrate, e.layer, Number(e.priorityIndex), e.outputDir}.join('|');
};
const auto decoderOf = [](const CliPlan &p) {
    const DecoderSettings &d = p.settings.decoder;
    return QStringList{d.format, Number(d.priorityIndex), d.outputDir, Number(d.alwaysOverwrite)}.join('|');
};
const auto converterOf = [](const CliPlan &p) {
    return p.settings.converter.temporaryDir + '|' + p.settings.converter.outputDir;
};
const auto overwriteOf = [](const CliPlan &p) {
    return Number(int(p.overwrite)) + '|' + Number(p.settings.encoder.alwaysOverwrite) + '|'
        + Number(p.settings.decoder.alwaysOverwrite);
};
const auto jobsOf = [](const CliPlan &p) { return Number(p.jobs) + '|' + Number(p.settings.filesAtOnce); };
const auto deleteSourceOf = [](const CliPlan &p) { return Number(p.settings.encoder.deleteSource); };

const QString kCores = Number(std::max(1, QThread::idealThreadCount()));

} // namespace

TEST_P(CliPlanTest, LaysTheOptionsOverTheSettings)
{
    const ParsedArguments parsed = parse(GetParam());
    ASSERT_EQ(parsed.what, ParsedArguments::What::Run) << parsed.text.toStdString();
    EXPECT_EQ(GetParam().value(parsed.plan), placed(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliPlanTest,
    ::testing::Values(
        // The encoder's choices of the settings: the codec's own items, the
        // bitrate found whatever blanks stand before it, Layer III.
        PlanCase{"StoredEncoder",
                 kBladeEnc + "Priority=6\n",
                 {"encode", "@/song.wav"},
                 encoderOf,
                 "BladeEnc   (c) Valtorren|Mono|128 Kbit/s|Layer III|6|@/out/"},
        PlanCase{"OptionsOverTheStoredEncoder",
                 kBladeEnc + "Priority=6\n",
                 {"encode", "--codec", "mf98enc", "--mode", "joint", "--bitrate", "64", "--layer", "2",
                  "--priority", "higher", "--output", "@/out2", "@/song.wav"},
                 encoderOf,
                 "Mf98Enc   (c) Marrowfield|Joint Stereo|  64 Kbit/s|Layer II|2|@/out2/"},
        PlanCase{
            "StoredDeleteSource", kBladeEnc + "Delsource=1\n", {"encode", "@/song.wav"}, deleteSourceOf, "1"},
        PlanCase{"DeleteSourceOption",
                 kBladeEnc,
                 {"encode", "--delete-source", "@/song.wav"},
                 deleteSourceOf,
                 "1"},
        // The window's "Files at once" is the window's: the cores, else --jobs.
        PlanCase{"JobsAreTheCores",
                 kBladeEnc + "[BATCH]\nFilesAtOnce=1\n",
                 {"encode", "@/song.wav"},
                 jobsOf,
                 kCores + '|' + kCores},
        PlanCase{"JobsOption",
                 kBladeEnc + "[BATCH]\nFilesAtOnce=2\n",
                 {"encode", "--jobs", "3", "@/song.wav"},
                 jobsOf,
                 "3|3"},
        // The decoder's: a file without them gives "wav" and "Normal".
        PlanCase{"DecoderDefaults",
                 "",
                 {"decode", "--output", "@/out", "@/song.mp3"},
                 decoderOf,
                 "wav|2|@/out/|0"},
        PlanCase{"StoredDecoder",
                 "[DECODER]\nOutputFormat=1\nPriority=0\nOutput=@/out2\n",
                 {"decode", "@/song.mp3"},
                 decoderOf,
                 "raw|0|@/out2/|0"},
        PlanCase{"OptionsOverTheStoredDecoder",
                 "[DECODER]\nOutputFormat=1\nPriority=0\nOutput=@/out2\n",
                 {"decode", "--format", "WAV", "--priority", "low", "--output", "@/out", "@/song.mp3"},
                 decoderOf,
                 "wav|3|@/out/|0"},
        // Convert sets each of its priorities that has the name.
        PlanCase{"ConvertPriorities",
                 kBladeEnc + "[CONVERTER]\nOutDir=@/out\n",
                 {"convert", "--priority", "highest", "@/song.mp3"},
                 [](const CliPlan &p) {
                     return Number(p.settings.encoder.priorityIndex) + '|'
                         + Number(p.settings.decoder.priorityIndex);
                 },
                 "1|0"},
        PlanCase{"StoredConverterDirectories",
                 kBladeEnc + "[CONVERTER]\nOutDir=@/out2\nTempDir=@/tmp\n",
                 {"convert", "@/song.mp3"},
                 converterOf,
                 "@/tmp/|@/out2/"},
        PlanCase{"TempOption",
                 kBladeEnc + "[CONVERTER]\nOutDir=@/out2\nTempDir=@/tmp\n",
                 {"convert", "--temp", "@/out", "@/song.mp3"},
                 converterOf,
                 "@/out/|@/out2/"},
        // Overwrite: the encoder's stored "Always overwrite", which a decode
        // does not take; with nobody to ask, an existing file is kept.
        PlanCase{"StoredAlwaysOverwrite",
                 kBladeEnc + "AlwaysOverwrite=1\n",
                 {"encode", "@/song.wav"},
                 overwriteOf,
                 "1|1|1"},
        PlanCase{"NoOneToAsk", kBladeEnc, {"encode", "@/song.wav"}, overwriteOf, "2|0|0"},
        PlanCase{"DecodeTakesNoStoredAlwaysOverwrite",
                 "[ENCODER]\nAlwaysOverwrite=1\n[DECODER]\nAlwaysOverwrite=1\nOutput=@/out\n",
                 {"decode", "@/song.mp3"},
                 overwriteOf,
                 "2|0|0"},
        PlanCase{"OverwriteOption",
                 kBladeEnc + "AlwaysOverwrite=1\n",
                 {"encode", "--overwrite", "never", "@/song.wav"},
                 overwriteOf,
                 "2|0|0"}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

class CliPlanRefused : public CliPlanTest {};

} // namespace

// A setting the command needs that the settings file does not hold usably is
// refused before anything runs, with the option that would give it.
TEST_P(CliPlanRefused, NamesTheOptionThatWouldGiveIt)
{
    const ParsedArguments parsed = parse(GetParam());
    EXPECT_EQ(parsed.what, ParsedArguments::What::WrongUsage);
    EXPECT_EQ(parsed.text, placed(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliPlanRefused,
    ::testing::Values(
        PlanCase{"NoCodec",
                 "",
                 {"encode", "--output", "@/out", "@/song.wav"},
                 {},
                 "--codec: the settings choose no codec; give one"},
        PlanCase{"CodecNotOneOfTheList",
                 "[ENCODER]\nCodec=BladeEnc\n",
                 {"encode", "@/song.wav"},
                 {},
                 "--codec: the settings choose no codec; give one"},
        PlanCase{"ModeNotOfTheCodec",
                 "[ENCODER]\nCodec=Plugger +   (c) Quessany\nMode=Dual Mono\nBitrate=128 Kbit/s\n",
                 {"encode", "--output", "@/out", "@/song.wav"},
                 {},
                 "--mode: the settings choose none of Plugger's (stereo, mono); give one"},
        PlanCase{
            "NoBitrate",
            "[ENCODER]\nCodec=Plugger +   (c) Quessany\nMode=Mono\n",
            {"encode", "--output", "@/out", "@/song.wav"},
            {},
            "--bitrate: the settings choose none of Plugger's (32, 40, 48, 56, 64, 80, 96, 112, 128, 160, "
            "192, 224, 256, 320); give one"},
        PlanCase{"FormatOutsideTheList",
                 "[DECODER]\nOutputFormat=2\n",
                 {"decode", "--output", "@/out", "@/song.mp3"},
                 {},
                 "--format: the settings choose no output format; give one"},
        PlanCase{"StoredOutputThatIsNoDirectory",
                 "[DECODER]\nOutput=@/song.wav\n",
                 {"decode", "@/song.mp3"},
                 {},
                 "the settings' output directory: @/song.wav/ is not a directory"},
        PlanCase{"StoredTemporaryDirThatIsNoDirectory",
                 kBladeEnc + "[CONVERTER]\nOutDir=@/out\nTempDir=@/gone\n",
                 {"convert", "@/song.mp3"},
                 {},
                 "the settings' temporary directory: @/gone/ is not a directory"}),
    [](const auto &info) { return std::string(info.param.name); });
