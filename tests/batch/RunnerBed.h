#pragma once

// A bed for the batch runner's tests: WAV sources in a directory of their
// own, an output directory, a queue, the scripted prompter, and a factory that
// makes a real encoder run (PluggerRun) for each queued file, held stopped
// when the test asks for it.
#include "AudioFixtures.h"
#include "PluggerRun.h"
#include "ScriptedPrompter.h"
#include "batch/core/BatchRunner.h"
#include "queues/core/JobList.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

class RunnerBed : public ::testing::Test {
protected:
    static constexpr int kWait = 120000; // an upper bound only: the waits end on their condition

    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        sources_ = root_.path() + QStringLiteral("/sources/");
        outputs_ = root_.path() + QStringLiteral("/outputs/");
        ASSERT_TRUE(QDir().mkpath(sources_));
        ASSERT_TRUE(QDir().mkpath(outputs_));
    }
    void TearDown() override
    {
        // Held encoders are let go, so that nothing stays stopped.
        for (auto &[path, run] : runs_)
            if (run)
                run->release();
    }

    // Queues a one-second WAV file (in `directory` below the root when given).
    QString queueWav(const QString &name, const QString &directory = {})
    {
        const QString dir =
            directory.isEmpty() ? sources_ : root_.path() + QLatin1Char('/') + directory + QLatin1Char('/');
        QDir().mkpath(dir);
        const QString path = dir + name;
        QString error;
        EXPECT_TRUE(fixtures::WriteWavSeconds(path, 1.0, {}, &error)) << error.toStdString();
        queue_.addFile(path, name);
        return path;
    }
    // Queues a file named like a WAV file that is none: the encoder fails on it.
    QString queueBroken(const QString &name)
    {
        const QString path = sources_ + name;
        EXPECT_TRUE(fixtures::WriteBytes(path, "not a wave file"));
        queue_.addFile(path, name);
        return path;
    }
    QString outputOf(const QString &source) const
    {
        return outputs_ + QFileInfo(source).completeBaseName() + QStringLiteral(".mp3");
    }

    BatchRunner::MakeRun factory()
    {
        return [this](const QString &path, RunQuestions &questions) {
            auto run = std::make_unique<PluggerRun>(path, outputs_, questions);
            if (held_.contains(path))
                run->hold();
            runs_[path] = run.get();
            return run;
        };
    }
    // The live run of a queued file, once made.
    PluggerRun *runOf(const QString &path) const
    {
        const auto it = runs_.find(path);
        return it == runs_.end() ? nullptr : it->second.data();
    }
    // Waits until the file's encoder process runs (held or not).
    bool waitUntilRunning(const QString &path)
    {
        return QTest::qWaitFor([&] { return runOf(path) && runOf(path)->processRunning(); }, kWait);
    }
    void release(const QString &path)
    {
        if (PluggerRun *run = runOf(path))
            run->release();
    }
    // The files in the output directory, hidden ones (staging directories) too.
    QStringList outputEntries() const
    {
        return QDir(outputs_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir root_;
    QString sources_;
    QString outputs_;
    JobList queue_;
    ScriptedPrompter boxes_;
    QSet<QString> held_; // the files whose encoders start stopped
    std::map<QString, QPointer<PluggerRun>> runs_;
};
