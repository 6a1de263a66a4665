/*
 * Runs the command-line program in a private work directory. SetUp makes config and data
 * directories below it, and environment() points the XDG config and data homes and HOME at them.
 * run() starts the program, waits for its end and collects the status and both output streams.
 * Helpers write the settings file, make and list directories, split output into lines, and scan
 * /proc for processes whose command line names the work directory.
 */
#include "CliFixture.h"

#include <QDirIterator>
#include <QFile>

void CliFixture::SetUp()
{
    ASSERT_TRUE(work_.isValid());
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("config/Tonewright"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("data"))));
}

// The path is fixed at build time from TW_STAGE_DIR.
QString CliFixture::Program()
{
    return QStringLiteral(TW_STAGE_DIR "/tonewright-cli");
}

// Returns the path with a trailing slash so that file names can be appended directly; the result
// of mkpath is not checked.
QString CliFixture::makeDir(const QString &name) const
{
    QDir().mkpath(path(name));
    return path(name) + QLatin1Char('/');
}

QString CliFixture::settingsPath() const
{
    return path(QStringLiteral("config/Tonewright/MFTW.INI"));
}

// Truncate replaces any earlier settings in full.
void CliFixture::writeSettings(const QByteArray &text) const
{
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QProcessEnvironment CliFixture::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    // No encoder of the user's own is found instead of the stage's.
    env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    env.insert(QStringLiteral("HOME"), work_.path());
    // TERM is removed so the child sees no terminal type.
    env.remove(QStringLiteral("TERM"));
    return env;
}

// Stdin is closed at once so the program never waits on input. If the program never starts, a
// default CliResult comes back; otherwise both waits are unbounded.
CliResult CliFixture::runOther(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setWorkingDirectory(work_.path());
    process.start(program, arguments);
    process.closeWriteChannel();
    CliResult result;
    if (!process.waitForStarted(-1))
        return result;
    process.waitForFinished(-1);
    // For an abnormal end, crashed is set and the exit code carries no meaning.
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.status = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

CliResult CliFixture::run(const QStringList &arguments) const
{
    return runOther(Program(), arguments);
}

// Lists the numeric /proc entries whose cmdline contains the work directory's encoded path;
// entries that can't be opened are skipped.
QStringList CliFixture::processesOnWorkDir() const
{
    QStringList found;
    const QByteArray mark = QFile::encodeName(work_.path());
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        bool number = false;
        it.fileName().toInt(&number);
        if (!number)
            continue;
        QFile cmdline(dir + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(mark))
            found << dir;
    }
    return found;
}

QStringList CliFixture::SubdirectoriesOf(const QString &directory)
{
    return QDir(directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Splits on newlines and drops only the empty piece a final newline leaves: "a\nb\n" gives a and
// b, and empty input gives no lines.
QStringList LinesOf(const QByteArray &bytes)
{
    QStringList lines = QString::fromLocal8Bit(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
