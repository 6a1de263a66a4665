#pragma once

#include <QThread>
#include <optional>

// The priority of the runner's output-reading worker for the chosen index of
// the priority list ("TimeCritical" ... "Idle"); no value for no choice.
std::optional<QThread::Priority> EncoderPriorityFor(int priorityIndex);
