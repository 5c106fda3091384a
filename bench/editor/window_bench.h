// What the window's benchmark programs share: the generated table files and a main that runs
// them offscreen in a temporary working directory.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <map>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "common/generate_songs.h"
#include "support/offscreen_screen.h"

namespace mde::bench {

// One generated database file per song count in the temporary working directory. Making it
// takes far more memory than reading it; that memory goes back to the system before any
// window figure is taken.
inline QString songs_file(size_t songs) {
    static std::map<size_t, QString> files;
    auto it = files.find(songs);
    if (it != files.end()) return it->second;
    const QString path =
        QDir::current().absoluteFilePath(QStringLiteral("songs_%1.json").arg(songs));
    write_songs_file(path, songs);
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    return files[songs] = path;
}

// app.log, config.json, the generated files and the backups stay out of the caller's directory;
// the window needs no display.
inline int run_window_benchmarks(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A desktop's screen, where the window has its described size, as in the window tests.
    const auto screen_config = test::configure_offscreen_screen();
    QApplication application(argc, argv);
    test::offscreen_screen_configured();
    QTemporaryDir work_dir;
    if (!work_dir.isValid() || !QDir::setCurrent(work_dir.path())) return 2;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace mde::bench
