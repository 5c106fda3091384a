// The window on a screen smaller than its sizes: a 1366 x 768 screen at 125 %, as many laptops
// have, fits it whole, with the buttons and the status bar at its bottom in view.
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "support/app_fixture.h"

namespace mde::test {
namespace {

// Read by the tests' entry point when it makes the offscreen screen, before any test runs.
const bool small_screen = [] {
    qputenv("MDE_TEST_SCREEN", "1366x768@120");
    return true;
}();

using SmallScreenTest = AppTest;

TEST_F(SmallScreenTest, TheWindowAndItsMinimumFitTheAvailableArea) {
    ASSERT_TRUE(small_screen);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // 1366 x 768 device pixels are about 1093 x 614 at 125 %: less than 1200 x 720 and 1000 x 640.
    ASSERT_LT(area.width(), 1200);
    ASSERT_LT(area.height(), 640);
    start();
    EXPECT_TRUE(area.contains(app->frameGeometry()))
        << app->frameGeometry().width() << "x" << app->frameGeometry().height();
    EXPECT_LE(app->minimumWidth(), area.width());
    EXPECT_LE(app->minimumHeight(), area.height());
    for (const char* name : {"btn_save_json", "status_label", "open_log_btn"}) {
        SCOPED_TRACE(name);
        auto* w = child<QWidget>(name);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(area.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())));
    }
    // The window takes the room there is.
    EXPECT_GE(app->frameGeometry().width(), area.width() - 1);
    EXPECT_GE(app->frameGeometry().height(), area.height() - 1);
}

}  // namespace
}  // namespace mde::test
