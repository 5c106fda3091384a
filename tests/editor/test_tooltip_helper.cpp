// Tests of the tooltips: where and when the window opens, what it looks like, and replacement.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>

#include "editor/tooltip_helper.h"
#include "support/pointer.h"

namespace mde {
namespace {

using test::enter;
using test::leave;

// Tooltip windows on screen that show the given text.
int open_tips(const QString& text) {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* label = qobject_cast<QLabel*>(w);
        if (label && label->isVisible() && w->windowType() == Qt::ToolTip && label->text() == text)
            ++n;
    }
    return n;
}

class Tooltips : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(window.get());
        row->setContentsMargins(30, 40, 30, 40);
        button = new QPushButton(QStringLiteral("new"), window.get());
        button->setMinimumSize(80, 40);
        edit = new QLineEdit(window.get());
        row->addWidget(button);
        row->addWidget(edit);
        window->move(120, 90);
        QCursor::setPos(0, 0);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    std::unique_ptr<QWidget> window;
    QPushButton* button = nullptr;
    QLineEdit* edit = nullptr;
};

TEST_F(Tooltips, OpensOnceBesideTheTopLeftAndGoesOnLeave) {
    const QString text = BUTTON_TOOLTIPS[0].second;
    auto* tip = new TooltipHelper(button, text);
    EXPECT_EQ(tip->tip_window(), nullptr);
    EXPECT_EQ(open_tips(text), 0);

    enter(button);
    QLabel* shown = tip->tip_window();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(shown->isWindow());
    EXPECT_EQ(shown->text(), text);
    EXPECT_EQ(shown->pos(), button->mapToGlobal(QPoint(0, 0)) + QPoint(25, 20));
    EXPECT_EQ(open_tips(text), 1);

    enter(button);
    EXPECT_EQ(tip->tip_window(), shown);
    EXPECT_EQ(open_tips(text), 1);

    QPointer<QLabel> gone = shown;
    leave(button);
    EXPECT_EQ(tip->tip_window(), nullptr);
    EXPECT_EQ(open_tips(text), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());

    // Leaving again with nothing open is harmless, and the next enter opens a fresh window.
    leave(button);
    enter(button);
    EXPECT_EQ(open_tips(text), 1);
}

TEST_F(Tooltips, StaysWhileThePointerIsStillOverTheWidget) {
    TooltipHelper tip(button, QStringLiteral("stay"));
    const QPoint inside = button->mapToGlobal(QPoint(30, 22));
    QCursor::setPos(inside);
    ASSERT_EQ(QCursor::pos(), inside);
    enter(button);
    ASSERT_NE(tip.tip_window(), nullptr);
    // The tip opened under the pointer: the window system reports Leaves of the widget and then
    // of the tip, but the pointer has not left the widget.
    leave(button);
    ASSERT_NE(tip.tip_window(), nullptr);
    leave(tip.tip_window());
    ASSERT_NE(tip.tip_window(), nullptr);
    EXPECT_EQ(open_tips(QStringLiteral("stay")), 1);
    // Off the widget while over the tip: a move over the tip, or its Leave, closes it.
    const QPoint outside = button->mapToGlobal(QPoint(button->width() + 5, 22));
    QCursor::setPos(outside);
    leave(tip.tip_window());
    EXPECT_EQ(tip.tip_window(), nullptr);
    QCursor::setPos(inside);
    enter(button);
    ASSERT_NE(tip.tip_window(), nullptr);
    QTest::mouseMove(tip.tip_window(), QPoint(3, 3));
    EXPECT_NE(tip.tip_window(), nullptr);
    QCursor::setPos(outside);
    QTest::mouseMove(tip.tip_window(), tip.tip_window()->mapFromGlobal(outside));
    EXPECT_EQ(tip.tip_window(), nullptr);
    EXPECT_EQ(open_tips(QStringLiteral("stay")), 0);
    // Hiding the widget closes the tip wherever the pointer is.
    QCursor::setPos(inside);
    enter(button);
    ASSERT_EQ(open_tips(QStringLiteral("stay")), 1);
    button->hide();
    EXPECT_EQ(open_tips(QStringLiteral("stay")), 0);
}

