// The window's frame: title, sizes, menu, texts, accessible names and the start-up step.
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include "editor/bms_drop.h"
#include "editor/elided_label.h"
#include "editor/form_field.h"
#include "editor/ui_font.h"
#include "editor/window_texts.h"
#include "support/app_fixture.h"
#include "support/files.h"
#include "support/wine.h"

namespace mde::test {

using namespace Qt::StringLiterals;
namespace {

using ShellTest = AppTest;

QString accessible_name(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

TEST_F(ShellTest, WindowMenuAndTexts) {
    start();
    EXPECT_EQ(app->windowTitle(), QStringLiteral("Quavrel music_data.json エディタ"));
    EXPECT_EQ(app->size(), QSize(1200, 720));
    EXPECT_EQ(app->minimumSize(), QSize(1000, 640));

    // The file menu, the edit menu (its items are the history test's), then the help menu (its
    // items are the desktop test's).
    const QList<QAction*> menus = app->menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("ファイル"));
    QMenu* file = menus[0]->menu();
    EXPECT_FALSE(file->isTearOffEnabled());
    const QList<QAction*> items = file->actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0]->text(), QStringLiteral("開く..."));
    EXPECT_EQ(items[0]->shortcut().toString(), QStringLiteral("Ctrl+O"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("保存"));
    EXPECT_EQ(items[1]->shortcut().toString(), QStringLiteral("Ctrl+S"));
    EXPECT_EQ(items[2]->text(), QStringLiteral("バックアップから復元..."));
    EXPECT_TRUE(items[3]->isSeparator());
    EXPECT_EQ(items[4]->text(), QStringLiteral("終了"));
    EXPECT_EQ(items[4]->shortcut().toString(), QStringLiteral("Ctrl+Q"));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("編集"));
    EXPECT_FALSE(menus[1]->menu()->isTearOffEnabled());
    EXPECT_EQ(menus[2]->text(), QStringLiteral("ヘルプ"));
    EXPECT_FALSE(menus[2]->menu()->isTearOffEnabled());

    const std::pair<QPushButton*, const char*> buttons[] = {
        {child<QPushButton>("btn_open_json"), "JSONを開く..."},
        {child<QPushButton>("btn_new"), "新規楽曲追加"},
        {child<QPushButton>("btn_save_one"), "変更を一時保存"},
        {child<QPushButton>("btn_delete"), "曲データの削除"},
        {child<QPushButton>("btn_sort_id"), "song_idで並び替え"},
        {child<QPushButton>("btn_save_json"), "JSONを保存"},
        {child<QPushButton>("open_log_btn"), "ログを開く"},
    };
    for (const auto& [button, text] : buttons) {
        EXPECT_EQ(button->text(), QString::fromUtf8(text));
        EXPECT_EQ(accessible_name(button), QString::fromUtf8(text));
        // Save one alone leaves the focus in the field a click comes from.
        if (button == child<QPushButton>("btn_save_one"))
            EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
        else
            EXPECT_NE(button->focusPolicy() & Qt::ClickFocus, 0) << text;
    }
    EXPECT_EQ(accessible_name(listbox()), QStringLiteral("曲一覧"));
    EXPECT_EQ(accessible_name(search_var()), QStringLiteral("検索"));
    // A combo box's accessible name on Linux is its value; the label relation names it there.
    EXPECT_EQ(child<QComboBox>("sort_combo")->accessibleName(), QStringLiteral("並び替え"));

    EXPECT_EQ(child<FileDropLabel>("frame_bms_drop")->text(),
              QStringLiteral(
                  "🎵 ここに .bms / .bme / .bml をドラッグ＆ドロップ\n（またはクリックで選択）"));
    // After the deferred start-up step the hint label takes drops.
    EXPECT_EQ(child<FileDropLabel>("dnd_label")->text(),
              QStringLiteral("ここに .bms をドラッグ＆ドロップ（有効）"));
    EXPECT_EQ(child<QLabel>("next_id_label")->text(), QStringLiteral("次の空き song_id: -"));
    EXPECT_EQ(child<ElidedLabel>("status_label")->text(), QStringLiteral("準備完了"));
    EXPECT_EQ(status_text(), QStringLiteral("準備完了"));
    EXPECT_FALSE(log_has("[STATUS] 準備完了"));

