// Undo and redo on a full-size table: a Delete taken back and done again through the edit menu,
// each with the list's rebuild and the form refilled.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>

#include "editor/app.h"
#include "editor/dialogs.h"
#include "editor/song_list_model.h"
#include "editor/window_bench.h"
#include "support/app_access.h"

namespace {

using mde::bench::songs_file;

// Delete's question answered Yes; nothing else is asked on this road.
class YesDialogs : public mde::QtDialogs {
public:
    bool ask_yes_no(QWidget*, const QString&, const QString&) override { return true; }
};

// The song in the middle deleted once; each iteration undoes and redoes it (the entry put back
// in its place moves every one behind it, so the list's presorted orders are made anew).
void BM_UndoRedoDelete(benchmark::State& state) {
    const size_t songs = size_t(state.range(0));
    YesDialogs dialogs;
    mde::App app(dialogs);
    mde::test::AppAccess(app).load_json(songs_file(songs));
    auto* list = app.findChild<QListView*>(QStringLiteral("listbox"));
    list->selectionModel()->setCurrentIndex(list->model()->index(int(songs / 2), 0),
                                            QItemSelectionModel::ClearAndSelect);
    app.findChild<QPushButton*>(QStringLiteral("btn_delete"))->click();
    auto* undo = app.findChild<QAction*>(QStringLiteral("act_undo"));
    auto* redo = app.findChild<QAction*>(QStringLiteral("act_redo"));
    const auto* rows = app.findChild<mde::SongListModel*>(QStringLiteral("list_model"));
    for (auto _ : state) {
        undo->trigger();
        redo->trigger();
        benchmark::DoNotOptimize(rows->rows().data());
    }
    if (mde::test::AppAccess(app).entries().size() != songs - 1)
        state.SkipWithError("the delete was not taken back and done again");
}
BENCHMARK(BM_UndoRedoDelete)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return mde::bench::run_window_benchmarks(argc, argv); }
