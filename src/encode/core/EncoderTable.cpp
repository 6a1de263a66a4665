#include "encode/core/EncoderTable.h"

namespace {

QStringList CommonBitrates()
{
    return {QStringLiteral("  48 Kbit/s"), QStringLiteral("  56 Kbit/s"), QStringLiteral("  64 Kbit/s"),
            QStringLiteral("  80 Kbit/s"), QStringLiteral("  96 Kbit/s"), QStringLiteral("112 Kbit/s"),
            QStringLiteral("128 Kbit/s"),  QStringLiteral("160 Kbit/s"),  QStringLiteral("192 Kbit/s"),
            QStringLiteral("224 Kbit/s"),  QStringLiteral("256 Kbit/s"),  QStringLiteral("320 Kbit/s")};
}

QStringList WideBitrates()
{
    return QStringList{QStringLiteral("  32 Kbit/s"), QStringLiteral("  40 Kbit/s")} + CommonBitrates();
}

std::vector<EncoderSpec> MakeTable()
{
    const QStringList stereoOrMono = {QStringLiteral("Stereo"), QStringLiteral("Mono")};
    return {
        {EncoderKind::Mf98Enc,
         QStringLiteral("Mf98Enc   (c) Marrowfield"),
         QStringLiteral("mp3.dll"),
         true,
         true,
         {QStringLiteral("Stereo"), QStringLiteral("Joint Stereo"), QStringLiteral("Mono"),
          QStringLiteral("Dual Mono")},
         CommonBitrates(),
         {QStringLiteral("Layer I"), QStringLiteral("Layer II"), QStringLiteral("Layer III")},
         &Mf98EncCommandLine,
         &ReadMf98EncLine,
         &Mf98EncExpectation},
        {EncoderKind::BladeEnc,
         QStringLiteral("BladeEnc   (c) Valtorren"),
         QStringLiteral("bladeenc/bladeenc.exe"),
         false,
         false,
         stereoOrMono,
         WideBitrates(),
         {},
         &BladeEncCommandLine,
         [](const QString &line, qint64) { return ReadBladeEncLine(line); },
         &Layer3Expectation},
        {EncoderKind::Plugger,
         QStringLiteral("Plugger +   (c) Quessany"),
         QStringLiteral("encoder/plugger.exe"),
         false,
         false,
         stereoOrMono,
         WideBitrates(),
         {},
         &PluggerCommandLine,
         [](const QString &line, qint64) { return ReadPluggerLine(line); },
         &Layer3Expectation},
    };
}

} // namespace

const std::vector<EncoderSpec> &EncoderTable()
{
    static const std::vector<EncoderSpec> table = MakeTable();
    return table;
}

const EncoderSpec &EncoderSpecOf(EncoderKind kind)
{
    for (const EncoderSpec &spec : EncoderTable()) {
        if (spec.kind == kind)
            return spec;
    }
    Q_UNREACHABLE();
}

const EncoderSpec *EncoderForCodec(const QString &codec, const QStringList &codecItems)
{
    const std::vector<EncoderSpec> &table = EncoderTable();
    for (qsizetype i = 0; i < qsizetype(table.size()) && i < codecItems.size(); ++i) {
        if (codec == codecItems.at(i))
            return &table[size_t(i)];
    }
    return nullptr;
}
