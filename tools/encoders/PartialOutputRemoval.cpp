#include "PartialOutputRemoval.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace standin {

namespace {

// The output being written. A fixed buffer, so the handler only touches
// memory that no allocation moves.
char g_partialOutput[4096];
volatile sig_atomic_t g_havePartialOutput = 0;

extern "C" void RemovePartialOutputAndExit(int signal)
{
    if (g_havePartialOutput)
        ::unlink(g_partialOutput);
    ::_exit(128 + signal);
}

void Guard(const std::string &path)
{
    if (path.size() >= sizeof g_partialOutput)
        return; // longer than any path the system accepts anyway
    g_havePartialOutput = 0;
    std::memcpy(g_partialOutput, path.c_str(), path.size() + 1);
    g_havePartialOutput = 1;
}

void Release()
{
    g_havePartialOutput = 0;
}

} // namespace

void InstallPartialOutputRemoval()
{
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = RemovePartialOutputAndExit;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

OutputWatch PartialOutputWatch()
{
    return {Guard, Release};
}

} // namespace standin
