#pragma once

#include "decode/core/SoundBuffer.h"

#include <QString>
#include <QtGlobal>

#include <memory>

// A command from the owner thread to the decoding thread.
struct DecodeCommand {
    enum Kind { InputOpen, OutputOpen, Play, Pause, Stop, InputClose, OutputClose, SetOutputName, SoundLost };
    Kind kind = Play;
    QString text;                       // a path, an output target or name
    std::shared_ptr<SoundBuffer> sound; // Play to the sound output; SoundLost: the buffer that failed
    quint64 serial = 0;                 // order of issue, counted by the engine
};

// A notification on its way from the decoding thread to the owner thread.
struct DecodeEvent {
    enum Kind { State, Position, Error, Opened };
    Kind kind = State;
    int state = 0;
    double lostSeconds = 0; // Opened: sound the input's damage costs, 0 when none
    double damageAt = 0;    // Opened: where the first damage lies, in seconds of sound
    quint32 offset = 0;
    quint32 range = 0;
    int failure = 0; // DecodeEngine::Failure
    QString reason;
    quint64 input = 0; // the serial of the InputOpen whose input the event is about
};
