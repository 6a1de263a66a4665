#pragma once

#include <QAudio>
#include <QString>

// A sound sink's error in plain words; empty for none (an underrun is none).
QString SinkReason(QAudio::Error error);
