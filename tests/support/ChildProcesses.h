#pragma once

namespace fixtures {

// Processes whose parent is this one, finished ones not yet reaped included.
int ChildProcesses();

} // namespace fixtures