    ASSERT_EQ(child<QComboBox>("sort_combo")->count(), 6);
    const char* keys[] = {"song_id_asc", "song_id_desc", "title_asc",
                          "title_desc",  "artist_asc",   "artist_desc"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(child<QComboBox>("sort_combo")->itemText(i), QString::fromUtf8(keys[i]));
    EXPECT_EQ(child<QComboBox>("sort_combo")->currentText(), QStringLiteral("song_id_asc"));
    EXPECT_FALSE(child<QComboBox>("sort_combo")->isEditable());
}

TEST_F(ShellTest, PanesShareExtraWidthOneToTwo) {
    start();
    const QList<int> sizes = child<QSplitter>("paned")->sizes();
    ASSERT_EQ(sizes.size(), 2);
    const int extra_left = sizes[0] - listbox()->sizeHint().width();
    const int extra_right = sizes[1] - child<QWidget>("form_frame")->sizeHint().width();
    ASSERT_GT(extra_left, 0);
    EXPECT_NEAR(double(extra_right) / extra_left, 2.0, 0.05);
}

// At the minimum size the list keeps about 22 characters, the drop box stays whole, and the
// wide fields have given way; at the first size they have their full width.
TEST_F(ShellTest, AtTheMinimumSizeTheListAndTheDropBoxKeepTheirRoom) {
    if (mde::test::running_under_wine())
        GTEST_SKIP() << "under Wine the offscreen platform measures text with the fonts the prefix "
                        "is given (IPA Gothic, DejaVu), wider than Windows' own UI fonts, so the "
                        "minimum size measured here is not the one Windows gives";
    // Measured in the font the program sets for itself (main.cpp): in the offscreen default,
    // DejaVu Sans, kanji such as the edit menu's come from a fallback font that makes the menu
    // bar a pixel taller than the program's own font does.
    apply_ui_font();
    start();
    const auto settle = [this](QSize size) {
        app->resize(size);
        EXPECT_TRUE(wait_until([&] { return app->size() == size; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    };
    const auto whole = [this](QWidget* w) {
        const QRect in_window(w->mapTo(app.get(), QPoint(0, 0)), w->size());
        return app->rect().contains(in_window) && w->visibleRegion() == QRegion(w->rect());
    };
    const int digit = listbox()->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    settle(QSize(1200, 720));
    EXPECT_EQ(field("title")->width(), line_edit_width(field("title"), 48));
    EXPECT_TRUE(whole(child<FileDropLabel>("frame_bms_drop")));
    EXPECT_EQ(child<QPushButton>("btn_sort_id")->y(),
              child<QPushButton>("btn_save_json")->y());  // one row
    settle(QSize(1000, 640));
    EXPECT_GE(listbox()->viewport()->width(), 22 * digit);
    EXPECT_TRUE(whole(child<FileDropLabel>("frame_bms_drop")));
    const QRect box = child<FileDropLabel>("frame_bms_drop")->geometry();
    for (QWidget* w : {child<QPushButton>("btn_new"), child<QPushButton>("btn_save_one"),
                       child<QPushButton>("btn_delete"), child<QPushButton>("btn_sort_id"),
                       child<QPushButton>("btn_save_json")}) {
        EXPECT_TRUE(whole(w)) << w->accessibleName().toStdString();
        EXPECT_FALSE(w->geometry().intersects(box)) << w->accessibleName().toStdString();
    }
    EXPECT_TRUE(whole(child<QLabel>("next_id_label")));
    EXPECT_NE(child<QPushButton>("btn_sort_id")->y(),
              child<QPushButton>("btn_save_json")->y());  // stacked beside the drop box
    settle(QSize(1200, 720));
    EXPECT_EQ(child<QPushButton>("btn_sort_id")->y(), child<QPushButton>("btn_save_json")->y());
}

// A wide field asks for its full width and gives way down to its minimum; none cuts text.
TEST(FormFieldTest, WideFieldsGiveWayAndNothingIsCut) {
    FormField wide;
    wide.set_width_chars(48, 16);
    EXPECT_EQ(wide.sizeHint().width(), line_edit_width(&wide, 48));
    EXPECT_EQ(wide.minimumSizeHint().width(), line_edit_width(&wide, 16));
    EXPECT_EQ(wide.maximumWidth(), line_edit_width(&wide, 48));
    FormField narrow;
    narrow.set_width_chars(8, 8);
    EXPECT_EQ(narrow.minimumWidth(), narrow.maximumWidth());
    EXPECT_EQ(narrow.width(), line_edit_width(&narrow, 8));
    const QString long_text(40000, u'x');
    narrow.setText(long_text);
    EXPECT_EQ(narrow.text(), long_text);
}

TEST_F(ShellTest, QuitClosesTheWindow) {
    start();
    child<QAction>("act_quit")->trigger();
    EXPECT_FALSE(app->isVisible());
}

// The settings file at start: what is reopened, and when the user is told.
TEST_F(ShellTest, ReopensTheLastDatabase) {
    const QString good = write_db(u"good.json"_s, {song(1000, "A"), song(1005, "B")});
    const QString bad = write_text(u"bad.json"_s, "{\"data_ver\": 1}");
    QDir().mkdir(QStringLiteral("folder"));
    struct Case {
        const char* name;
        QString config;  // empty: no config.json
        size_t entries;
        bool dialog;
    } cases[] = {
        {"no settings file", u""_s, 0, false},
        {"no last_json member", u"{\"other\": 1}"_s, 0, false},
        {"file gone",
         u"{\"last_json\": \""_s + QDir::current().absoluteFilePath(u"gone.json"_s) + u"\"}"_s, 0,
         false},
        {"not a database", u"{\"last_json\": \""_s + bad + u"\"}"_s, 0, true},
        {"a directory counts as existing", u"{\"last_json\": \"folder\"}"_s, 0, true},
        {"valid database", u"{\"last_json\": \""_s + good + u"\"}"_s, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QStringLiteral("config.json"));
        QFile::remove(QStringLiteral("app.log"));
        if (!c.config.isEmpty()) write_text(u"config.json"_s, c.config.toStdString());
        dialogs.calls.clear();
        start();
        EXPECT_EQ(access().entries().size(), c.entries);
        const auto errors = dialogs.errors();
        ASSERT_EQ(errors.size(), c.dialog ? 1u : 0u);
        if (c.dialog) {
            EXPECT_EQ(errors[0].title, QStringLiteral("エラー"));
            EXPECT_TRUE(
                errors[0].text.startsWith(QStringLiteral("JSONの読み込みに失敗しました。\n")))
                << errors[0].text.toStdString();
            EXPECT_GT(errors[0].text.size(),
                      QStringLiteral("JSONの読み込みに失敗しました。\n").size());
            EXPECT_TRUE(access().json_path().isEmpty());
        }
        for (const auto& line : log_lines())
            EXPECT_EQ(line.find("[ERROR]"), std::string::npos) << line;
        EXPECT_EQ(log_lines().back(), "[INFO] App started");
        if (c.entries) {
            EXPECT_EQ(access().json_path(), good);
            EXPECT_EQ(status_text(), QStringLiteral("読み込み完了"));
            EXPECT_EQ(child<QLabel>("next_id_label")->text(),
                      QStringLiteral("次の空き song_id: 1006"));
            EXPECT_TRUE(wait_until([this] { return selected_row() == 0; }));
        }
        app.reset();
    }
}

// A default font without Japanese glyphs is replaced by one with them (the installed IPA
// gothic here), size kept; a font that has them is kept as it is.
TEST(UiFontTest, AFontWithJapaneseGlyphsIsChosenWhenTheDefaultHasNone) {
    ASSERT_FALSE(QFontDatabase::families(QFontDatabase::Japanese).isEmpty())
        << "scripts/install-deps installs a Japanese font";
    QFont latin(QStringLiteral("DejaVu Sans"), 11);
    ASSERT_FALSE(
        QFontDatabase::writingSystems(QFontInfo(latin).family()).contains(QFontDatabase::Japanese));
    const QFont chosen = ui_font_with_japanese(latin);
    EXPECT_TRUE(
        QFontDatabase::writingSystems(QFontInfo(chosen).family()).contains(QFontDatabase::Japanese))
        << QFontInfo(chosen).family().toStdString();
    EXPECT_EQ(chosen.pointSize(), 11);
    // Half-width katakana, the song number and a kanji all come from that one family.
    const QFontMetrics fm(chosen);
    for (char16_t c : {u'ｱ', u'1', u'曲'}) EXPECT_TRUE(fm.inFontUcs4(c)) << int(c);
    EXPECT_EQ(ui_font_with_japanese(chosen), chosen);
}

// Under a Japanese locale Debian's "sans-serif" is the monospaced IPAGothic, which covers
// Japanese: the window takes a proportional face instead (IPAPGothic from the same package).
TEST(UiFontTest, AMonospacedJapaneseDefaultGivesWayToAProportionalFace) {
    const QFont mono(QStringLiteral("IPAGothic"), 10);
    if (QFontInfo(mono).family() != QStringLiteral("IPAGothic"))
        GTEST_SKIP() << "IPAGothic is not installed";
    ASSERT_TRUE(is_monospaced(mono));
    const QFont chosen = ui_font_with_japanese(mono);
    const QString family = QFontInfo(chosen).family();
    EXPECT_FALSE(is_monospaced(chosen)) << family.toStdString();
    EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese))
        << family.toStdString();
    EXPECT_EQ(chosen.pointSize(), 10);
    EXPECT_EQ(ui_font_with_japanese(chosen), chosen);
    EXPECT_FALSE(is_monospaced(QFont(QStringLiteral("DejaVu Sans"), 10)));
    EXPECT_TRUE(is_monospaced(QFont(QStringLiteral("DejaVu Sans Mono"), 10)));
}

}  // namespace
}  // namespace mde::test
