#pragma once

#include <QString>

// The start directory: the directory that holds the running program, ending
// in a separator. The encoder programs, their run copy and the information
// file are looked for below it, wherever the user started the program from;
// nothing in the process's current directory is ever run.
QString ProgramStartDir();
