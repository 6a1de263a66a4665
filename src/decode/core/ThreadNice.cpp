/*
 * Maps engine priorities to per-thread nice values, and reads or sets them by kernel thread id
 * through getpriority and setpriority.
 */
#include "decode/core/ThreadNice.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace threadnice {

int CurrentThreadId()
{
    return int(::syscall(SYS_gettid));
}

int NiceOf(int tid, int fallback)
{
    // -1 is a valid nice value, so only errno, cleared first, tells a failed read.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, id_t(tid));
    return (nice == -1 && errno != 0) ? fallback : nice;
}

bool SetNice(int tid, int nice)
{
    return ::setpriority(PRIO_PROCESS, id_t(tid), nice) == 0;
}

int NiceForPriority(int priority, int normalNice)
{
    // Five steps apart: far enough that each level is felt under load.
    static constexpr std::array<int, 5> kOffsets = {10, 5, 0, -5, -10};
    const int level = std::clamp(priority, 0, 4);
    // E.g. priority 4 around 0 gives -10; priority 0 around 15 gives 25, clamped to 19.
    return std::clamp(normalNice + kOffsets[size_t(level)], -20, 19);
}

} // namespace threadnice
