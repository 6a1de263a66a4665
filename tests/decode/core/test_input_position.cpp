// The position a decode reports stands for samples already handed out, never
// for what libmpg123 has only read ahead: a progress bar that shows more than
// 0 has that much sound in the output, whatever the machine's load.
#include "Mp3Fixtures.h"
#include "QtPrinting.h"

#include "decode/core/MpegInput.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace fixtures;

TEST(InputPosition, IsZeroUntilSamplesAreOutAndNeverAheadOfThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ten.mp3"));
    ASSERT_TRUE(WriteMp3(path, 10.0));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<qint64> starts = FrameStarts(file.readAll());
    ASSERT_GT(starts.size(), 100);

    MpegInput input;
    ASSERT_EQ(input.open(path), QString());
    // Opening reads the first frames; none of their samples is out yet.
    EXPECT_EQ(input.consumed(), 0u);

    constexpr std::size_t kFrameSamples = 1152;
    std::vector<unsigned char> buffer(3000); // less than one frame's samples
    qint64 framesOut = 0;
    for (int reads = 0; reads < 200; ++reads) {
        std::size_t got = 0;
        QString reason;
        const MpegInput::Read read = input.readSamples(buffer.data(), buffer.size(), got, &reason);
        ASSERT_NE(read, MpegInput::Read::Failed) << reason.toStdString();
        framesOut += qint64(got / (2 * sizeof(qint16)));
        if (framesOut == 0)
            continue;
        EXPECT_GT(input.consumed(), 0u);
        // The frame whose samples went out last, and one more for the
        // encoder's delay that gapless decoding leaves out at the start.
        const qsizetype inHand = qsizetype((framesOut - 1) / qint64(kFrameSamples)) + 1;
        const qint64 endOfInHand = starts.at(std::min(inHand + 1, starts.size() - 1));
        EXPECT_LE(qint64(input.consumed()), endOfInHand) << "after " << framesOut << " frames";
    }
}

} // namespace
