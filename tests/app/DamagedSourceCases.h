#pragma once

#include "Mp3Fixtures.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// A damaged or joined MP3 source for the batches that decode it (the decode
// page, and the convert page before its encode stage), with the boxes the
// batch shows and how long its output is.
struct DamagedSourceCase {
    const char *name;
    QByteArray (*make)();
    std::optional<bool> answer; // to the damage question
    const char *firstBox;       // with %1 for the source; "" for none
    const char *lastBox;
    double seconds; // of the output; 0 when none may be made
};

// Ten seconds of sound with half a second of zeros at 0:05.
inline QByteArray ZerosInTheMiddle()
{
    return fixtures::Damaged(fixtures::EncodeMp3(10.0), fixtures::Damage::Zeros, 192);
}

inline const char *const kDamageQuestion =
    "%1 is damaged: 0.5 s of sound could not be decoded at 0:05. Go on without it?";
inline const char *const kRateChange =
    "Error while decoding\r%1: The sample rate changes from 44100 Hz to 48000 Hz at 0:02";

// The boxes the case shows, in order, naming `source`.
inline QStringList ExpectedBoxes(const DamagedSourceCase &param, const QString &source)
{
    QStringList expected;
    if (*param.firstBox)
        expected << QString::fromUtf8(param.firstBox).arg(source);
    expected << QString::fromUtf8(param.lastBox);
    return expected;
}
