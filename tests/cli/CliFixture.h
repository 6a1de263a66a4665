#pragma once

// The program run as a real process, with the stand-in encoders below its
// start directory (the stage), a settings file of the test's own in a private
// configuration directory, and a working directory that goes with the test.

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

struct CliResult {
    int status = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

class CliFixture : public ::testing::Test {
protected:
    void SetUp() override;

    static QString Program();
    QString path(const QString &name) const { return work_.filePath(name); }
    // Makes a directory below the working directory; its path with a trailing '/'.
    QString makeDir(const QString &name) const;
    // Writes the settings file the program reads.
    void writeSettings(const QByteArray &text) const;
    QString settingsPath() const;
    QProcessEnvironment environment() const;

    // Runs the program with `arguments` to its end.
    CliResult run(const QStringList &arguments) const;
    // Runs `program` (a shell, a wrapper) with the program's environment.
    CliResult runOther(const QString &program, const QStringList &arguments) const;

    // Processes still running whose command line names the working directory.
    QStringList processesOnWorkDir() const;
    // Entries of `directory` that are directories (staging, working).
    static QStringList SubdirectoriesOf(const QString &directory);

    QTemporaryDir work_;
};

// The lines of a program's output.
QStringList LinesOf(const QByteArray &bytes);
