// The offscreen platform's screen for tests and benchmarks: a desktop's size instead of the
// platform's 800 x 800, or the small screen a test asks for.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <memory>

namespace mde::test {

// The screen as MDE_TEST_SCREEN gives it, "WIDTHxHEIGHT" in device pixels, optionally "@DPI"
// (120 is a desktop's 125 %); unset, a 1920 x 1080 screen at 96 dpi.
struct TestScreen {
    int width = 1920;
    int height = 1080;
    int dpi = 96;
};

inline constexpr char OFFSCREEN_WITH_SCREEN[] = "offscreen:configfile=offscreen-screen.json";

inline TestScreen test_screen() {
    TestScreen screen;
    static const QRegularExpression form(QStringLiteral("^(\\d+)x(\\d+)(?:@(\\d+))?$"));
    const QRegularExpressionMatch m = form.match(qEnvironmentVariable("MDE_TEST_SCREEN"));
    if (m.hasMatch()) {
        screen.width = m.captured(1).toInt();
        screen.height = m.captured(2).toInt();
        if (m.hasCaptured(3)) screen.dpi = m.captured(3).toInt();
    }
    return screen;
}

// Before the QApplication is made: where the platform is "offscreen", it reads its screen from
// a configuration file. The file is named relative to the working directory, a folder of its
// own that stays so until the QApplication is made (the platform's arguments are split at
// colons, which a Windows path holds); the folder lives as long as the returned object.
inline std::unique_ptr<QTemporaryDir> configure_offscreen_screen() {
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen") return nullptr;
    auto dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid() || !QDir::setCurrent(dir->path())) return nullptr;
    const TestScreen s = test_screen();
    QFile config(QStringLiteral("offscreen-screen.json"));
    if (config.open(QIODevice::WriteOnly)) {
        config.write(QStringLiteral("{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, "
                                    "\"width\": %1, \"height\": %2, \"logicalDpi\": %3, "
                                    "\"logicalBaseDpi\": 96, \"dpr\": 1.0}]}")
                         .arg(s.width)
                         .arg(s.height)
                         .arg(s.dpi)
                         .toUtf8());
        config.close();
        qputenv("QT_QPA_PLATFORM", OFFSCREEN_WITH_SCREEN);
    }
    return dir;
}

// Once the QApplication is made: the programs a test starts see the plain platform name again
// (they work in other folders, where the relative file name would name nothing).
inline void offscreen_screen_configured() {
    if (qgetenv("QT_QPA_PLATFORM") == OFFSCREEN_WITH_SCREEN)
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace mde::test
