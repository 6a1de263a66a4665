// A tiny console program for the runner tests: carries out its arguments in
// order, each one step:
//   w:<text>       write the text to standard output at once (escapes \r \n \\ \xNN)
//   e:<text>       the same to standard error
//   p:<ms>         pause
//   big:<n>        write n bytes 'x' (no line end), in blocks
//   child:<file>   start a child process that writes its pid into file and sleeps
//   close          close standard output and standard error
//   crash          end by a fault signal (abort)
//   exit:<code>    end with that exit status
//   killed         end by SIGKILL, as when killed from outside
//   sched          write the line "sched:<scheduling policy>:<nice value>"
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

std::string Unescape(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == 'r')
            out += '\r';
        else if (c == 'n')
            out += '\n';
        else if (c == 'x' && i + 2 < text.size() + 1) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += c;
    }
    return out;
}

void WriteAll(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            std::exit(3);
        done += size_t(n);
    }
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        if (step.rfind("w:", 0) == 0)
            WriteAll(1, Unescape(step.substr(2)));
        else if (step.rfind("e:", 0) == 0)
            WriteAll(2, Unescape(step.substr(2)));
        else if (step.rfind("p:", 0) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(step.substr(2))));
        else if (step.rfind("big:", 0) == 0) {
            long left = std::stol(step.substr(4));
            const std::string block(4096, 'x');
            while (left > 0) {
                const long n = left < long(block.size()) ? left : long(block.size());
                WriteAll(1, block.substr(0, size_t(n)));
                left -= n;
            }
        } else if (step.rfind("child:", 0) == 0) {
            const std::string file = step.substr(6);
            const pid_t pid = ::fork();
            if (pid == 0) {
                if (FILE *out = std::fopen(file.c_str(), "w")) {
                    std::fprintf(out, "%d\n", int(::getpid()));
                    std::fclose(out);
                }
                for (;;)
                    ::pause();
            }
            // Wait until the child has written its pid.
            for (int tries = 0; tries < 500 && ::access(file.c_str(), F_OK) != 0; ++tries)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } else if (step == "close") {
            ::close(1);
            ::close(2);
        } else if (step == "crash")
            std::abort();
        else if (step == "killed")
            ::kill(::getpid(), SIGKILL);
        else if (step == "sched") {
            errno = 0;
            const int nice = ::getpriority(PRIO_PROCESS, 0);
            WriteAll(1,
                     "sched:" + std::to_string(::sched_getscheduler(0)) + ":" + std::to_string(nice) + "\n");
        } else if (step.rfind("exit:", 0) == 0)
            return std::stoi(step.substr(5));
        else {
            std::fprintf(stderr, "chunkwriter: unknown step %s\n", step.c_str());
            return 2;
        }
    }
    return 0;
}
