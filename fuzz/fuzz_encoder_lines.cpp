// The line cutter and the three line rules of the encoders' output. A stream
// cut into reads at any points gives the same lines, and keeps the same
// unfinished rest, as the stream fed whole; every line is non-empty, holds no
// line end and keeps to the cutter's bound. Each line is then read by the
// three rules from a buffer of exactly its length, so that a rule reading
// outside the line is caught by AddressSanitizer.
//
// Input: the stream; the cut points and the source size are taken from the end.
#include "FuzzCheck.h"
#include "encode/core/EncoderLineRules.h"
#include "encode/core/LineCutter.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArrayList>
#include <QString>

#include <memory>
#include <vector>

namespace {

bool SameReading(const LineReading &a, const LineReading &b)
{
    return a.maximum == b.maximum && a.position == b.position && a.errorBox == b.errorBox;
}

void ReadWithEveryRule(const QString &decoded, qint64 sourceSizeKB)
{
    // The rules see the line in memory of its exact size (no terminator).
    const qsizetype length = decoded.size();
    std::unique_ptr<QChar[]> exact(new QChar[size_t(length)]);
    std::copy(decoded.cbegin(), decoded.cend(), exact.get());
    const QString line = QString::fromRawData(exact.get(), length);

    const LineReading mf98 = ReadMf98EncLine(line, sourceSizeKB);
    const LineReading blade = ReadBladeEncLine(line);
    const LineReading plugger = ReadPluggerLine(line);
    FUZZ_CHECK(SameReading(mf98, ReadEncoderLine(EncoderKind::Mf98Enc, line, sourceSizeKB)));
    FUZZ_CHECK(SameReading(blade, ReadEncoderLine(EncoderKind::BladeEnc, line, sourceSizeKB)));
    FUZZ_CHECK(SameReading(plugger, ReadEncoderLine(EncoderKind::Plugger, line, sourceSizeKB)));
    FUZZ_CHECK(mf98.maximum == sourceSizeKB && !mf98.errorBox);
    FUZZ_CHECK(blade.maximum == 100 && plugger.maximum == 100);
    FUZZ_CHECK(!blade.errorBox || *blade.errorBox == line);
    FUZZ_CHECK(!blade.errorBox || line.startsWith(QLatin1String("ERROR")));
    // Plugger's percentage is two characters at most.
    FUZZ_CHECK(!plugger.position || (*plugger.position >= -9 && *plugger.position <= 99));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider choices(data, size);
    const qint64 sourceSizeKB = choices.ConsumeIntegral<int32_t>();
    std::vector<size_t> cuts;
    const int count = choices.ConsumeIntegralInRange(0, 16);
    for (int i = 0; i < count; ++i)
        cuts.push_back(choices.ConsumeIntegral<uint16_t>());
    const std::vector<char> stream = choices.ConsumeRemainingBytes<char>();

    LineCutter whole;
    QByteArrayList wholeLines;
    whole.feed(stream.data(), qsizetype(stream.size()), wholeLines);

    LineCutter pieces;
    QByteArrayList pieceLines;
    size_t at = 0;
    for (size_t cut : cuts) {
        const size_t length = stream.empty() ? 0 : std::min(cut % (stream.size() + 1), stream.size() - at);
        pieces.feed(stream.data() + at, qsizetype(length), pieceLines);
        at += length;
    }
    pieces.feed(stream.data() + at, qsizetype(stream.size() - at), pieceLines);

    FUZZ_CHECK(wholeLines == pieceLines);
    FUZZ_CHECK(whole.pending() == pieces.pending());
    FUZZ_CHECK(whole.pending().size() <= LineCutter::MaxLineBytes);
    for (const QByteArray &line : wholeLines) {
        FUZZ_CHECK(!line.isEmpty() && line.size() <= LineCutter::MaxLineBytes);
        FUZZ_CHECK(!line.contains('\r') && !line.contains('\n'));
        ReadWithEveryRule(QString::fromLocal8Bit(line), sourceSizeKB);
    }
    return 0;
}
