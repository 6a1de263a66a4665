#include "test_encode_batch_bed.h"

#include "encode/core/EncoderTable.h"
#include "queues/core/PathHelpers.h"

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
    if (jobs.addFile(path, QFileInfo(path).fileName()))
        AddEncodePendingTags(tags, path);
}

void EncodeTestBed::run()
{
    EncodeBatchContext context;
    context.queue = &jobs;
    context.mainWindow = &mainWindow;
    context.startDir = startDir;
    context.readSettings = [this] { return settings; };
    bool written = false; // for the entry at the head of the queue
    context.pendingTags.write = [this, &written](const QString &source, const QString &file,
                                                 const QString &shownAs) {
        EXPECT_EQ(source, jobs.fullPath(0));
        tagWrites << DirectoryPart(shownAs);
        written = true;
        return tagWriter.write(tags.at(0), file, shownAs);
    };
    context.pendingTags.drop = [this, &written](const QString &source) {
        EXPECT_EQ(source, jobs.fullPath(0));
        if (!written)
            ++tagDrops;
        written = false;
        tags.removeFirst();
    };
    context.queuedSources = [this] { return jobs.fullPaths() + otherQueued; };
    context.showCount = [this](int left) { counts << left; };
    context.rereadSources = [this] { ++rereads; };
    RunEncodeBatch(context);
}
