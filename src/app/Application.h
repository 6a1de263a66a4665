#pragma once

// Starts the application: creates its windows, runs the event loop until the
// main window closes and returns the process's exit code.
int RunTonewright(int argc, char **argv);