TEST_F(Tooltips, NeverTakesThePointerOrTheFocus) {
    TooltipHelper tip(button, QStringLiteral("through"));
    enter(button);
    QLabel* label = tip.tip_window();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(label->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    ASSERT_NE(label->windowHandle(), nullptr);
    EXPECT_TRUE(label->windowHandle()->flags() & Qt::WindowTransparentForInput);
}

// Each way a tip must go while the pointer is still over its widget, or without a Leave.
TEST_F(Tooltips, ClosesOnPressHideDisableDeactivationModalDialogAndAMoveElsewhere) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    TooltipHelper tip(button, QStringLiteral("go"));
    const QPoint inside = button->mapToGlobal(QPoint(10, 10));
    const QPoint outside = edit->mapToGlobal(QPoint(5, 5));
    QWidget other;
    QDialog dialog(window.get());
    dialog.setModal(true);
    const struct {
        const char* what;
        std::function<void()> act;
        std::function<void()> undo;
    } cases[] = {
        {"pressed", [&] { QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10)); },
         [&] { QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10)); }},
        {"disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }},
        {"window disabled", [&] { window->setEnabled(false); }, [&] { window->setEnabled(true); }},
        {"modal dialog", [&] { dialog.show(); }, [&] { dialog.hide(); }},
        {"window deactivated",
         [&] {
             other.show();
             other.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
         },
         [&] { other.hide(); }},
        {"pointer moved elsewhere without a Leave",
         [&] {
             QCursor::setPos(outside);
             QTest::mouseMove(edit, edit->mapFromGlobal(outside));
         },
         [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QCursor::setPos(inside);
        enter(button);
        ASSERT_NE(tip.tip_window(), nullptr);
        c.act();
        EXPECT_EQ(tip.tip_window(), nullptr);
        EXPECT_EQ(open_tips(QStringLiteral("go")), 0);
        c.undo();
        leave(button);
    }
    // A move that stays over the widget keeps it.
    QCursor::setPos(inside);
    enter(button);
    QTest::mouseMove(button, QPoint(12, 12));
    EXPECT_NE(tip.tip_window(), nullptr);
}

TEST_F(Tooltips, TheTextIsTheWidgetsAccessibleDescription) {
    new TooltipHelper(button, QStringLiteral("first"));  // replaced below, so on the heap
    TooltipHelper second(edit, QStringLiteral("曲名（日本語）"));
    EXPECT_EQ(button->accessibleDescription(), QStringLiteral("first"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("曲名（日本語）"));
    auto* replaced = new TooltipHelper(button, QStringLiteral("replaced"));
    EXPECT_EQ(button->accessibleDescription(), replaced->text());
}

TEST_F(Tooltips, WindowIsABorderlessLabelInTheGivenStyle) {
    TooltipHelper tip(button, QStringLiteral("line one\nthe second, longer line"));
    enter(button);
    QLabel* label = tip.tip_window();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->windowType(), Qt::ToolTip);
    EXPECT_TRUE(label->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(label->alignment() & Qt::AlignLeft);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);

    EXPECT_EQ(label->font().pointSize(), 9);
    const QString family = QFontDatabase::hasFamily(QStringLiteral("Yu Gothic UI"))
                               ? QStringLiteral("Yu Gothic UI")
                               : QApplication::font().family();
    EXPECT_EQ(label->font().family(), family);

    // 1-pixel border, then 5 pixels of padding left and right and 2 above and below.
    EXPECT_EQ(label->contentsRect(), label->rect().adjusted(6, 3, -6, -3));
    EXPECT_GE(label->contentsRect().width(),
              label->fontMetrics().horizontalAdvance(QStringLiteral("the second, longer line")));

    const QImage img = label->grab().toImage();
    EXPECT_EQ(img.pixel(0, img.height() / 2), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(img.width() - 1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(3, img.height() / 2), qRgb(0xff, 0xff, 0xe0));
}

TEST_F(Tooltips, EntryFieldAddsTheTextCursorOffset) {
    edit->setText(QStringLiteral("a song title that is long"));
    TooltipHelper tip(edit, QStringLiteral("曲名（日本語）"));
    const QPoint corner = edit->mapToGlobal(QPoint(0, 0)) + QPoint(25, 20);
    QPoint seen[2];
    for (int i = 0; i < 2; ++i) {
        edit->setCursorPosition(i == 0 ? 0 : 6);
        const QPoint cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().topLeft();
        enter(edit);
        ASSERT_NE(tip.tip_window(), nullptr);
        seen[i] = tip.tip_window()->pos();
        EXPECT_EQ(seen[i], corner + cursor);
        leave(edit);
    }
    EXPECT_GT(seen[1].x(), seen[0].x());
    EXPECT_NE(seen[0], corner);
}

TEST(TooltipPlace, KeptWithinTheAvailableArea) {
    const QRect area(0, 30, 800, 570);  // a panel across the top
    const QSize size(200, 24);
    const struct {
        QPoint asked;
        QPoint placed;
    } cases[] = {
        {{100, 100}, {100, 100}},                            // room enough: unchanged
        {{600, 100}, {600, 100}},                            // ends exactly at the right edge
        {{601, 100}, {600, 100}},                            // one pixel past the right edge
        {{790, 100}, {600, 100}}, {{100, 576}, {100, 576}},  // ends exactly at the bottom
        {{100, 590}, {100, 576}}, {{790, 590}, {600, 576}},  // past both
        {{100, 10}, {100, 30}},                              // above the area, under the panel
        {{-50, 100}, {0, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kept_on_screen(c.asked, size, area), c.placed)
            << c.asked.x() << "," << c.asked.y();
    // Wider than the area: it starts at the area's left.
    EXPECT_EQ(kept_on_screen({300, 100}, QSize(900, 24), area), QPoint(0, 100));
}

// At the screen's right and bottom edges the tip opens to the left of or above its widget,
// whole on the screen, and never covers the widget.
TEST_F(Tooltips, StaysOnTheScreenBesideAWidgetAtItsEdges) {
    const QRect area = window->screen()->availableGeometry();
    const QString text = BUTTON_TOOLTIPS[3].second;  // the log button's, in the bottom right
    TooltipHelper tip(button, text);
    const struct {
        const char* where;
        QPoint window_pos;
        bool left, above;  // where the tip must open
    } cases[] = {
        {"right", {area.right() - 60, area.top() + 100}, true, false},
        {"bottom", {area.left() + 100, area.bottom() - 50}, false, true},
        {"corner", {area.right() - 60, area.bottom() - 50}, true, true},
        {"room", {area.left() + 100, area.top() + 100}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        window->move(c.window_pos);
        QCoreApplication::processEvents();
        enter(button);
        ASSERT_NE(tip.tip_window(), nullptr);
        const QRect shown = tip.tip_window()->frameGeometry();
        const QRect widget(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(area.contains(shown))
            << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        if (c.left || c.above) {
            EXPECT_FALSE(shown.intersects(widget))
                << shown.x() << "," << shown.y() << " over " << widget.x() << "," << widget.y();
        }
        const QPoint asked = tip.tip_position();
        if (c.left) {
            EXPECT_EQ(shown.right(), widget.left() - 1);
        } else {
            EXPECT_EQ(shown.x(), asked.x());
        }
        if (c.above) {
            EXPECT_EQ(shown.bottom(), widget.top() - 1);
        } else {
            EXPECT_EQ(shown.y(), asked.y());
        }
        leave(button);
    }
}

TEST(TooltipPlace, BesideTheWidgetWhereTheScreenEnds) {
    const QRect area(0, 0, 800, 600);
    const QSize size(200, 24);
    const struct {
        QRect widget;
        QPoint asked;
        QPoint placed;
    } cases[] = {
        {{100, 100, 80, 30}, {125, 120}, {125, 120}},  // room enough: unchanged
        {{700, 100, 80, 30}, {725, 120}, {500, 120}},  // right edge: to the widget's left
        {{100, 560, 80, 30}, {125, 580}, {125, 536}},  // bottom edge: above the widget
        {{700, 560, 80, 30}, {725, 580}, {500, 536}},  // the corner: both
        {{50, 100, 740, 30}, {700, 120}, {600, 120}},  // no room to the left: moved inside
    };
    for (const auto& c : cases)
        EXPECT_EQ(placed_beside(c.asked, size, c.widget, area), c.placed)
            << c.asked.x() << "," << c.asked.y();
}

TEST_F(Tooltips, SecondHelperReplacesTheFirst) {
    QPointer<TooltipHelper> first = new TooltipHelper(button, QStringLiteral("first"));
    enter(button);
    EXPECT_EQ(open_tips(QStringLiteral("first")), 1);
    auto* second = new TooltipHelper(button, QStringLiteral("second"));
    // The first's open window goes with it; from now on only the second reacts.
    EXPECT_EQ(open_tips(QStringLiteral("first")), 0);
    EXPECT_FALSE(first->attached());
    leave(button);
    enter(button);
    EXPECT_EQ(open_tips(QStringLiteral("first")), 0);
    EXPECT_EQ(open_tips(QStringLiteral("second")), 1);
    EXPECT_EQ(first->tip_window(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(button->findChildren<TooltipHelper*>(Qt::FindDirectChildrenOnly),
              QList<TooltipHelper*>{second});
    // Other widgets keep their own tooltips.
    TooltipHelper other(edit, QStringLiteral("other"));
    EXPECT_TRUE(second->attached());
}

TEST_F(Tooltips, DiesWithItsWidgetEvenWhileShown) {
    QPointer<TooltipHelper> tip = new TooltipHelper(button, QStringLiteral("bye"));
    enter(button);
    QPointer<QLabel> shown = tip->tip_window();
    ASSERT_FALSE(shown.isNull());
    delete button;
    button = nullptr;
    EXPECT_TRUE(tip.isNull());
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(open_tips(QStringLiteral("bye")), 0);
}

TEST(TooltipTexts, LevelTextUsesTheFullWidthTilde) {
    const QString text = level_tooltip(QStringLiteral("lv_x"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("lv_x ")));
    EXPECT_TRUE(text.contains(QChar(0xFF5E)));
    EXPECT_FALSE(text.contains(QChar(0x301C)));
    EXPECT_EQ(text, QString::fromUtf8("lv_x の難易度（0～12）"));
}

}  // namespace
}  // namespace mde
