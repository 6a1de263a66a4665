// The ID3v1 block through the tag component's byte interface: any bytes parse;
// writing a record changes the size by 0 (a tag replaced) or 128 (a tag
// added) and leaves every byte before the block as it was; the block written
// reads back with the record's texts and genre, and writing what was read
// back changes nothing.
//
// Input: the file's bytes; the record is taken from the end.
#include "FuzzCheck.h"
#include "tags/core/Id3v1File.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

QByteArray Text(FuzzedDataProvider &in, int width)
{
    const std::string bytes = in.ConsumeBytesAsString(in.ConsumeIntegralInRange(0, width + 2));
    return QByteArray(bytes.data(), qsizetype(bytes.size())).left(width);
}

// What a text of the record reads back as: its bytes up to the field's width,
// the rest of the field NUL bytes, trailing blanks gone.
void CheckText(const QByteArray &written, const QByteArray &read, int width)
{
    QByteArray expected = written;
    if (expected.size() == width)
        while (expected.endsWith(' '))
            expected.chop(1);
    FUZZ_CHECK(read.size() <= width);
    FUZZ_CHECK(read.startsWith(expected));
    for (qsizetype i = expected.size(); i < read.size(); ++i)
        FUZZ_CHECK(read[i] == '\0');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    TagRecord record;
    record.marker = TagBlock::Marker();
    record.genreId = in.ConsumeIntegral<uint8_t>();
    record.title = Text(in, TagBlock::TextSize);
    record.artist = Text(in, TagBlock::TextSize);
    record.album = Text(in, TagBlock::TextSize);
    record.year = Text(in, TagBlock::YearSize);
    record.comment = Text(in, TagBlock::TextSize);
    const std::vector<char> rest = in.ConsumeRemainingBytes<char>();
    const QByteArray file(rest.data(), qsizetype(rest.size()));

    TagRecord old;
    const Id3v1File::BlockFound found = Id3v1File::readTagFromBytes(file, &old);
    FUZZ_CHECK((found == Id3v1File::BlockFound::TooSmall) == (file.size() <= TagBlock::Size));
    if (found == Id3v1File::BlockFound::Tag) {
        FUZZ_CHECK(old.marker == TagBlock::Marker());
        FUZZ_CHECK(old.title.size() <= TagBlock::TextSize && old.comment.size() <= TagBlock::TextSize);
        FUZZ_CHECK(old.year.size() <= TagBlock::YearSize);
        FUZZ_CHECK(file.right(TagBlock::Size).startsWith(TagBlock::Marker()));
    }

    const QByteArray written = Id3v1File::writeTagToBytes(file, record);
    const qsizetype growth = written.size() - file.size();
    FUZZ_CHECK(growth == (found == Id3v1File::BlockFound::Tag ? 0 : TagBlock::Size));
    const qsizetype kept = written.size() - TagBlock::Size;
    FUZZ_CHECK(written.left(kept) == file.left(kept));

    TagRecord back;
    FUZZ_CHECK(Id3v1File::readTagFromBytes(written, &back) == Id3v1File::BlockFound::Tag
               || written.size() <= TagBlock::Size);
    if (written.size() <= TagBlock::Size)
        return 0; // a block alone is too small to be a file with a tag
    FUZZ_CHECK(back.genreId == record.genreId);
    CheckText(record.title, back.title, TagBlock::TextSize);
    CheckText(record.artist, back.artist, TagBlock::TextSize);
    CheckText(record.album, back.album, TagBlock::TextSize);
    CheckText(record.year, back.year, TagBlock::YearSize);
    CheckText(record.comment, back.comment, TagBlock::TextSize);

    // What was read back, written again, reads back the same.
    const QByteArray rewritten = Id3v1File::writeTagToBytes(written, back);
    FUZZ_CHECK(rewritten.size() == written.size());
    TagRecord again;
    FUZZ_CHECK(Id3v1File::readTagFromBytes(rewritten, &again) == Id3v1File::BlockFound::Tag);
    // The texts are the same up to their NUL padding: a text read without
    // its trailing blanks is padded with NUL bytes when written.
    auto unpadded = [](QByteArray text) {
        while (text.endsWith('\0'))
            text.chop(1);
        return text;
    };
    FUZZ_CHECK(again.genreId == back.genreId);
    FUZZ_CHECK(unpadded(again.title) == unpadded(back.title));
    FUZZ_CHECK(unpadded(again.artist) == unpadded(back.artist));
    FUZZ_CHECK(unpadded(again.album) == unpadded(back.album));
    FUZZ_CHECK(unpadded(again.year) == unpadded(back.year));
    FUZZ_CHECK(unpadded(again.comment) == unpadded(back.comment));
    return 0;
}
