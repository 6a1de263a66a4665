// Starts the private sound server of the sound tests, says where it lives
// ("runtime <directory>", "pid <daemon>") and aborts: the sound tests check
// that nothing of it outlives a test program that dies the hard way.
#include "PulseFixtures.h"

#include <QFile>

#include <cstdlib>
#include <iostream>

int main()
{
    fixtures::PrivatePulse &pulse = fixtures::PrivatePulse::Shared();
    if (!pulse.started())
        return 1;
    QFile pidFile(pulse.path(QStringLiteral("pulse/pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 1;
    std::cout << "runtime " << pulse.path(QString()).toStdString() << '\n'
              << "pid " << pidFile.readAll().trimmed().toStdString() << '\n'
              << std::flush;
    std::abort();
}
