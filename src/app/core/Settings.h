#pragma once

#include "decode/core/DecoderSettings.h"
#include "encode/core/EncoderSettings.h"

#include <QString>

// The converter's two directories.
struct ConverterSettings {
    QString temporaryDir; // where each file's private working directory is made; ends in '/'
    QString outputDir;    // where the new MP3 files go; ends in '/'
};

// Where each page's file browser stands; empty leaves the browser where it starts.
struct BrowserDirectories {
    QString encoder;
    QString decoder;
    QString converter;
};

// Every option the program keeps between runs, as one value: the window shows
// it in its controls and takes it back from them, tonewright-cli lays its
// options over it, and a batch is made from it.
struct Settings {
    EncoderSettings encoder;
    DecoderSettings decoder;
    ConverterSettings converter;
    BrowserDirectories browsers;
    int filesAtOnce = 1; // files a batch of the window works on at once
};
