// Queueing cost: files added one by one through the duplicate test.
// The time per file must stay flat as the queue grows.
#include "queues/JobList.h"

#include <benchmark/benchmark.h>

static void BM_AddFiles(benchmark::State &state)
{
    const int files = int(state.range(0));
    QStringList paths;
    paths.reserve(files);
    for (int i = 0; i < files; ++i)
        paths.append(QStringLiteral("/home/user/Recordings/take %1 of the session.wav").arg(i));
    for (auto _ : state) {
        JobList queue;
        for (const QString &path : paths)
            queue.addFile(path, path.section(QLatin1Char('/'), -1));
        benchmark::DoNotOptimize(queue.count());
    }
    state.SetItemsProcessed(state.iterations() * files);
    state.counters["per_file"] = benchmark::Counter(
        double(files), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddFiles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
