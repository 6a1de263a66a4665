// Queueing cost: files added one by one through the duplicate test, first into
// a bare queue, then through the main window's addFile (queue list shown,
// pending tags parsed from the name, counter set). The time per file must stay
// flat as the queue grows.
//
// Removal cost: every other entry of a queue removed at once, first from a bare
// queue and its pending tags, then through the main window's "<<" with those
// entries selected in the shown queue list. The time per removed entry must
// stay flat as well (at 10,000 entries at most 1.2 times that at 1,000).
#include "app/MainWindow.h"
#include "queues/QueuePage.h"
#include "queues/core/JobList.h"
#include "tags/core/PendingTags.h"
#include "tags/core/QueueTags.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QTemporaryDir>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <memory>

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
        auto form = std::make_unique<MainWindow>();
        form->show();
        state.ResumeTiming();
        for (const QString &path : paths)
            form->addFile(MainWindow::Queue::Encode, path, path.section(QLatin1Char('/'), -1));
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(form->encodeQueue.count());
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    perFileCounter(state, files);
}
BENCHMARK(BM_MainWindowAddFile)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The rows 0, 2, 4, ... of a queue of that many entries.
QList<int> everyOtherRow(int files)
{
    QList<int> rows;
    for (int row = 0; row < files; row += 2)
        rows.append(row);
    return rows;
}

void perRemovedCounter(benchmark::State &state, int removed)
{
    state.SetItemsProcessed(state.iterations() * removed);
    state.counters["per_removed"] = benchmark::Counter(
        double(removed), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RemoveEveryOtherEntry(benchmark::State &state)
{
    const int files = int(state.range(0));
    const QStringList paths = samplePaths(files);
    const QList<int> rows = everyOtherRow(files);
    for (auto _ : state) {
        state.PauseTiming();
        auto queue = std::make_unique<JobList>();
        auto tags = std::make_unique<PendingTagSet>();
        for (const QString &path : paths)
            AddToEncodeQueue(*queue, *tags, path, path.section(QLatin1Char('/'), -1));
        state.ResumeTiming();
        RemoveQueueEntries(*queue, tags.get(), rows);
        benchmark::DoNotOptimize(queue->count());
        state.PauseTiming(); // the rest of the queue goes outside the measurement
        queue.reset();
        tags.reset();
        state.ResumeTiming();
    }
    perRemovedCounter(state, int(rows.size()));
}
BENCHMARK(BM_RemoveEveryOtherEntry)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MainWindowRemoveEveryOtherEntry(benchmark::State &state)
{
    const int files = int(state.range(0));
    const QStringList paths = samplePaths(files);
    const QList<int> rows = everyOtherRow(files);
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<MainWindow>();
        form->show();
        for (const QString &path : paths)
            form->addFile(MainWindow::Queue::Encode, path, path.section(QLatin1Char('/'), -1));
        QListView *list = form->encPage->queueList;
        QItemSelection selection;
        for (int row : rows)
            selection.select(list->model()->index(row, 0), list->model()->index(row, 0));
        list->selectionModel()->select(selection, QItemSelectionModel::Select);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        form->encPage->removeButton->click();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(form->encodeQueue.count());
        state.PauseTiming();
        if (form->encodeQueue.count() != files - int(rows.size()))
            state.SkipWithError("the selected entries were not removed");
        form.reset();
        state.ResumeTiming();
    }
    perRemovedCounter(state, int(rows.size()));
}
BENCHMARK(BM_MainWindowRemoveEveryOtherEntry)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir configHome; // the main window must not touch the user's settings
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
