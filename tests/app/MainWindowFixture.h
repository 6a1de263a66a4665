#pragma once

#include "ScriptedPrompter.h"
#include "app/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

// A main window started in a scratch directory (its current directory), with
// the scripted prompter answering its boxes and no settings file unless the
// test writes one first.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        previousDir = QDir::currentPath();
        QDir::setCurrent(scratch.path());
        QFile::remove(settingsPath());
    }

    void TearDown() override
    {
        window.reset();
        QFile::remove(settingsPath());
        QDir::setCurrent(previousDir);
    }

    static QString settingsPath()
    {
        return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Tonewright/MFTW.INI");
    }

    // The window's start directory is programDir when set, else the
    // directory that holds the test program.
    MainWindow &start()
    {
        window = std::make_unique<MainWindow>(nullptr, programDir);
        return *window;
    }

    // Makes an empty file below the scratch directory and returns its path.
    QString touch(const QString &relative)
    {
        const QString path = scratch.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(200, 'x'));
        return path;
    }

    ScriptedPrompter boxes;
    QTemporaryDir scratch;
    QString previousDir;
    QString programDir;
    std::unique_ptr<MainWindow> window;
};
