#pragma once

#include <QString>

#include <sys/types.h>

// An X server of this test program's own: Xvfb on a display number it picks
// itself (-displayfd), so that it never meets another server or test. It is
// started before anything else in the program (with no other thread yet) and
// ends with the program however the program ends: the destructor stops it,
// and should the program die first (an abort, a kill), the kernel sends the
// server SIGTERM (PR_SET_PDEATHSIG), on which it removes its lock file and
// socket itself.
class PrivateXServer {
public:
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    bool started() const { return !display_.isEmpty(); }
    QString display() const { return display_; } // ":<number>"
    QString error() const { return error_; }

private:
    void stop();

    pid_t pid_ = -1;
    QString display_;
    QString error_;
};
