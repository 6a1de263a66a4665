#pragma once

// What the tests of one encoder run share: a RunQuestions that records what
// the run asks and tells, an encoder program written as a shell script in the
// place the run looks for it, settings that choose an encoder, and a loop
// that waits for the run's end.
#include "AudioFixtures.h"

#include "batch/core/RunQuestions.h"
#include "encode/core/EncodeRun.h"
#include "encode/core/EncoderTable.h"
#include "files/core/StagingDirectory.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

// Answers every question with `yes`, or with holdQuestions keeps it waiting
// until answerWaiting() or a withdraw; error boxes are acknowledged at once.
class RecordingQuestions : public RunQuestions {
public:
    void ask(const void *, const QString &text, std::function<void(bool)> answer) override
    {
        asked << text;
        if (holdQuestions) {
            waiting_ = std::move(answer);
            if (onAsked)
                onAsked();
            return;
        }
        answer(yes);
    }
    void tell(const void *, const QString &text, std::function<void()> shown) override
    {
        told << text;
        shown();
    }
    void withdraw(const void *) override
    {
        ++withdrawals;
        if (auto answer = std::exchange(waiting_, nullptr))
            answer(false);
    }
    void answerWaiting(bool answer)
    {
        if (auto waiting = std::exchange(waiting_, nullptr))
            waiting(answer);
    }

    bool yes = false;
    bool holdQuestions = false;
    std::function<void()> onAsked;
    QStringList asked;
    QStringList told;
    int withdrawals = 0;

private:
    std::function<void(bool)> waiting_;
};

// Settings that choose the encoder of `kind`: Stereo, 128 kbit/s, Layer III,
// Normal priority, outputs into `outputDir`.
inline EncoderSettings SettingsFor(EncoderKind kind, const QString &outputDir)
{
    EncoderSettings settings;
    for (const EncoderSpec &spec : EncoderTable())
        settings.codecItems << spec.codecEntry;
    settings.codec = EncoderSpecOf(kind).codecEntry;
    settings.mode = QStringLiteral("Stereo");
    settings.bitrate = QStringLiteral("128 Kbit/s");
    settings.layer = QStringLiteral("Layer III");
    settings.priorityIndex = 3;
    settings.outputDir = outputDir;
    return settings;
}

// Writes `body` as the shell script the run of `kind` starts below startDir
// (ending in '/'). The script gets the encoder's arguments ("$2" is the
// output file of Mf98Enc and Plugger).
inline void WriteScriptEncoder(const QString &startDir, EncoderKind kind, const QByteArray &body)
{
    const QString path = startDir + EncoderSpecOf(kind).program;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

// Starts the run and waits for its end.
inline RunResult RunToEnd(EncodeRun &run)
{
    QEventLoop loop;
    QObject::connect(&run, &FileRun::finished, &loop, &QEventLoop::quit);
    run.start();
    loop.exec();
    return run.result();
}

// The whole contents of a file (empty when it cannot be read).
inline QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The staging directories left in `directory`.
inline QStringList StagingLeftIn(const QString &directory)
{
    return QDir(directory).entryList({StagingDirectory::NamePrefix + QLatin1Char('*')},
                                     QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}
