#pragma once

#include "batch/core/FileRun.h"

#include <QProcess>
#include <QString>

#include <memory>

class RunQuestions;
class StagingDirectory;

// A file's run for the runner's tests that does real work: the stand-in
// encoder plugger.exe encodes a WAV file into a private staging directory in
// the output directory, and the new file takes its name by a rename once the
// encoder has ended well. An existing output is asked about first (No keeps
// it); a failure of the encoder is told in an error box before the run ends.
//
// hold() keeps the encoder process stopped (SIGSTOP) from its start until
// release(), so that a test can tell which files are mid-work at a moment,
// whatever the machine's load.
class PluggerRun : public FileRun {
    Q_OBJECT
public:
    PluggerRun(const QString &source, const QString &outputDir, RunQuestions &questions,
               QObject *parent = nullptr);
    ~PluggerRun() override;

    void start() override;
    void cancel() override;
    QString shownSource() const override { return source_; }
    QString output() const override { return output_; }

    void hold() { held_ = true; }
    void release();
    // The encoder process has started and not yet ended.
    bool processRunning() const { return process_.state() != QProcess::NotRunning; }

    // The question asked when the output exists, and the error box's text.
    static QString OverwriteQuestion(const QString &output);
    static QString FailureText(const QString &source, const QString &reason);

private:
    void begin();
    void launch();
    void readProgress();
    void processEnded(int exitCode, QProcess::ExitStatus status);
    void finish(RunResult result);

    QString source_;
    QString outputDir_;
    QString output_;
    RunQuestions &questions_;
    QProcess process_;
    QByteArray pendingOutput_;
    QString lastError_;
    std::unique_ptr<StagingDirectory> staging_;
    QString staged_;
    bool held_ = false;
    bool cancelled_ = false;
    bool ended_ = false;
};
