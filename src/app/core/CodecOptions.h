#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The item lists of the encoder options and how they are rebuilt when the
// codec changes; no widgets here.
namespace CodecOptions {

// The three codec entries, by index.
const QStringList &CodecEntries();
// The design-time lists of the option boxes.
const QStringList &DesignModes();
const QStringList &DesignBitrates(); // 13 items, no 40
const QStringList &DesignLayers();
const QStringList &EncoderPriorities();
const QStringList &DecoderPriorities();
const QStringList &DecoderFormats();

// How the mode, layer and bitrate boxes look after a codec change.
struct Rebuild {
    QStringList modes;
    bool layerEnabled = false;
    QString layerText;
    QStringList layers;
    QStringList bitrates;
};

// The index of the entry whose text equals codecText exactly, or -1.
int CodecIndex(const QString &codecText);
// The rebuild for a codec text, none when it equals no entry exactly.
std::optional<Rebuild> RebuildFor(const QString &codecText);

// A text with blanks and control characters removed at both ends.
QString TrimmedOption(const QString &text);
// The text a rebuilt box shows: the remembered text unchanged when it matches
// one of the new items (both trimmed), otherwise the first item.
QString KeptOrFirst(const QString &remembered, const QStringList &items);

} // namespace CodecOptions
