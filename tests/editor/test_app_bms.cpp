// BMS import in the window: picking, drops on the drop box and on the hint label, and how the
// header values reach the selected or the new song.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "editor/bms_drop.h"
#include "editor/elided_label.h"
#include "editor/form_field.h"
#include "json/json_value.h"
#include "support/app_fixture.h"
#include "support/files.h"

namespace mde::test {

using namespace Qt::StringLiterals;
namespace {

// Turns a name under the test data's bms_drop folder into an absolute path, so picks and drops get
// a full path whatever the working directory is.
QString fixture(const char* name) {
    return QFileInfo(test_data(u"bms_drop/"_s + QString::fromUtf8(name))).absoluteFilePath();
}
// Builds a path in the working directory without creating anything; gone.bms and clip.wav are
// never written, so they stand for files that do not exist.
QString in_work_dir(const char* name) {
    return QDir::current().absoluteFilePath(QString::fromUtf8(name));
}

// Holds the four form fields a BMS import can touch; the defaulted == lets one EXPECT_EQ compare a
// whole form.
struct FormTexts {
    QString title, title_ascii, genre, artist;
    friend bool operator==(const FormTexts&, const FormTexts&) = default;
};
// Googletest calls this to print a FormTexts in failure messages, with the four texts joined by "
// | ".
void PrintTo(const FormTexts& f, std::ostream* os) {
    *os << '{' << f.title.toStdString() << " | " << f.title_ascii.toStdString() << " | "
        << f.genre.toStdString() << " | " << f.artist.toStdString() << '}';
}

class BmsImportTest : public AppTest {
protected:
    FormTexts form() const {
        return {field_text("title"), field_text("title_ascii"), field_text("genre"),
                field_text("artist")};
    }
    // Writes the fields through the access helper rather than by typing, to give every case the
    // same starting form.
    void set_form(const FormTexts& f) {
        access().set_field("title", f.title);
        access().set_field("title_ascii", f.title_ascii);
        access().set_field("genre", f.genre);
        access().set_field("artist", f.artist);
    }
    // Log lines written since the given count.
    static std::vector<std::string> log_since(size_t count) {
        // The count is clamped to the current size, so a log shorter than count gives an empty
        // list instead of an iterator past the end; with count 5 and 3 lines, begin + 3 is end.
        const auto lines = log_lines();
        return {lines.begin() + std::ptrdiff_t(std::min(count, lines.size())), lines.end()};
    }
    static std::string u8(const QString& s) { return s.toStdString(); }
};

// Every field holds a different text, so each field an import overwrites, or leaves alone, shows
// up in the comparison.
const FormTexts KEPT{u"kept title"_s, u"kept ascii"_s, u"kept genre"_s, u"kept artist"_s};

// One drop on one target: the form, the status line and the log lines it leaves.
struct Outcome {
    FormTexts form;
    QString status;                 // the status before the drop when nothing was imported
    std::vector<std::string> logs;  // a line ending in "*" matches by its prefix
};

// The sizes must match before any line is compared, and the ASSERT stops there on a mismatch. A
// wanted line ending in '*' matches on its prefix through rfind(prefix, 0) == 0, so "[WARN] BMS
// parse failed: cannot open *" accepts any path after it.
void expect_logs(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    ASSERT_EQ(got.size(), want.size()) << testing::PrintToString(got);
    for (size_t i = 0; i < want.size(); ++i) {
        if (!want[i].empty() && want[i].back() == '*')
            EXPECT_EQ(got[i].rfind(want[i].substr(0, want[i].size() - 1), 0), 0u) << got[i];
        else
            EXPECT_EQ(got[i], want[i]);
    }
}

// Drops each list of paths on both targets in turn and compares the form, the status line and the
// new log lines against that target's own outcome.
TEST_F(BmsImportTest, EachTargetTakesItsFileAndReportsIt) {
    start();
    const QString full_bms =
        write_text(u"full.bms"_s, "#TITLE Full\r\n#GENRE FG\r\n#ARTIST FA\r\n");
    const QString empty_bms = write_text(u"empty.bms"_s, "*PLAYER 1\r\n#BPM 120\r\n");
    const QString gone = in_work_dir("gone.bms");
    const QString title_only = fixture("title_only.bms");
    // The status is this prefix followed by the name of the file the drop box chose.
    const std::string box_status = "BMS情報を読み込みました：";
    const std::string label_status = "BMSからタイトル/ジャンル/アーティストを取り込みました";
    const QString before = QStringLiteral("before");
    const FormTexts drop_title{u"Drop Title"_s, u"Drop Title"_s, u"Drop Genre"_s, u"Drop Artist"_s};

    struct Case {
        const char* what;
        QStringList paths;
        Outcome box;
        Outcome label;
    };
    // Between them the cases show the rules. The drop box takes the first .bms, .bme or .bml,
    // upper case included, and tries it even if it is gone (it logs the failure and still reports
    // the name). The hint label ignores .BME and .bml, skips a missing .bms, and logs a WARN for
    // each header field it does not find.
    const Case cases[] = {
        {"upper-case .BME: the box only",
         {fixture("readme.txt"), fixture("full_header.BME")},
         {drop_title,
          QStringLiteral("BMS情報を読み込みました：") + u"full_header.BME"_s,
          {"[STATUS] " + box_status + "full_header.BME"}},
         {KEPT, before, {}}},
        {"three files, only the second .bml",
         {fixture("readme.txt"), fixture("long_chart.bml"), in_work_dir("clip.wav")},
         {{u"Long Title"_s, u"Long Title"_s, u"Long Genre"_s, u"Long Artist"_s},
          QStringLiteral("BMS情報を読み込みました：") + u"long_chart.bml"_s,
          {"[STATUS] " + box_status + "long_chart.bml"}},
         {KEPT, before, {}}},
        {"a .bms that is gone: the box tries it, the label skips it",
         {gone},
         {KEPT,
          QStringLiteral("BMS情報を読み込みました：") + u"gone.bms"_s,
          {"[WARN] BMS parse failed: cannot open *", "[STATUS] " + box_status + "gone.bms"}},
         {KEPT, before, {}}},
        {"title only: the other fields keep their text",
         {title_only},
         {{u"Title Only"_s, u"Title Only"_s, u"kept genre"_s, u"kept artist"_s},
          QStringLiteral("BMS情報を読み込みました：") + u"title_only.bms"_s,
          {"[STATUS] " + box_status + "title_only.bms"}},
         {{u"Title Only"_s, u"Title Only"_s, u"kept genre"_s, u"kept artist"_s},
          QStringLiteral("BMSからタイトル/ジャンル/アーティストを取り込みました"),
          {"[WARN] BMS GENRE not found: " + u8(title_only),
           "[WARN] BMS ARTIST not found: " + u8(title_only), "[STATUS] " + label_status}}},
        {"the label goes past a missing .bms to a real one",
         {gone, full_bms},
         {KEPT,
          QStringLiteral("BMS情報を読み込みました：") + u"gone.bms"_s,
          {"[WARN] BMS parse failed: cannot open *", "[STATUS] " + box_status + "gone.bms"}},
         {{u"Full"_s, u"Full"_s, u"FG"_s, u"FA"_s},
          QStringLiteral("BMSからタイトル/ジャンル/アーティストを取り込みました"),
          {"[STATUS] " + label_status}}},
        {"a header with none of the three: all three WARN lines",
         {empty_bms},
         {KEPT,
          QStringLiteral("BMS情報を読み込みました：") + u"empty.bms"_s,
          {"[STATUS] " + box_status + "empty.bms"}},
         {KEPT,
          QStringLiteral("BMSからタイトル/ジャンル/アーティストを取り込みました"),
          {"[WARN] BMS TITLE not found: " + u8(empty_bms),
           "[WARN] BMS GENRE not found: " + u8(empty_bms),
           "[WARN] BMS ARTIST not found: " + u8(empty_bms), "[STATUS] " + label_status}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::pair<QWidget*, const Outcome*> targets[] = {
            {child<FileDropLabel>("frame_bms_drop"), &c.box},
            {child<FileDropLabel>("dnd_label"), &c.label}};
        // Each target starts from the same form and status, so the box's result cannot leak into
        // the label's case.
        for (const auto& [target, want] : targets) {
            SCOPED_TRACE(target == child<FileDropLabel>("dnd_label") ? "hint label" : "drop box");
            set_form(KEPT);
            // A status no drop would ever set, so an outcome that leaves the status alone can be
            // recognised.
            access().status(before);
            // Counts the log lines before the drop, so that only the lines this drop wrote are
            // compared.
            const size_t logged = log_lines().size();
            EXPECT_TRUE(drop_paths(target, c.paths));
            EXPECT_EQ(form(), want->form);
            EXPECT_EQ(status_text(), want->status);
            // Checks the visible label as well as the stored status text, since both must change
            // together.
            EXPECT_EQ(child<ElidedLabel>("status_label")->text(), want->status);
            expect_logs(log_since(logged), want->logs);
        }
    }
}

// Two refusals: a drag that carries only text is not accepted at enter, and a drop whose URL is
// not a local file imports nothing. The status keeps its start-up text.
TEST_F(BmsImportTest, OnlyLocalFilesAreTakenByEitherTarget) {
    start();
    set_form(KEPT);
    for (QWidget* target : {static_cast<QWidget*>(child<FileDropLabel>("frame_bms_drop")),
                            static_cast<QWidget*>(child<FileDropLabel>("dnd_label"))}) {
        QMimeData mime;
        mime.setText(fixture("title_only.bms"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_FALSE(enter.isAccepted());
        QMimeData remote;
        remote.setUrls({QUrl(QStringLiteral("https://example.org/chart.bms"))});
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    }
    EXPECT_EQ(form(), KEPT);
    EXPECT_EQ(status_text(), QStringLiteral("準備完了"));
}

TEST_F(BmsImportTest, PickingAsksWithItsTitleAndFiltersAndCancelChangesNothing) {
    start();
    set_form(KEPT);
    // Taken before the first click, so the cancelled pick is shown to log nothing.
    const size_t logged = log_lines().size();
    // No answer is queued, so this dialog returns no file, as if cancelled.
    QTest::mouseClick(child<FileDropLabel>("frame_bms_drop"), Qt::LeftButton);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, DialogCall::Open);
    EXPECT_EQ(dialogs.calls[0].title, QStringLiteral("BMS / BME / BML を選択"));
    EXPECT_EQ(dialogs.calls[0].filters,
              QStringLiteral("BMS/BME/BML (*.bms *.bme *.bml);;すべて (*.*)"));
    EXPECT_EQ(form(), KEPT);
    EXPECT_EQ(status_text(), QStringLiteral("準備完了"));
    EXPECT_TRUE(log_since(logged).empty());

    // The queued path is what the next open dialog returns.
    dialogs.open_answers.push_back(fixture("full_header.BME"));
    QTest::mouseClick(child<FileDropLabel>("frame_bms_drop"), Qt::LeftButton);
    EXPECT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(form(),
              (FormTexts{u"Drop Title"_s, u"Drop Title"_s, u"Drop Genre"_s, u"Drop Artist"_s}));
    EXPECT_EQ(status_text(), QStringLiteral("BMS情報を読み込みました：full_header.BME"));
}

// A chart saved on Windows (code page 932, NEC's and IBM's characters in its header) fills the
// form as Windows wrote it, picked or dropped on either target.
TEST_F(BmsImportTest, WindowsChartsFillTheirVendorCharacters) {
    // The same chart must give the same form through the pick and through a drop on either target.
    start();
    const QString chart = QFileInfo(test_data(u"charts/windows_vendor.bms"_s)).absoluteFilePath();
    const FormTexts want{u"夏祭り〜Ⅱ①"_s, u"夏祭り〜Ⅱ①"_s, u"和風"_s, u"㈱髙橋"_s};

    set_form(KEPT);
    dialogs.open_answers.push_back(chart);
    QTest::mouseClick(child<FileDropLabel>("frame_bms_drop"), Qt::LeftButton);
    EXPECT_EQ(form(), want);
    for (const char* target : {"frame_bms_drop", "dnd_label"}) {
        SCOPED_TRACE(target);
        set_form(KEPT);
        EXPECT_TRUE(drop_paths(child<FileDropLabel>(target), {chart}));
        EXPECT_EQ(form(), want);
    }
}

// The header fills the song whose row is selected: it gets the dirty mark, keeps its row, and
// Save one then updates it. Also when the header holds the values the song already has.
TEST_F(BmsImportTest, ImportIntoTheSelectedSongMarksItAndSaveOneUpdatesIt) {
    // Row 1 is song 1002, Beta. The .bms and .bme files written next hold the values Beta already
    // has.
    const QString path = write_db(u"songs.json"_s, {song(1000, "Alpha"), song(1002, "Beta")});
    const QString same = write_text(u"same.bms"_s, "#TITLE Beta\n#GENRE genre\n#ARTIST art\n");
    const QString same_bme = write_text(u"same.bme"_s, "#TITLE Beta\n#GENRE genre\n#ARTIST art\n");
    struct Case {
        const char* what;
        bool label;
        QString file;
        FormTexts want;
    } cases[] = {
        {"drop box",
         false,
         fixture("full_header.BME"),
         {u"Drop Title"_s, u"Drop Title"_s, u"Drop Genre"_s, u"Drop Artist"_s}},
        {"hint label, a Shift_JIS header",
         true,
         write_text(u"sjis.bms"_s,
                    "#TITLE \x8b\xc8\n#GENRE \x83\x57\x83\x83\x83\x93\x83\x8b\n"
                    "#ARTIST \x90\x6c\n"),
         {u"曲"_s, u"曲"_s, u"ジャンル"_s, u"人"_s}},
        {"drop box, values unchanged",
         false,
         same_bme,
         {u"Beta"_s, u"Beta"_s, u"genre"_s, u"art"_s}},
        {"hint label, values unchanged", true, same, {u"Beta"_s, u"Beta"_s, u"genre"_s, u"art"_s}},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the dirty marks left by the previous case, so the single mark checked below can
        // only come from this drop.
        access().document().clear_dirty();
        // The last case's Save one is thrown away by opening the file again.
        if (access().has_unsaved_changes()) dialogs.save_choices.push_back(SaveChoice::Discard);
        // Reopening gives every case the document as it was written, whatever the previous Save
        // one stored.
        open(path);
        click_row(1);
        ASSERT_TRUE(access()._dirty_flags().empty());
        testing::internal::CaptureStdout();
        EXPECT_TRUE(drop_paths(c.label
                                   ? static_cast<QWidget*>(child<FileDropLabel>("dnd_label"))
                                   : static_cast<QWidget*>(child<FileDropLabel>("frame_bms_drop")),
                               {c.file}));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no selection event
        EXPECT_EQ(form(), c.want);
        EXPECT_EQ(selected_row(), 1);
        // Only the selected song is marked, by its song_id, even in the cases where the header
        // changes no value.
        EXPECT_EQ(access()._dirty_flags(), std::set<std::int64_t>{1002});
        EXPECT_EQ(rows()[1], QStringLiteral("1002  Beta ●"));  // the stored title until Save one

        click("btn_save_one");
        EXPECT_TRUE(dialogs.errors().empty());
        EXPECT_EQ(status_text(), QStringLiteral("1曲を更新しました"));
        ASSERT_EQ(access().entries().size(), 2u);
        // Save one updates row 1 in place: still two entries, with song_id 1002 kept.
        const Object& saved = access().entries()[1].as_object();
        EXPECT_EQ(*saved.find("song_id"), Value(1002));
        EXPECT_EQ(*saved.find("title"), Value(c.want.title.toStdString()));
        EXPECT_EQ(*saved.find("title_ascii"), Value(c.want.title_ascii.toStdString()));
        EXPECT_EQ(*saved.find("genre"), Value(c.want.genre.toStdString()));
        EXPECT_EQ(*saved.find("artist"), Value(c.want.artist.toStdString()));
        // The unselected song must come out exactly as it was written.
        EXPECT_EQ(access().entries()[0], song(1000, "Alpha"));
    }
}

// After New no row is selected and the form belongs to a song that is not added yet; its song_id
// 1003 is one past the highest stored id, 1002.
TEST_F(BmsImportTest, AfterNewTheImportFillsTheNewSong) {
    const QString path = write_db(u"songs.json"_s, {song(1000, "Alpha"), song(1002, "Beta")});
    start();
    open(path);
    click_row(0);
    click("btn_new");
    dialogs.open_answers.push_back(fixture("long_chart.bml"));
    QTest::mouseClick(child<FileDropLabel>("frame_bms_drop"), Qt::LeftButton);
    EXPECT_EQ(selected_row(), -1);
    EXPECT_EQ(field_text("song_id"), QStringLiteral("1003"));
    // Save one refuses an empty bga_filename, which no BMS header fills, so it is set by hand
    // first.
    access().set_field("bga_filename", QStringLiteral("long"));
    click("btn_save_one");
    EXPECT_TRUE(dialogs.errors().empty());
    EXPECT_EQ(status_text(), QStringLiteral("1曲を追加しました"));
    // The new song is appended after the two stored ones, at index 2.
    ASSERT_EQ(access().entries().size(), 3u);
    EXPECT_EQ(access().entries()[0], song(1000, "Alpha"));
    const Object& added = access().entries()[2].as_object();
    EXPECT_EQ(*added.find("song_id"), Value(1003));
    EXPECT_EQ(*added.find("title"), Value("Long Title"));
    EXPECT_EQ(*added.find("title_ascii"), Value("Long Title"));
    EXPECT_EQ(*added.find("genre"), Value("Long Genre"));
    EXPECT_EQ(*added.find("artist"), Value("Long Artist"));
}

// Before the deferred start-up step only the drop box takes drops; the step enables the label.
TEST_F(BmsImportTest, TheHintLabelTakesDropsOnlyFromTheDeferredStep) {
    // No event is processed until wait_until below, so the deferred step cannot have run.
    app = std::make_unique<App>(dialogs);
    // Before the deferred step the label shows its first text and refuses drops.
    EXPECT_EQ(child<FileDropLabel>("dnd_label")->text(),
              QStringLiteral("ここに .bms をドラッグ＆ドロップ可（tkdndがある場合）"));
    EXPECT_FALSE(child<FileDropLabel>("dnd_label")->acceptDrops());
    EXPECT_TRUE(child<FileDropLabel>("frame_bms_drop")->acceptDrops());
    const QStringList chart = {write_text(u"early.bms"_s, "#TITLE Early\n")};
    // drop_paths returns false when the target does not take the drop, and the form stays empty.
    EXPECT_FALSE(drop_paths(child<FileDropLabel>("dnd_label"), chart));
    EXPECT_EQ(field_text("title"), QString());
    EXPECT_TRUE(drop_paths(child<FileDropLabel>("frame_bms_drop"), chart));
    EXPECT_EQ(field_text("title"), QStringLiteral("Early"));

    // Waiting for the start-up line lets the event loop run the deferred step.
    ASSERT_TRUE(wait_until([] { return log_has("[INFO] App started"); }));
    EXPECT_EQ(child<FileDropLabel>("dnd_label")->text(),
              QStringLiteral("ここに .bms をドラッグ＆ドロップ（有効）"));
    EXPECT_TRUE(child<FileDropLabel>("dnd_label")->acceptDrops());
    const auto lines = log_lines();
    // The enabling line is logged once only, and before "App started", so the label is ready by
    // the time start-up is reported.
    const auto enabled = std::find(lines.begin(), lines.end(), "[INFO] tkdnd: enabled");
    ASSERT_NE(enabled, lines.end());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[INFO] tkdnd: enabled"), 1);
    EXPECT_LT(enabled, std::find(lines.begin(), lines.end(), "[INFO] App started"));
    // Empties the title that the earlier box drop filled, so "Early" can only come from the
    // label's drop.
    access().set_field("title", QString());
    EXPECT_TRUE(drop_paths(child<FileDropLabel>("dnd_label"), chart));
    EXPECT_EQ(field_text("title"), QStringLiteral("Early"));
}

}  // namespace
}  // namespace mde::test
