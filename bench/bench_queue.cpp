// Queueing cost: files added one by one through the duplicate test, first into
// a bare queue, then through the main window's AddFile (queue list shown,
// pending tags parsed from the name, counter set). The time per file must stay
// flat as the queue grows.
#include "app/MainForm.h"
#include "queues/core/JobList.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QStringList samplePaths(int files)
{
    QStringList paths;
    paths.reserve(files);
    for (int i = 0; i < files; ++i)
        paths.append(QStringLiteral("/home/user/Recordings/(Band %1) take %1 of the session.wav").arg(i));
    return paths;
}

void perFileCounter(benchmark::State &state, int files)
{
    state.SetItemsProcessed(state.iterations() * files);
    state.counters["per_file"] = benchmark::Counter(
        double(files), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_JobListAddFile(benchmark::State &state)
{
    const int files = int(state.range(0));
    const QStringList paths = samplePaths(files);
    for (auto _ : state) {
        JobList queue;
        for (const QString &path : paths)
            queue.addFile(path, path.section(QLatin1Char('/'), -1));
        benchmark::DoNotOptimize(queue.count());
    }
    perFileCounter(state, files);
}
BENCHMARK(BM_JobListAddFile)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_MainWindowAddFile(benchmark::State &state)
{
    const int files = int(state.range(0));
    const QStringList paths = samplePaths(files);
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TMainForm>();
        form->show();
        state.ResumeTiming();
        for (const QString &path : paths)
            form->AddFile(TMainForm::Queue::Encode, path, path.section(QLatin1Char('/'), -1));
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(form->encodeQueue.count());
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    perFileCounter(state, files);
}
BENCHMARK(BM_MainWindowAddFile)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir configHome;   // the main window must not touch the user's settings
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
