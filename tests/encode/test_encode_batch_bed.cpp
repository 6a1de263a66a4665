#include "test_encode_batch_bed.h"

#include "app/RunWindows.h"
#include "app/core/BatchRuns.h"
#include "batch/WindowBatch.h"
#include "batch/core/FileRun.h"
#include "encode/core/EncoderTable.h"
#include "files/core/PathHelpers.h"

#include "AudioFixtures.h"
#include "StandInStage.h"

#include "tags/core/PendingTags.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

const QStringList &EncodeTestBed::CodecItems()
{
    // Built once from EncoderTable and kept for the whole process, so Codec(i) follows the table's
    // order.
    static const QStringList items = [] {
        QStringList entries;
        for (const EncoderSpec &spec : EncoderTable())
            entries << spec.codecEntry;
        return entries;
    }();
    return items;
}

EncodeTestBed::EncodeTestBed()
{
    // A private start directory: the Mf98Enc run copies its program there.
    startDir = scratch.path() + QStringLiteral("/start/");
    QString failed;
    EXPECT_TRUE(fixtures::StageStandIns(startDir, &failed)) << failed.toStdString();
    settings.codecItems = CodecItems();
    settings.codec = Codec(2);
    settings.mode = QStringLiteral("Stereo");
    settings.bitrate = QStringLiteral("128 Kbit/s");
    settings.layer = QStringLiteral("Layer III");
    settings.priorityIndex = 3;
    settings.outputDir = dir(QStringLiteral("out"));
    mainWindow.setWindowTitle(QStringLiteral("Main caption"));
    mainWindow.resize(600, 400);
}

QString EncodeTestBed::dir(const QString &name) const
{
    const QString path = scratch.path() + QLatin1Char('/') + name + QLatin1Char('/');
    QDir().mkpath(path);
    return path;
}

QString EncodeTestBed::wav(const QString &relativePath, double seconds, int channels, int sampleRate) const
{
    const QString path = scratch.path() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).path());
    fixtures::WavFormat format;
    format.channels = channels;
    format.sampleRate = sampleRate;
    QString error;
    EXPECT_TRUE(fixtures::WriteWavSeconds(path, seconds, format, &error)) << error.toStdString();
    return path;
}

void EncodeTestBed::queue(const QString &path)
{
    // Tags are added only when addFile accepts the file, so tags stay aligned index by index with
    // jobs; run() relies on this through tags.at(0).
    if (jobs.addFile(path, QFileInfo(path).fileName()))
        AddEncodePendingTags(tags, path);
}

void EncodeTestBed::run()
{
    // Both callbacks share this flag. write sets it, and drop reads it and then clears it, so a
    // drop counts in tagDrops only when no write came for that entry.
    bool written = false; // for the entry at the head of the queue
    QueuedPendingTags pending;
    // Each callback checks its source against jobs.fullPath(0) and works on tags.at(0), so both
    // expect the batch to work on the head of the queue.
    pending.write = [this, &written](const QString &source, const QString &file, const QString &shownAs) {
        EXPECT_EQ(source, jobs.fullPath(0));
        tagWrites << DirectoryPart(shownAs);
        written = true;
        return tagWriter.write(tags.at(0), file, shownAs);
    };
    pending.drop = [this, &written](const QString &source) {
        EXPECT_EQ(source, jobs.fullPath(0));
        if (!written)
            ++tagDrops;
        written = false;
        // Removing the first entry on every drop means the next write or drop finds the next
        // entry's tags at index 0.
        tags.removeFirst();
    };
    Settings all;
    all.encoder = settings;
    // The lambda returns this page's queue plus otherQueued, so the runs see every queued file,
    // including files queued on other pages.
    BatchRuns runs(
        WorkingPage::Encode, all, startDir, 1, [this] { return jobs.fullPaths() + otherQueued; }, pending);

    WindowBatch batch;
    batch.verb = QStringLiteral("Encoding");
    batch.queue = &jobs;
    batch.mainWindow = &mainWindow;
    // Set by makeRun and read by beforeRemoval, so beforeRemoval needs makeRun to have run first
    // for the same source.
    RunQuestions *questions = nullptr;
    batch.makeRun = [&](const QString &source, RunQuestions &asked) {
        questions = &asked;
        return runs.make(source, asked);
    };
    batch.beforeRemoval = [&](const QString &source, const RunResult &result) {
        runs.beforeRemoval(source, result, *questions);
    };
    batch.showAlone = [this](FileRun &run) { ShowRunAlone(run, nullptr, &mainWindow); };
    batch.showCount = [this](int left) { counts << left; };
    batch.rereadSources = [this] { ++rereads; };
    RunBatchInWindow(batch);
}
