#pragma once

#include "decode/sound/SoundThread.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class WavSink;

// The WAV player of the Encode page's previews: libsndfile reads the file,
// a QAudioSink on a sound thread of the player's own plays it. Every call
// returns at once; the user-interface thread never waits for the sound device.
//
// Each operation returns an empty string on success, else the error in plain
// words:
// - open: closes an open device first (so a running preview stops), then opens
//   the file named by setFileName and the default sound output; a file that is
//   not a readable WAV file, an empty name or no sound output device is an
//   error and leaves no device open.
// - play: starts at the first sample of the file (a paused play resumes).
// - pause: a playing device pauses, a paused one resumes, any other mode is
//   left alone; with no device open it is an error.
// - stop: stops playback; with no device open it is an error.
// - close: releases the device; nothing when none is open.
// At the end of the file the device simply stops (mode Stopped, `ended`) and
// stays open. A device that fails after open (the sound server went away, a
// stream it refused) stops the same way with `failed`. The destructor stops
// and destroys the sink on its thread and ends that thread: destroy the player
// before the application object.
class WavPlayer : public QObject {
    Q_OBJECT
public:
    enum class Mode { NotOpen, Open, Playing, Paused, Stopped };
    Q_ENUM(Mode)

    explicit WavPlayer(QObject *parent = nullptr);
    ~WavPlayer() override;

    void setFileName(const QString &path) { fileName_ = path; }
    QString fileName() const { return fileName_; }

    QString open();
    QString play();
    QString pause();
    QString stop();
    void close();

    Mode mode() const { return mode_; }
    // Frames of the file handed to the device in the current play.
    qint64 framesPlayed() const;
    // Waits until the sound thread has carried out every call so far (tests).
    void settle() { thread_.flush(); }

    // The error of pause and stop with no device open.
    static QString notOpenText();

signals:
    void ended();
    void failed(const QString &reason);

private:
    SoundThread thread_;
    WavSink *sink_ = nullptr; // lives on the sound thread; only posted to
    quint64 session_ = 0;     // counts opens: what an old device tells is dropped
    Mode mode_ = Mode::NotOpen;
    QString fileName_;
    std::shared_ptr<std::atomic<qint64>> progress_;
};
