// The Debian package as a user gets it: what it installs is checked with the
// desktop's own validators and lintian, and the installed program, started
// through its bin/ link with its own directory read-only, encodes with each
// of the three encoders. The package is built from this build tree by the
// test fixture (see package.cmake) before these tests run.
#include "AudioFixtures.h"
#include "Mp3Fixtures.h"
#include "QtPrinting.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The application id from the build; it names the desktop entry, the metainfo file and the icon
// files, and the driver must log it as the desktop file name.
const QString kAppId = QStringLiteral(TW_APP_ID);

// The outcome of one run; -1 stands for a program that did not start or did not exit normally,
// which no real exit status can equal.
struct Ran {
    int exitCode = -1;
    QString output; // stdout and stderr together
};

// Waits without a time limit, first for the start and then for the end; merging the channels keeps
// the output in the order it was written. An empty working directory leaves the test's own current
// directory in use.
Ran RunProgram(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
               const QString &workingDirectory = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    // Without a start there is no output to read, so the error text takes its place.
    if (!process.waitForStarted(-1))
        return {-1, program + QStringLiteral(" did not start: ") + process.errorString()};
    process.waitForFinished(-1);
    Ran ran;
    // A crash also yields -1, so it fails every check for 0, and LintianFindsNoError can tell it
    // apart from a run that merely exits nonzero.
    ran.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // After the end, all merged output is still buffered and is read at once.
    ran.output = QString::fromUtf8(process.readAll());
    return ran;
}

// Gives an empty string for a file that cannot be opened, so the contains checks on it fail rather
// than abort.
QString ReadText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The package unpacked once for every test (dpkg-deb -x needs no root).
class PackageTest : public ::testing::Test {
protected:
    // A failed unpack is stored rather than asserted, so that SetUp can report it in every test.
    // The directory is deleted, with its contents, in TearDownTestSuite.
    static void SetUpTestSuite()
    {
        unpacked = new QTemporaryDir;
        const Ran ran =
            RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb(), unpacked->path()});
        // Empty means success; otherwise it holds dpkg-deb's output.
        unpackOutput = ran.exitCode == 0 ? QString() : ran.output + QStringLiteral(" (no package?)");
    }
    static void TearDownTestSuite()
    {
        delete unpacked;
        unpacked = nullptr;
    }
    void SetUp() override
    {
        // Every test stops here when the package could not be unpacked.
        ASSERT_TRUE(unpackOutput.isEmpty()) << deb().toStdString() << ": " << unpackOutput.toStdString();
    }

    static QString deb() { return QStringLiteral(TW_PACKAGE_FILE); }
    static QString root() { return unpacked->path(); }

    // Shared by both suites; each suite unpacks afresh and deletes its copy at its end.
    static inline QTemporaryDir *unpacked = nullptr;
    static inline QString unpackOutput;
};

TEST_F(PackageTest, InstallsTheProgramDirectoryAndARelativeLinkToIt)
{
    const QFileInfo link(root() + QStringLiteral("/usr/bin/tonewright"));
    ASSERT_TRUE(link.isSymLink());
    // symLinkTarget resolves the link to an absolute path; readlink below checks the stored text
    // itself.
    EXPECT_EQ(QFile::symLinkTarget(link.filePath()),
              root() + QStringLiteral("/usr/lib/tonewright/tonewright"));
    char target[256] = {};
    // readlink does not end the text with a zero; the zeroed buffer, read up to one byte short,
    // keeps one.
    ASSERT_GT(::readlink(QFile::encodeName(link.filePath()).constData(), target, sizeof target - 1), 0);
    // A relative target keeps the link working wherever the tree is placed, the unpacked tree
    // included.
    EXPECT_STREQ(target, "../lib/tonewright/tonewright");
    // The window program and the three encoders must all be executable files.
    for (const char *program : {"tonewright", "mp3.dll", "bladeenc/bladeenc.exe", "encoder/plugger.exe"}) {
        const QFileInfo file(root() + QStringLiteral("/usr/lib/tonewright/") + QLatin1String(program));
        EXPECT_TRUE(file.isFile() && file.isExecutable()) << program;
    }
    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("/usr/lib/tonewright/marrow.nfo")).isFile());
    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("/usr/share/doc/tonewright/copyright")).isFile());
    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("/usr/share/doc/tonewright/changelog.gz")).isFile());
    EXPECT_TRUE(ReadText(root() + QStringLiteral("/usr/share/doc/tonewright/copyright"))
                    .contains(QStringLiteral("/usr/share/common-licenses/GPL-3")));
    // The changelog's latest entry is this version.
    const Ran changelog = RunProgram(
        QStringLiteral("gzip"),
        {QStringLiteral("-dc"), root() + QStringLiteral("/usr/share/doc/tonewright/changelog.gz")});
    // gzip -dc writes the changelog to stdout; its first line must name this exact version.
    EXPECT_TRUE(changelog.output.startsWith(QStringLiteral("tonewright (" TW_VERSION ") ")))
        << changelog.output.toStdString();
}

