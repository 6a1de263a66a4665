/*
 * Builds the encoder table once and answers lookups into it by kind, by codec list item and by
 * --codec name. MakeTable fills one EncoderSpec per encoder, pointing each row at its command-line
 * builder, its line rule and its output expectation. EncoderTable keeps the result in a
 * function-local static, so every reference and pointer returned here stays valid for the rest of
 * the program. Each lookup walks the rows in table order, which is also the codec list's order.
 */
#include "encode/core/EncoderTable.h"

namespace {

QStringList CommonBitrates()
{
    // Items below 100 carry two leading blanks so that all have the same width. BitrateNumberText
    // takes four characters and trims them: "  48 Kbit/s" gives "48", and "112 Kbit/s" gives
    // "112".
    return {QStringLiteral("  48 Kbit/s"), QStringLiteral("  56 Kbit/s"), QStringLiteral("  64 Kbit/s"),
            QStringLiteral("  80 Kbit/s"), QStringLiteral("  96 Kbit/s"), QStringLiteral("112 Kbit/s"),
            QStringLiteral("128 Kbit/s"),  QStringLiteral("160 Kbit/s"),  QStringLiteral("192 Kbit/s"),
            QStringLiteral("224 Kbit/s"),  QStringLiteral("256 Kbit/s"),  QStringLiteral("320 Kbit/s")};
}

QStringList WideBitrates()
{
    // BladeEnc and Plugger offer 32 and 40 in front of the common list.
    return QStringList{QStringLiteral("  32 Kbit/s"), QStringLiteral("  40 Kbit/s")} + CommonBitrates();
}

std::vector<EncoderSpec> MakeTable()
{
    const QStringList stereoOrMono = {QStringLiteral("Stereo"), QStringLiteral("Mono")};
    // EncoderForCodec pairs rows with codec items by position, so this order must match the codec
    // list.
    return {
        {.kind = EncoderKind::Mf98Enc,
         .codecEntry = QStringLiteral("Mf98Enc   (c) Marrowfield"),
         .cliName = QStringLiteral("mf98enc"),
         .program = QStringLiteral("mp3.dll"),
         .runsFromCopy = true,
         .progressInSourceKB = true,
         .modes = {QStringLiteral("Stereo"), QStringLiteral("Joint Stereo"), QStringLiteral("Mono"),
                   QStringLiteral("Dual Mono")},
         .bitrates = CommonBitrates(),
         .layers = {QStringLiteral("Layer I"), QStringLiteral("Layer II"), QStringLiteral("Layer III")},
         .commandLine = &Mf98EncCommandLine,
         .readLine = &ReadMf98EncLine,
         .expectation = &Mf98EncExpectation},
        {.kind = EncoderKind::BladeEnc,
         .codecEntry = QStringLiteral("BladeEnc   (c) Valtorren"),
         .cliName = QStringLiteral("bladeenc"),
         .program = QStringLiteral("bladeenc/bladeenc.exe"),
         .runsFromCopy = false,
         .progressInSourceKB = false,
         .modes = stereoOrMono,
         .bitrates = WideBitrates(),
         .layers = {},
         .commandLine = &BladeEncCommandLine,
         .readLine = [](const QString &line, qint64) { return ReadBladeEncLine(line); },
         .expectation = &Layer3Expectation},
        {.kind = EncoderKind::Plugger,
         .codecEntry = QStringLiteral("Plugger +   (c) Quessany"),
         .cliName = QStringLiteral("plugger"),
         .program = QStringLiteral("encoder/plugger.exe"),
         .runsFromCopy = false,
         .progressInSourceKB = false,
         .modes = stereoOrMono,
         .bitrates = WideBitrates(),
         .layers = {},
         .commandLine = &PluggerCommandLine,
         .readLine = [](const QString &line, qint64) { return ReadPluggerLine(line); },
         .expectation = &Layer3Expectation},
    };
}

} // namespace

const std::vector<EncoderSpec> &EncoderTable()
{
    // The table is built on the first call. Initialisation of a local static runs once, even
    // across threads.
    static const std::vector<EncoderSpec> table = MakeTable();
    return table;
}

const EncoderSpec &EncoderSpecOf(EncoderKind kind)
{
    for (const EncoderSpec &spec : EncoderTable()) {
        if (spec.kind == kind)
            return spec;
    }
    // Reached only by a kind without a row, so a new EncoderKind needs its row in MakeTable before
    // it is looked up.
    Q_UNREACHABLE();
}

const EncoderSpec *EncoderForCodec(const QString &codec, const QStringList &codecItems)
{
    const std::vector<EncoderSpec> &table = EncoderTable();
    // Row i is paired with item i, and the walk stops at the shorter of the two, so an item past
    // the table's end matches nothing. The match is exact and case-sensitive, and the first equal
    // item wins.
    for (qsizetype i = 0; i < qsizetype(table.size()) && i < codecItems.size(); ++i) {
        if (codec == codecItems.at(i))
            return &table[size_t(i)];
    }
    return nullptr;
}

const EncoderSpec *EncoderForCliName(const QString &name)
{
    for (const EncoderSpec &spec : EncoderTable()) {
        // "BladeEnc" and "BLADEENC" both find the bladeenc row.
        if (spec.cliName.compare(name, Qt::CaseInsensitive) == 0)
            return &spec;
    }
    return nullptr;
}

QStringList EncoderCliNames()
{
    QStringList names;
    for (const EncoderSpec &spec : EncoderTable())
        names << spec.cliName;
    return names;
}
