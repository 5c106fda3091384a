// The cost of a log call, on a small log and on a 100 MB log without line breaks.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "log/log.h"

namespace {

// Each call appends to app.log in a fresh folder that first holds existing_bytes of text
// without a line break; 900 calls stay below the rotation.
void log_calls(benchmark::State& state, qint64 existing_bytes) {
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    {
        QFile f(mde::LOG_FILE);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(0)) {
            state.SkipWithError("cannot write app.log");
            return;
        }
        const std::string block(1u << 20, 'x');
        for (qint64 done = 0; done < existing_bytes; done += qint64(block.size()))
            f.write(block.data(), qint64(block.size()));
    }
    mde::log("[INFO] first");  // the count the later calls keep
    for (auto _ : state) mde::log("[INFO] a message of an ordinary length");
    QDir::setCurrent(before);
    state.counters["log_bytes"] = double(QFile(dir.filePath(mde::LOG_FILE)).size());
}

void BM_LogCallSmallLog(benchmark::State& state) { log_calls(state, 0); }
BENCHMARK(BM_LogCallSmallLog)->Iterations(900)->Unit(benchmark::kMicrosecond);

void BM_LogCall100MBLineFreeLog(benchmark::State& state) { log_calls(state, qint64(100) << 20); }
BENCHMARK(BM_LogCall100MBLineFreeLog)->Iterations(900)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
