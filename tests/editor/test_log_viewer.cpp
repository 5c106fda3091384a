// Tests of the log viewer: desktop open first, the command as fallback, failures swallowed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#include "editor/log_viewer.h"
#include "support/files.h"

namespace mde {
namespace {

// Records every call the fakes receive, so each test can check which path open_log took and with
// what arguments.
struct Calls {
    QList<QUrl> opened;
    QList<QPair<QString, QStringList>> ran;
};

// The returned fake records the URL and reports result; passing false is what drives open_log to
// its command fallback. It captures calls by reference, so the Calls object must outlive the
// open_log call.
DesktopOpen desktop(Calls& calls, bool result) {
    return [&calls, result](const QUrl& url) {
        calls.opened.append(url);
        return result;
    };
}
// The returned fake only records the program and its arguments; nothing is started.
RunProgram runner(Calls& calls) {
    return [&calls](const QString& program, const QStringList& args) {
        calls.ran.append({program, args});
    };
}

// The fallback command expected for the build platform: "open" on macOS and "xdg-open" everywhere
// else.
QString expected_program() {
#ifdef Q_OS_MACOS
    return QStringLiteral("open");
#else
    return QStringLiteral("xdg-open");
#endif
}

TEST(OpenLog, DesktopOpenOfTheAbsoluteLogPathIsEnough) {
    Calls calls;
    open_log(desktop(calls, true), runner(calls));
    ASSERT_EQ(calls.opened.size(), 1);
    // The desktop is handed a local file URL built from the absolute path of app.log in the
    // current directory. Because it reports success, the runner must never be called.
    EXPECT_TRUE(calls.opened[0].isLocalFile());
    EXPECT_EQ(calls.opened[0].toLocalFile(),
              QDir::current().absoluteFilePath(QStringLiteral("app.log")));
    EXPECT_TRUE(calls.ran.isEmpty());
}

TEST(OpenLog, FallsBackToTheCommandWhenTheDesktopFails) {
    Calls calls;
    open_log(desktop(calls, false), runner(calls));
    EXPECT_EQ(calls.opened.size(), 1);
    // When the desktop reports failure, it is still tried once, and then the command runs once.
    ASSERT_EQ(calls.ran.size(), 1);
    EXPECT_EQ(calls.ran[0].first, expected_program());
    EXPECT_EQ(log_fallback_program(), expected_program());
    // The command gets the bare relative name "app.log" as its only argument, not the absolute
    // path that the desktop got.
    EXPECT_EQ(calls.ran[0].second, QStringList{QStringLiteral("app.log")});
}

TEST(OpenLog, EveryFailureIsSwallowedSilently) {
    // Precondition: no app.log exists yet, so the check at the end shows that open_log does not
    // create one.
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("app.log")));
    Calls calls;
    const DesktopOpen throwing_desktop = [&calls](const QUrl& url) -> bool {
        calls.opened.append(url);
        throw std::runtime_error("no desktop services");
    };
    const RunProgram throwing_run = [&calls](const QString& program, const QStringList& args) {
        calls.ran.append({program, args});
        throw std::runtime_error("cannot start");
    };
    EXPECT_NO_THROW(open_log(throwing_desktop, throwing_run));
    // A throwing desktop open counts as a failed one: the command still runs.
    EXPECT_EQ(calls.opened.size(), 1);
    EXPECT_EQ(calls.ran.size(), 1);
    // These are empty function objects, which throw std::bad_function_call if called; open_log
    // must still return without an exception.
    EXPECT_NO_THROW(open_log(DesktopOpen(), RunProgram()));
    // Nothing logged, nothing shown.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("app.log")));
    // An empty list of top-level windows means no error dialog was shown.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

#ifndef Q_OS_WIN
TEST(RunProgram, PassesArgumentsVerbatimAndWaitsForTheEnd) {
    // The child sleeps before it writes: the file exists on return only if the call waited.
    const QString tricky = QStringLiteral("app.log\" ; touch injected ; echo \"$HOME `id` *");
    // The string goes to sh -c as $1, and printf writes it unchanged. The string holds quotes, a
    // semicolon, $HOME, backticks and *. If any shell re-read the arguments, "touch injected"
    // would run or the text would be expanded.
    run_program_and_wait(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("sleep 0.3; printf '%s' \"$1\" > seen.txt"),
         QStringLiteral("sh"), tricky});
    EXPECT_EQ(test::read_bytes(QStringLiteral("seen.txt")), tricky.toStdString());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("injected")));
}
#endif

// A program that cannot be found and a child that exits with status 3 must both return quietly.
TEST(RunProgram, MissingProgramOrFailingExitIsIgnored) {
    EXPECT_NO_THROW(run_program_and_wait(QStringLiteral("mde-no-such-program-here"),
                                         {QStringLiteral("app.log")}));
#ifndef Q_OS_WIN
    EXPECT_NO_THROW(run_program_and_wait(QStringLiteral("sh"),
                                         {QStringLiteral("-c"), QStringLiteral("exit 3")}));
#endif
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("app.log")));
}

}  // namespace
}  // namespace mde
