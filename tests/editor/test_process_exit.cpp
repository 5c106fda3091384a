// The editor's end after its event loop: the process ends at once with the loop's status, and
// what it logged or printed before is complete.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>

#include "editor/process_exit.h"
#include "log/log.h"
#include "support/app_fixture.h"

namespace mde::test {
namespace {

// The folder the child works in, set by the parent test.
constexpr char CHILD_DIR[] = "MDE_EXIT_TEST_DIR";

// Run only as the child of the test below (disabled otherwise).
TEST(ProcessExitChild, DISABLED_EndsAtOnce) {
    ASSERT_TRUE(QDir::setCurrent(qEnvironmentVariable(CHILD_DIR)));
    log("[INFO] the last line");
    // Left in the stream's buffer: a pipe is fully buffered.
    std::fputs("unflushed output", stdout);
    end_process_at_once(3);
    ADD_FAILURE() << "the process went on";
}

TEST(ProcessExit, EndsWithTheStatusAndLosesNothing) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(CHILD_DIR), QDir::currentPath());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=ProcessExitChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 3);
    const QByteArray out = child.readAllStandardOutput();
    EXPECT_TRUE(out.endsWith("unflushed output")) << out.toStdString();
    EXPECT_FALSE(out.contains("FAILED")) << out.toStdString();
    EXPECT_TRUE(log_has("[INFO] the last line"));
}

}  // namespace
}  // namespace mde::test
