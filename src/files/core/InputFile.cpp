/*
 * Refuses anything but a regular file as input, by stat on the path or fstat on an opened
 * descriptor, both worded by KindProblem, with errno turned into the system's text. OpenInputFile
 * opens without blocking so a named pipe cannot stall it, tests the descriptor's kind, then makes
 * reads blocking again.
 */
#include "files/core/InputFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Empty for a regular file, else what the file is instead.
QString KindProblem(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    // A directory gets the system's own text for EISDIR instead of the "it is ..." wording.
    if (S_ISDIR(mode))
        return SystemReason(EISDIR);
    const char *kind = S_ISFIFO(mode) ? "a named pipe"
        : S_ISCHR(mode)               ? "a character device"
        : S_ISBLK(mode)               ? "a block device"
        : S_ISSOCK(mode)              ? "a socket"
                                      : "not a file";
    return QStringLiteral("it is ") + QLatin1String(kind) + QStringLiteral(", not a regular file");
}

} // namespace

QString InputFileProblem(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return SystemReason(errno);
    return KindProblem(info.st_mode);
}

int OpenInputFile(const QString &path, QString *reason)
{
    const auto fail = [reason](const QString &text) {
        if (reason)
            *reason = text;
        return -1;
    };
    // A named pipe opened for reading with O_NONBLOCK returns at once.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(SystemReason(errno));
    struct stat info {};
    QString problem;
    // Testing the open descriptor, not the path again, checks the very file that will be read.
    if (::fstat(fd, &info) != 0)
        problem = SystemReason(errno);
    else
        problem = KindProblem(info.st_mode);
    if (problem.isEmpty()) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)
            problem = SystemReason(errno);
    }
    if (!problem.isEmpty()) {
        ::close(fd);
        return fail(problem);
    }
    return fd;
}
