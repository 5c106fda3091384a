// Test entry point: every test starts in a fresh temporary working directory of its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#ifdef MDE_TEST_WIDGETS
#include <QApplication>

#include "support/offscreen_screen.h"
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

// app.log, config.json and every file a test writes by a relative name land in the test's own
// folder, so no test sees what an earlier one left behind and none has to clean up.
class FreshWorkingDirectory : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        dir_ = std::make_unique<QTemporaryDir>();
        if (!dir_->isValid() || !QDir::setCurrent(dir_->path())) {
            std::fprintf(stderr, "cannot enter a temporary working directory\n");
            std::abort();
        }
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        // Leave the folder before it is removed (Windows cannot remove the current directory).
        QDir::setCurrent(QDir::tempPath());
        dir_.reset();
    }

    std::unique_ptr<QTemporaryDir> dir_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
#ifdef MDE_TEST_WIDGETS
    // Test discovery runs the binary outside CTest's environment: default to offscreen there too.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window gets a desktop's screen, where its sizes fit (or the one MDE_TEST_SCREEN names).
    const auto screen_config = mde::test::configure_offscreen_screen();
#endif
    TestApplication app(argc, argv);
#ifdef MDE_TEST_WIDGETS
    mde::test::offscreen_screen_configured();
#endif
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshWorkingDirectory);
    return RUN_ALL_TESTS();
}
