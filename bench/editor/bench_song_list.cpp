// The song list's cost per search keystroke and its first rebuild after Load.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QLineEdit>

#include "editor/app.h"
#include "editor/dialogs.h"
#include "editor/settings.h"
#include "editor/song_filter.h"
#include "editor/song_list_model.h"
#include "editor/window_bench.h"
#include "support/app_access.h"

namespace {

using mde::bench::songs_file;

// What typing a query does: every prefix is one keystroke, each rebuilding the list through
// the window's own path (textChanged -> refresh_list: filter, sort, model reset, view).
const QStringList QUERY_PREFIXES = {
    QStringLiteral("夜"),  QStringLiteral("夜桜"), QStringLiteral("夜桜 "), QStringLiteral("1"),
    QStringLiteral("10"),  QStringLiteral("104"),  QStringLiteral("s"),     QStringLiteral("st"),
    QStringLiteral("sta"), QStringLiteral("star"), QStringLiteral(""),
};

void BM_SearchKeystroke(benchmark::State& state) {
    const size_t songs = size_t(state.range(0));
    const char* sort_keys[] = {"song_id_asc", "title_desc"};
    mde::QtDialogs dialogs;
    mde::App app(dialogs);
    const mde::test::AppAccess access(app);
    access.load_json(songs_file(songs));
    // The sort chosen as a user chooses it; the rebuild fills the caches, later keystrokes
    // reuse them.
    auto* sort = app.findChild<QComboBox*>(QStringLiteral("sort_combo"));
    sort->setCurrentText(QString::fromLatin1(sort_keys[state.range(1)]));
    Q_EMIT sort->activated(sort->currentIndex());
    auto* search = app.findChild<QLineEdit*>(QStringLiteral("search_var"));
    const auto* rows = app.findChild<mde::SongListModel*>(QStringLiteral("list_model"));
    qsizetype i = 0;
    for (auto _ : state) {
        search->setText(QUERY_PREFIXES[i++ % QUERY_PREFIXES.size()]);
        benchmark::DoNotOptimize(rows->rows().data());
    }
    state.SetLabel(sort_keys[state.range(1)]);
}
BENCHMARK(BM_SearchKeystroke)->ArgsProduct({{2000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);

// The first list of a freshly loaded document: every haystack and song number is computed.
void BM_FirstRebuild(benchmark::State& state) {
    const mde::Document doc = mde::bench::generate_songs(size_t(state.range(0)));
    for (auto _ : state) {
        mde::SongFilter filter(doc.entries);
        benchmark::DoNotOptimize(filter.rebuild(u"", "song_id_asc"));
    }
}
BENCHMARK(BM_FirstRebuild)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return mde::bench::run_window_benchmarks(argc, argv); }
