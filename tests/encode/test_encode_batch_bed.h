#pragma once

// A start directory with the staged stand-in encoders, a scratch area for
// sources and outputs, and the settings of a run, for end-to-end tests of
// the encoding batch without the main window.
#include "encode/core/EncoderSettings.h"
#include "queues/core/JobList.h"
#include "tags/core/Id3v1File.h"
#include "tags/core/Id3v1TagWriter.h"
#include "tags/core/PendingTagSet.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

class EncodeTestBed {
public:
    static const QStringList &CodecItems();
    static QString Codec(int index) { return CodecItems().at(index); }

    EncodeTestBed();

    // Creates (when missing) and returns a directory below the scratch area, ending in '/'.
    QString dir(const QString &name) const;
    // Writes a tone WAV of the given length below the scratch area; returns its path.
    QString wav(const QString &relativePath, double seconds, int channels = 2, int sampleRate = 44100) const;
    // Queues a file under its short name, with its pending tags.
    void queue(const QString &path);
    // Runs the batch over the queue with the current settings, one file at a
    // time, as the main window runs it.
    void run();

    QTemporaryDir scratch;
    QString startDir; // a private copy of the staged programs, ending in '/'
    EncoderSettings settings;
    JobList jobs;
    PendingTagSet tags; // aligned with jobs; written after each file done
    Id3v1File mp3Tag;
    Id3v1TagWriter tagWriter{mp3Tag};
    QWidget mainWindow;
    QStringList tagWrites;   // the directories of the files the tag writer wrote into
    int tagDrops = 0;        // pending entries dropped unwritten
    QStringList otherQueued; // files queued on the other pages
    QList<int> counts;       // the counter's texts, in order
    int rereads = 0;
};