TEST_F(PackageTest, InstallsTheCommandLineProgramBesideTheWindowProgram)
{
    const QFileInfo link(root() + QStringLiteral("/usr/bin/tonewright-cli"));
    ASSERT_TRUE(link.isSymLink());
    char target[256] = {};
    ASSERT_GT(::readlink(QFile::encodeName(link.filePath()).constData(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "../lib/tonewright/tonewright-cli");
    const QFileInfo program(root() + QStringLiteral("/usr/lib/tonewright/tonewright-cli"));
    EXPECT_TRUE(program.isFile() && program.isExecutable());
    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("/usr/share/man/man1/tonewright-cli.1.gz")).isFile());
    const Ran version = RunProgram(link.filePath(), {QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    // Exactly one line, with nothing else on stdout or stderr.
    EXPECT_EQ(version.output, QStringLiteral("tonewright-cli " TW_VERSION "\n"));
    // Started through its link, it runs the encoders of the program directory.
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("song.wav"));
    ASSERT_TRUE(fixtures::WriteWavSeconds(source, 1.0));
    // A 1 second source at 128 kbit/s yields about 128000 / 8 = 16000 bytes, so more than 1000
    // bytes shows that the plugger encoder really ran.
    const Ran encoded =
        RunProgram(link.filePath(),
                   {QStringLiteral("encode"), QStringLiteral("--codec"), QStringLiteral("plugger"),
                    QStringLiteral("--bitrate"), QStringLiteral("128"), QStringLiteral("--mode"),
                    QStringLiteral("stereo"), QStringLiteral("--output"), work.path(), source});
    EXPECT_EQ(encoded.exitCode, 0) << encoded.output.toStdString();
    EXPECT_GT(QFileInfo(work.filePath(QStringLiteral("song.mp3"))).size(), 1000);
}

TEST_F(PackageTest, DesktopEntryValidatesWithoutARemark)
{
    const QString entry =
        root() + QStringLiteral("/usr/share/applications/") + kAppId + QStringLiteral(".desktop");
    ASSERT_TRUE(QFileInfo::exists(entry));
    const Ran ran = RunProgram(QStringLiteral("desktop-file-validate"), {entry});
    // Any hint or warning is printed, so the output must be empty as well as the exit code 0.
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(ran.output, QString());
    const QString text = ReadText(entry);
    // The leading and trailing newlines make each match a whole line, so that Exec and Icon cannot
    // match the end of some other key or a longer value.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=tonewright\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=") + kAppId + QLatin1Char('\n')));
}

TEST_F(PackageTest, MetainfoPassesThePedanticValidation)
{
    const QString metainfo =
        root() + QStringLiteral("/usr/share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml");
    ASSERT_TRUE(QFileInfo::exists(metainfo));
    // --no-net keeps the validation offline.
    const Ran ran = RunProgram(
        QStringLiteral("appstreamcli"),
        {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"), metainfo});
    EXPECT_EQ(ran.exitCode, 0) << ran.output.toStdString();
    EXPECT_TRUE(ReadText(metainfo).contains(QStringLiteral("<release version=\"" TW_VERSION "\"")));
}

TEST_F(PackageTest, LintianFindsNoError)
{
    // Every finding is printed to the test output; only error lines fail the test.
    const Ran ran = RunProgram(QStringLiteral("lintian"), {QStringLiteral("--no-tag-display-limit"), deb()});
    // Warnings are left to the report; an error fails.
    std::cout << ran.output.toStdString();
    // The multiline option lets ^ match at each line start, where lintian puts its tag codes.
    EXPECT_FALSE(
        ran.output.contains(QRegularExpression(QStringLiteral("^E: "), QRegularExpression::MultilineOption)))
        << ran.output.toStdString();
    // A nonzero exit alone does not fail; -1 means lintian did not start or crashed.
    EXPECT_NE(ran.exitCode, -1) << ran.output.toStdString();
}

TEST_F(PackageTest, EveryPngIconHasTheSizeItsDirectoryNames)
{
    const QString hicolor = root() + QStringLiteral("/usr/share/icons/hicolor/");
    EXPECT_TRUE(
        QFileInfo::exists(hicolor + QStringLiteral("scalable/apps/") + kAppId + QStringLiteral(".svg")));
    QStringList sizes;
    QDirIterator pngs(hicolor, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (pngs.hasNext()) {
        const QString path = pngs.next();
        // For ".../hicolor/48x48/apps/id.png", section -1 is "id.png", -2 is "apps" and -3 is
        // "48x48".
        const QString directory = path.section(QLatin1Char('/'), -3, -3); // NxN/apps/file.png
        const QImage image(path);
        ASSERT_FALSE(image.isNull()) << path.toStdString();
        EXPECT_EQ(QStringLiteral("%1x%2").arg(image.width()).arg(image.height()), directory)
            << path.toStdString();
        sizes.append(directory);
    }
    sizes.sort();
    // Sorted as strings, "128x128" comes before "16x16" because '2' sorts before '6'. The
    // comparison also demands exactly one PNG per size.
    EXPECT_EQ(sizes,
              (QStringList{QStringLiteral("128x128"), QStringLiteral("16x16"), QStringLiteral("256x256"),
                           QStringLiteral("32x32"), QStringLiteral("48x48"), QStringLiteral("64x64")}));
}

// The installed program, started through /usr/bin/tonewright of the unpacked
// tree from an unrelated directory, with its program directory mounted
// read-only in a private mount namespace (as root, permission bits alone
// would not stop a write) and private settings, data, cache and runtime
// directories. The test driver plugin works its window (see driver/). In the
// second case the runtime directory lies on a file system mounted noexec:
// Mf98Enc's run copy must then be made in the cache directory instead.
class InstalledProgramTest : public PackageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(InstalledProgramTest, EncodesWithEachCodecFromAReadOnlyDirectory)
{
    const bool noexecRuntime = GetParam();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString base = scratch.path() + QLatin1Char('/');
    // music holds the WAV files and, since the driver encodes beside the source, the MP3 files;
    // elsewhere is the program's working directory.
    for (const char *dir : {"config", "data", "cache", "runtime", "music", "elsewhere"})
        ASSERT_TRUE(QDir().mkpath(base + QLatin1String(dir)));
    // Owner-only access, as the XDG base directory specification asks of a runtime directory.
    QFile::setPermissions(base + QStringLiteral("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // In the order of the codec entries, so the list index is the job's codec index.
    const QStringList names = {QStringLiteral("mf98enc"), QStringLiteral("bladeenc"),
                               QStringLiteral("plugger")};
    QStringList jobs;
    for (int codec = 0; codec < 3; ++codec) {
        const QString wav = base + QStringLiteral("music/") + names.at(codec) + QStringLiteral(".wav");
        ASSERT_TRUE(fixtures::WriteWavSeconds(wav, 0.5));
        // For example "0=<base>music/mf98enc.wav".
        jobs.append(QString::number(codec) + QLatin1Char('=') + wav);
    }
    const QString programDir = root() + QStringLiteral("/usr/lib/tonewright");
    // Hidden entries count too, so a left-over probe file or run copy shows up in the comparison
    // at the end.
    const QStringList before =
        QDir(programDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Lets the window run with no display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), base + QStringLiteral("config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), base + QStringLiteral("data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), base + QStringLiteral("cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), base + QStringLiteral("runtime"));
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(TW_DRIVER_PLUGIN_DIR));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("tonewrighttestdriver"));
    environment.insert(QStringLiteral("TW_DRIVER_JOBS"), jobs.join(QLatin1Char(';')));
    environment.insert(QStringLiteral("TW_DRIVER_LOG"), base + QStringLiteral("driver.log"));
    // Root mounts in a namespace of its own; anyone else maps to root in a
    // user namespace first.
    QStringList unshare = {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                           QStringLiteral("private")};
    // Without root, unshare first maps the user to root in a user namespace, which grants the
    // right to mount there.
    if (::geteuid() != 0)
        unshare.prepend(QStringLiteral("--map-root-user"));
    // $0 is "sh", $1 the program directory, $2 the bin link, $3 the runtime directory and $4 the
    // noexec switch. 97 means no mount could be made and 98 that a file could still be written.
    // exec hands the shell's exit status over to the program's.
    const QString script = QStringLiteral(
        "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" || exit 97\n"
        "touch \"$1/.probe\" 2>/dev/null && exit 98\n"
        "if [ \"$4\" = noexec ]; then mount -t tmpfs -o noexec,mode=0700 tw-runtime \"$3\" || exit 97; fi\n"
        "exec \"$2\"\n");
    // Started from elsewhere, so any path taken relative to the working directory would land in a
    // directory that is checked to stay empty.
    const Ran ran =
        RunProgram(QStringLiteral("unshare"),
                   unshare
                       + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                                     programDir, root() + QStringLiteral("/usr/bin/tonewright"),
                                     base + QStringLiteral("runtime"),
                                     noexecRuntime ? QStringLiteral("noexec") : QStringLiteral("exec")},
                   environment, base + QStringLiteral("elsewhere"));
    // Mount namespaces may be refused here, for example inside a container; the test is then
    // skipped rather than failed.
    if (ran.exitCode == 97)
        GTEST_SKIP() << "no private read-only mount here: " << ran.output.toStdString();
    ASSERT_NE(ran.exitCode, 98) << "the program directory stayed writable";
    EXPECT_EQ(ran.exitCode, 0) << ran.output.toStdString();

    // SkipEmptyParts drops the empty piece after the final newline.
    const QStringList log =
        ReadText(base + QStringLiteral("driver.log")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Exactly one "Encoding Done" box per job, with no other box, so any further message box also
    // fails this comparison.
    QStringList expectedLog = {QStringLiteral("desktop file: ") + kAppId,
                               QStringLiteral("icon: 16x16 32x32 48x48 64x64 128x128 256x256")};
    for (const QString &job : jobs)
        expectedLog << QStringLiteral("job: ") + job << QStringLiteral("box: Encoding Done");
    expectedLog << QStringLiteral("done");
    EXPECT_EQ(log, expectedLog) << ran.output.toStdString();

    for (const QString &name : names) {
        const QString mp3 = base + QStringLiteral("music/") + name + QStringLiteral(".mp3");
        // Each MP3 lies beside its WAV with the same base name.
        const fixtures::DecodedAudio audio = fixtures::DecodeMpeg(mp3);
        EXPECT_TRUE(audio.ok) << name.toStdString() << ": " << audio.error.toStdString();
        EXPECT_NEAR(audio.seconds(), 0.5, 0.1) << name.toStdString();
        QFile file(mp3);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        // An ID3v1 tag fills the last 128 bytes: "TAG", then a 30-byte title at offset 3, which
        // must begin with the file's base name.
        file.seek(file.size() - 128);
        const QByteArray tag = file.read(128);
        EXPECT_TRUE(tag.startsWith("TAG")) << name.toStdString();
        EXPECT_TRUE(tag.mid(3, 30).startsWith(name.toLatin1())) << name.toStdString();
    }
    // Nothing was left behind: not in the program directory, nor a run copy.
    EXPECT_EQ(QDir(programDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    // The sound client library keeps a directory of its own there ("pulse");
    // no run copy's directory may stay.
    EXPECT_EQ(QDir(base + QStringLiteral("runtime"))
                  .entryList({QStringLiteral("tonewright-*")},
                             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{})
        << QDir(base + QStringLiteral("runtime"))
               .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
               .join(QLatin1Char(' '))
               .toStdString();
    // The program wrote nothing into its working directory.
    EXPECT_TRUE(QDir(base + QStringLiteral("elsewhere"))
                    .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // In the noexec case the run copies are made here, and each must be removed again.
    EXPECT_TRUE(QDir(base + QStringLiteral("cache/Tonewright"))
                    .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// Plain keeps the runtime directory executable; Noexec mounts it noexec.
INSTANTIATE_TEST_SUITE_P(RuntimeDirectory, InstalledProgramTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Noexec" : "Plain"; });

} // namespace
