/*
 * Supplies the item lists of the Configure page's boxes, drawn from the encoder table and the
 * decoder formats. It also rebuilds the mode, layer and bitrate lists when a codec is chosen. Each
 * list is built once, on first use, and returned by reference. Option texts are compared after
 * trimming, so padded items still match their stored values.
 */
#include "app/core/CodecOptions.h"

#include "decode/core/DecoderFormats.h"
#include "encode/core/EncoderTable.h"

namespace CodecOptions {

const QStringList &CodecEntries()
{
    // Entries follow the order of EncoderTable, so an entry's index is its table row, which
    // RebuildFor relies on.
    static const QStringList entries = [] {
        QStringList items;
        for (const EncoderSpec &spec : EncoderTable())
            items << spec.codecEntry;
        return items;
    }();
    return entries;
}

// The boxes' items before any codec is chosen: those of Mf98Enc, with 32 kbit/s too.
const QStringList &DesignModes()
{
    return EncoderSpecOf(EncoderKind::Mf98Enc).modes;
}

const QStringList &DesignBitrates()
{
    static const QStringList items =
        QStringList{QStringLiteral("  32 Kbit/s")} + EncoderSpecOf(EncoderKind::Mf98Enc).bitrates;
    return items;
}

const QStringList &DesignLayers()
{
    return EncoderSpecOf(EncoderKind::Mf98Enc).layers;
}

const QStringList &EncoderPriorities()
{
    static const QStringList items = {QStringLiteral("TimeCritical"), QStringLiteral("Highest"),
                                      QStringLiteral("Higher"),       QStringLiteral("Normal"),
                                      QStringLiteral("Lower"),        QStringLiteral("Lowest"),
                                      QStringLiteral("Idle")};
    return items;
}

const QStringList &DecoderPriorities()
{
    static const QStringList items = {QStringLiteral("Highest"), QStringLiteral("High"),
                                      QStringLiteral("Normal"), QStringLiteral("Low"),
                                      QStringLiteral("Lowest")};
    return items;
}

const QStringList &DecoderFormats()
{
    static const QStringList items = DecoderFormatNames();
    return items;
}

int CodecIndex(const QString &codecText)
{
    // Gives -1 when the text matches no entry exactly; no trimming is done here.
    return int(CodecEntries().indexOf(codecText));
}

std::optional<Rebuild> RebuildFor(const QString &codecText)
{
    const int index = CodecIndex(codecText);
    if (index < 0)
        return std::nullopt;
    const EncoderSpec &spec = EncoderTable().at(size_t(index));
    Rebuild rebuild;
    // The layer text is the same for every codec, and only whether the layer box is enabled
    // follows the table.
    rebuild.layerText = QStringLiteral("Layer III");
    rebuild.modes = spec.modes;
    rebuild.layerEnabled = !spec.layers.isEmpty();
    rebuild.layers = spec.layers;
    rebuild.bitrates = spec.bitrates;
    return rebuild;
}

QString TrimmedOption(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Any code unit at or below a space counts as padding, so "  32 Kbit/s" trims to "32 Kbit/s".
    while (start < end && text[start].unicode() <= u' ')
        ++start;
    while (end > start && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(start, end - start);
}

QString KeptOrFirst(const QString &remembered, const QStringList &items)
{
    const QString key = TrimmedOption(remembered);
    for (const QString &item : items)
        if (TrimmedOption(item) == key)
            return remembered;
    return items.isEmpty() ? QString() : items.first();
}

} // namespace CodecOptions
