/*
 * Installs handlers that write each caught signal's number into a non-blocking pipe, and re-emits
 * those numbers as received when the event loop sees the read end ready; the write end sits in a
 * global, so the handler needs no object.
 */
#include "cli/SignalPipe.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe's write end: the only thing the handler touches.
volatile sig_atomic_t gWriteEnd = -1;

extern "C" void WriteSignalNumber(int signalNumber)
{
    // The handler may interrupt code that is about to read errno, so it leaves errno as it found
    // it.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a wake-up: the byte may be dropped then.
    if (gWriteEnd >= 0 && ::write(gWriteEnd, &byte, 1) < 0)
        errno = saved;
    errno = saved;
}

} // namespace

SignalPipe::SignalPipe(std::initializer_list<int> signalNumbers, QObject *parent)
    : QObject(parent)
    , signals_(signalNumbers)
{
    int ends[2];
    // Close-on-exec keeps the pipe out of child processes; non-blocking keeps the handler's write
    // from hanging and lets drain stop at an empty pipe.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd_ = ends[0];
    gWriteEnd = ends[1];
    notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalPipe::drain);

    struct sigaction action = {};
    action.sa_handler = WriteSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: see the header
    for (int number : signals_)
        ::sigaction(number, &action, nullptr);
}

SignalPipe::~SignalPipe()
{
    if (readEnd_ < 0)
        return;
    // The defaults come back before the write end closes, so no handler writes to a closed
    // descriptor.
    for (int number : signals_)
        ::signal(number, SIG_DFL);
    ::close(gWriteEnd);
    gWriteEnd = -1;
    ::close(readEnd_);
}

void SignalPipe::drain()
{
    unsigned char numbers[16];
    for (;;) {
        const ssize_t n = ::read(readEnd_, numbers, sizeof numbers);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i)
            emit received(numbers[i]);
    }
}
