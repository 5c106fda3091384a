// A window that closes itself once its first row is selected, for bench_quit: it prints the
// moment its window has gone, then ends the way the editor's main does (or, with --unwind, by
// destroying everything on the way out of main).
#include <QApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <string_view>

#include "editor/app.h"
#include "editor/dialogs.h"
#include "editor/process_exit.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool unwind = argc > 1 && std::string_view(argv[1]) == "--unwind";
    mde::QtDialogs dialogs;
    mde::App window(dialogs);
    const QItemSelectionModel* selection =
        window.findChild<QListView*>(QStringLiteral("listbox"))->selectionModel();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        const QModelIndexList rows = selection->selectedRows();
        if (rows.isEmpty() || rows.constFirst().row() != 0) return;
        poll.stop();
        window.close();
        const auto gone = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("%lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(gone).count()));
        std::fflush(stdout);
    });
    poll.start();
    window.show();
    const int status = QApplication::exec();
    if (!unwind) mde::end_process_at_once(status);
    return status;
}
