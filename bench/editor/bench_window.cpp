// The window's figures on a full-size table: resident memory after Load, start to the first
// row selected, and Ctrl+S. Run the resident figure alone for a clean process:
//   bench_window --benchmark_filter=Resident
#include <benchmark/benchmark.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>

#include "editor/app.h"
#include "editor/dialogs.h"
#include "editor/settings.h"
#include "editor/window_bench.h"
#include "editor/window_texts.h"
#include "support/app_access.h"

namespace {

using mde::bench::songs_file;

// Resident set size of this process in bytes (Linux; 0 elsewhere).
double resident_bytes() {
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 : 0;
}

// Shows the window and runs its event loop until the deferred start-up step has reopened the
// last database and the first row is selected.
bool wait_for_first_row(mde::App& app, const QElapsedTimer& clock) {
    const QItemSelectionModel* selection =
        app.findChild<QListView*>(QStringLiteral("listbox"))->selectionModel();
    const auto first_row_selected = [selection] {
        const QModelIndexList rows = selection->selectedRows();
        return !rows.isEmpty() && rows.constFirst().row() == 0;
    };
    app.show();
    while (!first_row_selected() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return first_row_selected();
}

// The window as a user has it after opening the table: the process's resident memory against
// the file's size, and what the open document adds to an empty window.
void BM_ResidentAfterLoad(benchmark::State& state) {
    const QString path = songs_file(size_t(state.range(0)));
    const double file_size = double(QFileInfo(path).size());
    mde::remember_last_json(path);
    for (auto _ : state) {
        mde::QtDialogs dialogs;
        QElapsedTimer clock;
        clock.start();
        mde::App app(dialogs);
        const double empty_window = resident_bytes();
        if (!wait_for_first_row(app, clock))
            state.SkipWithError("the first row was never selected");
        const double loaded = resident_bytes();
        state.counters["resident_MiB"] = loaded / (1 << 20);
        state.counters["resident_per_file"] = loaded / file_size;
        state.counters["added_per_file"] = (loaded - empty_window) / file_size;
    }
}
BENCHMARK(BM_ResidentAfterLoad)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// From constructing the window to its first row selected, with the last database reopened by
// the deferred start-up step; the 200 ms and 100 ms delays are part of it.
void BM_StartupToFirstRow(benchmark::State& state) {
    const QString path = songs_file(size_t(state.range(0)));
    mde::remember_last_json(path);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        mde::QtDialogs dialogs;
        mde::App app(dialogs);
        if (!wait_for_first_row(app, clock))
            state.SkipWithError("the first row was never selected");
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_StartupToFirstRow)
    ->Arg(2000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// Ctrl+S on the open table: backup, canonical write, verification read and the list rebuilt.
void BM_SaveAll(benchmark::State& state) {
    const QString path = songs_file(size_t(state.range(0)));
    mde::remember_last_json(path);
    mde::QtDialogs dialogs;
    QElapsedTimer clock;
    clock.start();
    mde::App app(dialogs);
    if (!wait_for_first_row(app, clock)) state.SkipWithError("the first row was never selected");
    const QDir dir = QFileInfo(path).dir();
    auto* save = app.findChild<QAction*>(QStringLiteral("act_save"));
    const auto* status = app.findChild<QLabel*>(QStringLiteral("status_label"));
    for (auto _ : state) {
        mde::test::AppAccess(app).status(QString());
        clock.restart();
        save->trigger();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (status->text() != mde::STATUS_SAVED) state.SkipWithError("the save failed");
        // Each save leaves a backup the size of the table; the disk keeps only the newest.
        for (const QString& name : dir.entryList({QStringLiteral("music_data_backup_*.json")}))
            QFile::remove(dir.filePath(name));
    }
}
BENCHMARK(BM_SaveAll)->Arg(100000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return mde::bench::run_window_benchmarks(argc, argv); }
