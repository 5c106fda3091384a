// The window's aids: which widgets get tooltips and from when, where they open, and the log button.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <map>

#include "editor/bms_drop.h"
#include "editor/elided_label.h"
#include "editor/form_field.h"
#include "editor/tooltip_helper.h"
#include "support/app_fixture.h"
#include "support/pointer.h"

namespace mde::test {

using namespace Qt::StringLiterals;
namespace {

// Tooltip windows on screen, by text.
std::vector<QString> open_tips() {
    std::vector<QString> texts;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* label = qobject_cast<QLabel*>(w);
        if (label && label->isVisible() && w->windowType() == Qt::ToolTip)
            texts.push_back(label->text());
    }
    return texts;
}

// The attached tooltip text of every widget that has one.
std::map<QWidget*, QString> attached_tooltips(App& app) {
    std::map<QWidget*, QString> out;
    for (TooltipHelper* h : app.findChildren<TooltipHelper*>())
        if (h->attached()) out[qobject_cast<QWidget*>(h->parent())] = h->text();
    return out;
}

// Where the text cursor's box stands inside an entry field.
QPoint cursor_box(QWidget* field) {
    return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().topLeft();
}

class AidsTest : public AppTest {};

TEST_F(AidsTest, TheTableOfTooltipsIsAttachedByTheDeferredStepOnly) {
    // No event is processed before the first check, so the deferred step cannot have run.
    app = std::make_unique<App>(dialogs);
    EXPECT_TRUE(attached_tooltips(*app).empty());
    enter(child<QPushButton>("btn_new"));
    EXPECT_TRUE(open_tips().empty());
    leave(child<QPushButton>("btn_new"));
    app->show();
    ASSERT_TRUE(wait_until([] { return log_has("[INFO] App started"); }));

    const std::map<QWidget*, QString> want = {
        {field("song_id"), u"曲ID（重複禁止）"_s},
        {field("title"), u"曲名（日本語）"_s},
        {field("title_ascii"), u"半角タイトル"_s},
        {field("genre"), u"ジャンル名"_s},
        {field("artist"), u"アーティスト名"_s},
        {field("font_idx"), u"フォントインデックス（標準0）"_s},
        {field("game_version"), u"収録バージョン番号"_s},
        {field("volume"), u"音量（標準100）"_s},
        {field("bga_filename"), u"BGAファイル名（拡張子なし）"_s},
        {field("bga_delay"), u"BGA遅延（負数で早く再生）"_s},
        {field("SPB_level"), u"SPB_level の難易度（0～12）"_s},
        {field("SPN_level"), u"SPN_level の難易度（0～12）"_s},
        {field("SPH_level"), u"SPH_level の難易度（0～12）"_s},
        {field("SPA_level"), u"SPA_level の難易度（0～12）"_s},
        {field("SPL_level"), u"SPL_level の難易度（0～12）"_s},
        {field("DPB_level"), u"DPB_level の難易度（0～12）"_s},
        {field("DPN_level"), u"DPN_level の難易度（0～12）"_s},
        {field("DPH_level"), u"DPH_level の難易度（0～12）"_s},
        {field("DPA_level"), u"DPA_level の難易度（0～12）"_s},
        {field("DPL_level"), u"DPL_level の難易度（0～12）"_s},
        {child<QPushButton>("btn_new"), u"新しい曲データを作成します（song_idは自動採番）"_s},
        {child<QPushButton>("btn_save_one"), u"現在編集中の曲データを保存します"_s},
        {child<QPushButton>("btn_delete"), u"選択中の曲データを削除します（確認ダイアログあり）"_s},
        {child<QPushButton>("open_log_btn"), u"ログファイル(app.log)を開きます"_s},
        {child<FileDropLabel>("frame_bms_drop"),
         u"ここに .bms / .bme / .bml をドラッグ＆ドロップして情報を読み込み"_s},
        {child<QPushButton>("btn_sort_id"), u"曲ID順でJSONを並び替えます"_s},
    };
    // Exactly these: the list, the sort selector, the search field, the two JSON buttons and
    // the hint label have none.
    EXPECT_EQ(attached_tooltips(*app), want);
    QWidget* const without[] = {listbox(),
                                child<QComboBox>("sort_combo"),
                                search_var(),
                                child<QPushButton>("btn_open_json"),
                                child<QPushButton>("btn_save_json"),
                                child<FileDropLabel>("dnd_label")};
    for (QWidget* none : without) {
        enter(none);
        EXPECT_TRUE(open_tips().empty()) << none->metaObject()->className();
        leave(none);
    }
}

// Each opens at once at the widget's top-left + (25, 20), plus the text cursor's box inside an
// entry field, only once however often the pointer enters, and goes when it leaves.
TEST_F(AidsTest, ATooltipOpensOnceInItsPlaceAndGoesOnLeave) {
    start();
    QCursor::setPos(0, 0);  // off every widget, so a Leave is a real leave
    access().set_field("title", QStringLiteral("タイトル"));
    field("title")->setCursorPosition(2);
    struct Case {
        QWidget* widget;
        const char* text;
        QPoint cursor_box;  // inside an entry field
    } cases[] = {
        {child<QPushButton>("btn_new"), "新しい曲データを作成します（song_idは自動採番）", {}},
        {child<FileDropLabel>("frame_bms_drop"),
         "ここに .bms / .bme / .bml をドラッグ＆ドロップして情報を読み込み",
         {}},
        {field("title"), "曲名（日本語）", cursor_box(field("title"))},
        {field("DPL_level"), "DPL_level の難易度（0～12）", cursor_box(field("DPL_level"))},
    };
    ASSERT_GT(cases[2].cursor_box.x(), 0) << "the cursor stands after two characters";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        enter(c.widget);
        enter(c.widget);
        ASSERT_EQ(open_tips(), std::vector<QString>{QString::fromUtf8(c.text)});
        QWidget* tip = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowType() == Qt::ToolTip) tip = w;
        // Beside its widget where the window would reach past the screen (the tests' offscreen
        // one, support/offscreen_screen.h).
        const QPoint asked = c.widget->mapToGlobal(QPoint(0, 0)) + QPoint(25, 20) + c.cursor_box;
        EXPECT_EQ(tip->pos(),
                  placed_beside(asked, tip->size(),
                                QRect(c.widget->mapToGlobal(QPoint(0, 0)), c.widget->size()),
                                tip->screen()->availableGeometry()));
        leave(c.widget);
        EXPECT_TRUE(open_tips().empty());
    }
}

