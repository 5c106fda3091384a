// From the window's close to the end of its process, with the last table reopened: the editor's
// own end (the process ends once the event loop returns) against destroying the window, the
// document and Qt on the way out of main, as the editor once did.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QProcess>
#include <chrono>

#include "editor/settings.h"
#include "editor/window_bench.h"

namespace {

using mde::bench::songs_file;

void BM_CloseToExit(benchmark::State& state) {
    const QString path = songs_file(size_t(state.range(0)));
    mde::remember_last_json(path);
    QStringList arguments;
    if (state.range(1) == 1) arguments << QStringLiteral("--unwind");
    for (auto _ : state) {
        QProcess probe;
        probe.setWorkingDirectory(QDir::currentPath());
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(QStringLiteral(MDE_QUIT_PROBE), arguments);
        if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit ||
            probe.exitCode() != 0) {
            state.SkipWithError("the probe window did not end by itself");
            break;
        }
        const auto ended = std::chrono::steady_clock::now().time_since_epoch();
        // The probe's last line is the moment its window went, on the same system-wide clock
        // (the selection's trace lines come before it).
        bool ok = false;
        const qint64 gone =
            probe.readAllStandardOutput().trimmed().split('\n').last().toLongLong(&ok);
        if (!ok) {
            state.SkipWithError("the probe printed no time");
            break;
        }
        const auto ended_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(ended).count();
        state.SetIterationTime(double(ended_ns - gone) / 1e9);
    }
}
// Second argument 0: as the editor ends; 1: taking everything apart first.
BENCHMARK(BM_CloseToExit)
    ->Args({2000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return mde::bench::run_window_benchmarks(argc, argv); }
