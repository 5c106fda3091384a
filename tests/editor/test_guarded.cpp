// Failures that escape an event handler: written to standard error, and the window goes on.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "editor/elided_label.h"
#include "editor/guarded.h"
#include "support/app_fixture.h"

namespace mde::test {
namespace {

TEST(Guarded, WritesWhatEscapesAndReturns) {
    testing::internal::CaptureStderr();
    guarded([] { throw std::runtime_error("boom"); });
    guarded([] { throw 42; });
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Exception in event handler: boom\nException in event handler: unknown error\n");
}

using GuardedApp = AppTest;

// New catches nothing: a stored song number that is not an integer escapes its click.
TEST_F(GuardedApp, AFailingCommandLeavesTheWindowRunning) {
    start();
    access().document().append(Value(Object{{"song_id", Value("x")}}));
    testing::internal::CaptureStderr();
    QTest::mouseClick(child<QPushButton>("btn_new"), Qt::LeftButton);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Exception in event handler: "), std::string::npos) << err;
    EXPECT_EQ(child<ElidedLabel>("status_label")->text(), QStringLiteral("準備完了"));
    access().document().replace_all({});
    QTest::mouseClick(child<QPushButton>("btn_new"), Qt::LeftButton);
    EXPECT_EQ(field_text("song_id"), QStringLiteral("1000"));
}

}  // namespace
}  // namespace mde::test
