#pragma once

#include <QString>
#include <QStringList>

// The encoder options of the Configure page as they stand at the moment of
// use: the batches take a fresh snapshot for every file.
struct EncoderSettings {
    QString codec;          // the codec box's text
    QStringList codecItems; // the codec list's items: Mf98Enc, BladeEnc, Plugger
    QString mode;           // the mode box's text
    QString bitrate;        // the bitrate box's text
    QString layer;          // the layer box's text
    int priorityIndex = -1; // the priority list's chosen index, -1 for none
    bool alwaysOverwrite = false;
    bool leaveInSource = false;
    bool deleteSource = false;
    QString outputDir; // the encoder output directory, ending in '/'
};
