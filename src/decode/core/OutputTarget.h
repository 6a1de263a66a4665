#pragma once

#include <QString>

// An output target as the engine is told it: a format name, a colon and a
// path ("wav:/music/a.wav"). The path may hold colons of its own.
struct OutputTarget {
    enum class Format { Wav, Raw };
    Format format = Format::Wav;
    QString path;
    QString error; // why the text names no usable target; empty when it does

    static OutputTarget parse(const QString &text);
};
