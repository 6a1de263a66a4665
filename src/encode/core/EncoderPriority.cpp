/*
 * Maps the priority list's index to a QThread priority, from 0 for TimeCritical down to 6 for
 * Idle.
 */
#include "encode/core/EncoderPriority.h"

std::optional<QThread::Priority> EncoderPriorityFor(int priorityIndex)
{
    switch (priorityIndex) {
    case 0:
        return QThread::TimeCriticalPriority;
    case 1:
        return QThread::HighestPriority;
    case 2:
        return QThread::HighPriority;
    case 3:
        return QThread::NormalPriority;
    case 4:
        return QThread::LowPriority;
    case 5:
        return QThread::LowestPriority;
    case 6:
        return QThread::IdlePriority;
    // Any other index, including -1 for no choice, gives no value.
    default:
        return std::nullopt;
    }
}
