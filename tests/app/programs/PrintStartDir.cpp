// Prints the start directory the application would use, for the test that
// starts this program through a link from another directory.
#include "app/core/StartDirectory.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::fputs(ProgramStartDir().toLocal8Bit().constData(), stdout);
    return 0;
}
