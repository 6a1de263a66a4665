#pragma once

#include "batch/core/FileRun.h"
#include "encode/core/EncodeRunOptions.h"
#include "encode/core/EncoderSettings.h"

#include <memory>

class ConvertWorkspace;
class DecodeRun;
class EncodeRun;
class RunQuestions;

// What one file's conversion works with.
struct ConvertJob {
    QString source;                 // the MP3 file converted
    QString temporaryDir;           // where its private working directory is made
    QString outputDir;              // empty or ending in '/'
    QString output;                 // the MP3 file it publishes, in outputDir
    int decoderPriority = 2;        // 0..4
    EncoderSettings encoder;        // the source is always deleted: it is the temporary WAV
    QString startDir;               // ends in '/'
    EncodeRunOptions encodeOptions; // shownSource is the source
};

// One file's conversion, without a window: the source is decoded into a WAV
// file in a fresh private working directory of its own (convert/core/
// ConvertWorkspace.h), which the encoder run then encodes into the output
// directory. The stages are the decode and encoder runs of the other
// batches (decode/core/DecodeRun.h, encode/core/EncodeRun.h) with their
// questions and boxes; the working directory goes with the run whatever its
// outcome. Progress counts the decode as the first half, the encoding as the
// second.
class ConvertRun : public FileRun {
    Q_OBJECT
public:
    ConvertRun(ConvertJob job, RunQuestions &questions, QObject *parent = nullptr);
    ~ConvertRun() override;

    void start() override;
    void cancel() override;
    QString shownSource() const override { return job_.source; }
    QString output() const override { return job_.output; }

signals:
    // A stage is about to start; its run lives until this run has ended.
    void decodeStarting(DecodeRun *run);
    void encodeStarting(EncodeRun *run);

private:
    static constexpr qint64 kStageUnits = 1000;

    void begin();
    void decoded(const RunResult &result);
    void finish(const RunResult &result);
    void reportStage(int stage, qint64 done, qint64 total);

    ConvertJob job_;
    RunQuestions &questions_;
    std::unique_ptr<ConvertWorkspace> workspace_;
    std::unique_ptr<DecodeRun> decode_;
    std::unique_ptr<EncodeRun> encode_;
    bool cancelled_ = false;
    bool ended_ = false;
};
