#include "app/core/CodecOptions.h"

namespace CodecOptions {

namespace {

const QStringList &CommonBitrates()
{
    static const QStringList items = {
        QStringLiteral("  48 Kbit/s"), QStringLiteral("  56 Kbit/s"), QStringLiteral("  64 Kbit/s"),
        QStringLiteral("  80 Kbit/s"), QStringLiteral("  96 Kbit/s"), QStringLiteral("112 Kbit/s"),
        QStringLiteral("128 Kbit/s"),  QStringLiteral("160 Kbit/s"),  QStringLiteral("192 Kbit/s"),
        QStringLiteral("224 Kbit/s"),  QStringLiteral("256 Kbit/s"),  QStringLiteral("320 Kbit/s")};
    return items;
}

const QStringList &WideBitrates()
{
    static const QStringList items =
        QStringList{QStringLiteral("  32 Kbit/s"), QStringLiteral("  40 Kbit/s")} + CommonBitrates();
    return items;
}

} // namespace

const QStringList &CodecEntries()
{
    static const QStringList entries = {QStringLiteral("Mf98Enc   (c) Marrowfield"),
                                        QStringLiteral("BladeEnc   (c) Valtorren"),
                                        QStringLiteral("Plugger +   (c) Quessany")};
    return entries;
}

const QStringList &DesignModes()
{
    static const QStringList items = {QStringLiteral("Stereo"), QStringLiteral("Joint Stereo"),
                                      QStringLiteral("Mono"), QStringLiteral("Dual Mono")};
    return items;
}

const QStringList &DesignBitrates()
{
    static const QStringList items = QStringList{QStringLiteral("  32 Kbit/s")} + CommonBitrates();
    return items;
}

const QStringList &DesignLayers()
{
    static const QStringList items = {QStringLiteral("Layer I"), QStringLiteral("Layer II"),
                                      QStringLiteral("Layer III")};
    return items;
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
    static const QStringList items = {QStringLiteral("wav"), QStringLiteral("raw")};
    return items;
}

int CodecIndex(const QString &codecText)
{
    return int(CodecEntries().indexOf(codecText));
}

std::optional<Rebuild> RebuildFor(const QString &codecText)
{
    const int index = CodecIndex(codecText);
    if (index < 0)
        return std::nullopt;
    Rebuild rebuild;
    rebuild.layerText = QStringLiteral("Layer III");
    if (index == 0) {
        rebuild.modes = DesignModes();
        rebuild.layerEnabled = true;
        rebuild.layers = DesignLayers();
        rebuild.bitrates = CommonBitrates();
    } else {
        rebuild.modes = {QStringLiteral("Stereo"), QStringLiteral("Mono")};
        rebuild.layerEnabled = false;
        rebuild.bitrates = WideBitrates();
    }
    return rebuild;
}

QString TrimmedOption(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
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
