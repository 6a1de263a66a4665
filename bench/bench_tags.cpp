// Queueing cost of the convert queue: every MP3 file that joins it has its tag
// read. Only the last 128 bytes of each file are read, so the cost per file is
// one small read whatever the file's length (the files here are 4 MiB each,
// sparse, with the tag block at the end).
#include "queues/core/JobList.h"
#include "tags/core/Id3v1TagWriter.h"
#include "tags/core/PendingTags.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
constexpr qint64 kFileSize = 4 * 1024 * 1024;

QByteArray TagBlockBytes(int i)
{
    QByteArray block(128, ' ');
    block.replace(0, 3, "TAG");
    const QByteArray title = "Track " + QByteArray::number(i);
    block.replace(3, title.size(), title);
    block[127] = char(i % 115);
    return block;
}

// 1,000 MP3-sized files, made once per run.
const QStringList &Mp3Files(int count)
{
    static QTemporaryDir dir;
    static QStringList paths;
    while (paths.size() < count) {
        const QString path =
            dir.filePath(QStringLiteral("track %1.mp3").arg(paths.size(), 4, 10, QLatin1Char('0')));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.resize(kFileSize - 128);
        file.seek(kFileSize - 128);
        file.write(TagBlockBytes(int(paths.size())));
        paths.append(path);
    }
    return paths;
}
} // namespace

static void BM_QueueMp3FilesForConversion(benchmark::State &state)
{
    const int files = int(state.range(0));
    const QStringList &paths = Mp3Files(files);
    Id3v1File tag;
    for (auto _ : state) {
        JobList queue;
        PendingTagSet set;
        for (int i = 0; i < files; ++i) {
            const QString &path = paths.at(i);
            if (queue.addFile(path, path.section(QLatin1Char('/'), -1)))
                AddConvertPendingTags(set, tag, path);
        }
        if (set.count() != files || set.at(files - 1).genre != (files - 1) % 115)
            state.SkipWithError("tags not read");
        benchmark::DoNotOptimize(set.count());
    }
    state.SetItemsProcessed(state.iterations() * files);
    state.counters["per_file"] = benchmark::Counter(
        double(files), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QueueMp3FilesForConversion)->Arg(1000)->Unit(benchmark::kMillisecond);

// Writing the pending fields into produced MP3 files: one small read and one
// 128-byte write per file.
static void BM_WritePendingTags(benchmark::State &state)
{
    const int files = int(state.range(0));
    const QStringList &paths = Mp3Files(files);
    const QString directory = paths.first().section(QLatin1Char('/'), 0, -2) + QLatin1Char('/');
    Id3v1File tag;
    Id3v1TagWriter writer(tag);
    for (auto _ : state) {
        state.PauseTiming();
        PendingTagSet set;
        for (int i = 0; i < files; ++i) {
            PendingTagEntry entry;
            entry.sourcePath =
                QStringLiteral("/src/") + paths.at(i).section(QLatin1Char('/'), -1).replace(".mp3", ".wav");
            entry.title = "Track " + QByteArray::number(i);
            entry.genre = i % 115;
            set.append(entry);
        }
        state.ResumeTiming();
        while (!set.isEmpty())
            WritePendingTags(set, writer, directory);
    }
    state.SetItemsProcessed(state.iterations() * files);
    state.counters["per_file"] = benchmark::Counter(
        double(files), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WritePendingTags)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
