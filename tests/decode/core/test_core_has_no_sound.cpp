// The decoding core links no sound output: this program holds the core (the
// engine and the run of a decode) and nothing else of the decoder, so Qt
// Multimedia must not be among the libraries it has loaded, and a decode to
// a file cannot reach a sound server.
#include "decode/core/DecodeRun.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(DecodingCore, LoadsNoQtMultimedia)
{
    // A reference to the core keeps its objects in this program.
    QString reason;
    const auto engine = DecodeEngine::create(&reason);
    ASSERT_TRUE(engine) << reason.toStdString();

    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray loaded = maps.readAll();
    ASSERT_TRUE(loaded.contains("libQt6Core")); // the list is the one meant
    EXPECT_FALSE(loaded.contains("libQt6Multimedia"));
    EXPECT_FALSE(loaded.contains("libpulse"));
}

} // namespace
