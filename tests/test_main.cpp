// Test entry point: each test process runs in its own temporary working directory.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#ifdef MDE_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
#ifdef MDE_TEST_WIDGETS
    // Test discovery runs the binary outside CTest's environment: default to offscreen there too.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication app(argc, argv);
    QTemporaryDir work_dir;
    if (!work_dir.isValid() || !QDir::setCurrent(work_dir.path())) {
        fprintf(stderr, "cannot enter a temporary working directory\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
