// The program's files are those of the window's runs for the same settings:
// the encoder run with the tags the window gathers for a queued WAV file, and
// the decode run.

#include "AudioFixtures.h"
#include "CliFixture.h"
#include "Mp3Fixtures.h"
#include "RunToEnd.h"

#include "app/core/CodecOptions.h"
#include "batch/core/QuestionQueue.h"
#include "decode/core/DecodeRun.h"
#include "encode/core/EncodeRun.h"
#include "encode/core/EncoderTable.h"
#include "tags/core/Id3v1File.h"
#include "tags/core/Id3v1TagWriter.h"
#include "tags/core/PendingTags.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

// Gives an empty array when the file cannot be opened, so a missing output fails the emptiness
// check below.
QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using fixtures::RunToEnd;

using CliSameAsWindow = CliFixture;

TEST_F(CliSameAsWindow, EncodeGivesTheWindowsMp3DataAndTags)
{
    // Mono at 96 Kbit/s; the window's run below is given the same choices by hand.
    writeSettings("[ENCODER]\nCodec=Plugger +   (c) Quessany\nMode=Mono\nBitrate=96 Kbit/s\n");
    const QString source = path(QStringLiteral("(Artist) Title.wav"));
    ASSERT_TRUE(fixtures::WriteWavSeconds(source, 2.0));
    const QString cliOut = makeDir(QStringLiteral("cli"));
    const QString windowOut = makeDir(QStringLiteral("window"));

    const CliResult result = run({QStringLiteral("encode"), QStringLiteral("--output"), cliOut, source});
    ASSERT_EQ(result.status, 0) << result.err.constData();

    // The window's run: its settings, and the tags it queues with the file
    // written into the staged file before it is published.
    EncoderSettings settings;
    settings.codecItems = CodecOptions::CodecEntries();
    // The byte comparison below can only hold if entry 2 of the codec list is the codec the
    // settings file names.
    settings.codec = settings.codecItems.at(2);
    settings.mode = QStringLiteral("Mono");
    // Padded with blanks the way the plan tests show the command line's own bitrate item, "  64
    // Kbit/s".
    settings.bitrate = QStringLiteral("  96 Kbit/s");
    settings.layer = QStringLiteral("Layer III");
    settings.priorityIndex = 3;
    settings.outputDir = windowOut;
    PendingTagSet tags;
    // Gathers the tags the window queues for this file from its name; tags.at(0) is that one
    // entry.
    AddEncodePendingTags(tags, source);
    Id3v1File tag;
    Id3v1TagWriter writer(tag);
    EncodeRunOptions options;
    // The tag is written into the staged file before it is moved to its final path. This way it
    // ends up in the bytes compared below.
    options.beforePublish = [&](const QString &staged, const QString &finalPath) {
        WritePendingEntry(tags.at(0), writer, staged, finalPath);
    };
    QuestionQueue questions;
    EncodeRun window(source, windowOut, settings, QStringLiteral(TW_STAGE_DIR "/"), questions, options);
    ASSERT_EQ(RunToEnd(window).outcome, RunOutcome::Done);

    const QByteArray cliBytes = Contents(cliOut + QStringLiteral("(Artist) Title.mp3"));
    ASSERT_FALSE(cliBytes.isEmpty());
    EXPECT_EQ(cliBytes, Contents(windowOut + QStringLiteral("(Artist) Title.mp3")));
    // An ID3v1 tag is the file's last 128 bytes, starting with "TAG" and then the title field,
    // which is "Title" here.
    EXPECT_TRUE(cliBytes.right(128).startsWith("TAGTitle"));
}

TEST_F(CliSameAsWindow, DecodeGivesTheWindowsWavBytes)
{
    const QString source = path(QStringLiteral("song.mp3"));
    ASSERT_TRUE(fixtures::WriteMp3(source, 2.0));
    const QString cliOut = makeDir(QStringLiteral("cli"));
    const QString windowOut = makeDir(QStringLiteral("window"));

    const CliResult result = run({QStringLiteral("decode"), QStringLiteral("--format"), QStringLiteral("wav"),
                                  QStringLiteral("--output"), cliOut, source});
    ASSERT_EQ(result.status, 0) << result.err.constData();

    QuestionQueue questions;
    // No settings file is written for this test; the arguments match the plan's values for a
    // decode without settings (wav, priority 2, no overwrite in DecoderDefaults).
    DecodeRun window(source, windowOut + QStringLiteral("song.wav"), QStringLiteral("wav"), 2, false,
                     questions);
    ASSERT_EQ(RunToEnd(window).outcome, RunOutcome::Done);

    const QByteArray cliBytes = Contents(cliOut + QStringLiteral("song.wav"));
    // More than the 44-byte WAV header alone, so some samples were written.
    ASSERT_GT(cliBytes.size(), 44);
    EXPECT_EQ(cliBytes, Contents(windowOut + QStringLiteral("song.wav")));
}

} // namespace
