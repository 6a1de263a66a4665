#pragma once

// The engine's priorities 0..4 as nice values of one thread. Linux schedules
// threads by their own nice value (setpriority on a thread id) and ignores
// Qt's thread priorities except Idle.
namespace threadnice {

// The kernel's id of the calling thread.
int CurrentThreadId();

// The nice value of thread `tid` of this process; `fallback` when it cannot be read.
int NiceOf(int tid, int fallback = 0);

// Gives thread `tid` the nice value `nice`; false when the system refuses.
bool SetNice(int tid, int nice);

// The nice value for engine priority `priority` (0 lowest, 2 normal, 4 highest)
// around `normalNice`, the value of a thread at normal priority; within -20..19.
int NiceForPriority(int priority, int normalNice);

} // namespace threadnice