// Assistive technology reads each tooltip as its widget's description.
TEST_F(AidsTest, EveryTooltipIsItsWidgetsAccessibleDescription) {
    start();
    const std::map<QWidget*, QString> tips = attached_tooltips(*app);
    ASSERT_EQ(tips.size(), 26u);
    for (const auto& [widget, text] : tips) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Description), text);
    }
}

// A click in the middle of the drop box, where its tip lies, still picks a file; the tip goes.
TEST_F(AidsTest, TheDropBoxTakesAClickUnderItsTooltip) {
    start();
    // With room on its right the tip opens over the box (at the screen's edge it opens beside).
    const int box_left = child<FileDropLabel>("frame_bms_drop")->mapToGlobal(QPoint(0, 0)).x();
    app->move(app->pos() - QPoint(box_left - 50, 0));
    QCoreApplication::processEvents();
    QCursor::setPos(child<FileDropLabel>("frame_bms_drop")
                        ->mapToGlobal(child<FileDropLabel>("frame_bms_drop")->rect().center()));
    enter(child<FileDropLabel>("frame_bms_drop"));
    ASSERT_EQ(open_tips().size(), 1u);
    QWidget* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::ToolTip) tip = w;
    ASSERT_NE(tip, nullptr);
    const QPoint middle = child<FileDropLabel>("frame_bms_drop")->rect().center();
    // The tip covers the box's middle, yet no input goes to it.
    EXPECT_TRUE(
        tip->geometry().contains(child<FileDropLabel>("frame_bms_drop")->mapToGlobal(middle)));
    EXPECT_TRUE(tip->windowFlags() & Qt::WindowTransparentForInput);
    QTest::mouseClick(child<FileDropLabel>("frame_bms_drop"), Qt::LeftButton, {}, middle);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].title, QStringLiteral("BMS / BME / BML を選択"));
    EXPECT_TRUE(open_tips().empty());
}

// A modal dialog over the window takes the tip away although the widget sees no Leave, and
// once it is gone the next move elsewhere in the window closes any tip left.
TEST_F(AidsTest, AModalDialogClosesTheTooltip) {
    start();
    QCursor::setPos(child<QPushButton>("btn_delete")->mapToGlobal(QPoint(5, 5)));
    enter(child<QPushButton>("btn_delete"));
    ASSERT_EQ(open_tips().size(), 1u);
    QMessageBox question(QMessageBox::Question, QStringLiteral("確認"), QStringLiteral("?"),
                         QMessageBox::Yes | QMessageBox::No, app.get());
    question.open();
    EXPECT_TRUE(open_tips().empty());
    question.reject();

    enter(child<QPushButton>("btn_new"));
    ASSERT_EQ(open_tips().size(), 1u);
    const QPoint elsewhere = child<ElidedLabel>("status_label")->mapToGlobal(QPoint(3, 3));
    QCursor::setPos(elsewhere);
    QTest::mouseMove(child<ElidedLabel>("status_label"), QPoint(3, 3));
    EXPECT_TRUE(open_tips().empty());
}

// The log button: the desktop is asked first; only when it fails does the command run. Nothing
// is shown or logged either way.
TEST_F(AidsTest, TheLogButtonFallsBackToTheCommandWhenTheDesktopFails) {
    start();
    struct Case {
        const char* what;
        bool desktop_opens;
        bool desktop_throws;
        bool command_runs;
    } cases[] = {
        {"the desktop opens the log", true, false, false},
        {"the desktop cannot", false, false, true},
        {"the desktop fails outright", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QUrl> asked;
        std::vector<std::pair<QString, QStringList>> ran;
        access().set_log_openers(
            [&](const QUrl& url) {
                asked.push_back(url);
                if (c.desktop_throws) throw std::runtime_error("no desktop");
                return c.desktop_opens;
            },
            [&](const QString& program, const QStringList& args) {
                ran.push_back({program, args});
            });
        const std::vector<std::string> log_before = log_lines();
        QTest::mouseClick(child<QPushButton>("open_log_btn"), Qt::LeftButton);
        EXPECT_EQ(asked, std::vector<QUrl>{
                             QUrl::fromLocalFile(QDir::current().absoluteFilePath(u"app.log"_s))});
        if (c.command_runs) {
            ASSERT_EQ(ran.size(), 1u);
#ifdef Q_OS_MACOS
            EXPECT_EQ(ran[0].first, QStringLiteral("open"));
#else
            EXPECT_EQ(ran[0].first, QStringLiteral("xdg-open"));
#endif
            EXPECT_EQ(ran[0].second, QStringList{QStringLiteral("app.log")});
        } else {
            EXPECT_TRUE(ran.empty());
        }
        EXPECT_EQ(log_lines(), log_before);
        EXPECT_TRUE(dialogs.calls.empty());
    }
}

}  // namespace
}  // namespace mde::test
