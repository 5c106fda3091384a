// The editor's entry point: the command line, Qt's translations, the window, and the last line of
// defence.
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "app_version.h"
#include "editor/app.h"
#include "editor/dialogs.h"
#include "editor/process_exit.h"
#include "editor/ui_font.h"
#include "editor/window_texts.h"
#include "log/log.h"

namespace {

// The last line of the log and of standard error before the program gives up; the reason follows.
constexpr std::string_view FATAL_PREFIX = "[FATAL] ";

int fatal(const std::string& reason) {
    mde::log(std::string(FATAL_PREFIX) + reason);
    std::fprintf(stderr, "%s%s\n", FATAL_PREFIX.data(), reason.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // No options (Qt has taken its own): at most one table, opened instead of the last one and
    // remembered by its full path, as Open remembers it.
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.size() > 1) {
        std::fprintf(stderr, "%s\n", mde::EDITOR_USAGE.toLocal8Bit().constData());
        return 2;
    }
    const QString file =
        arguments.isEmpty() ? QString() : QFileInfo(arguments.front()).absoluteFilePath();
    QApplication::setApplicationName(QStringLiteral("music-data-editor"));
    QApplication::setApplicationVersion(QString::fromLatin1(mde::APP_VERSION));
    // Wayland compositors find the taskbar icon through the desktop entry of this id.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(mde::APP_ID));
    QIcon icon;
    for (const int size : mde::ICON_SIZES)
        icon.addFile(QStringLiteral(":/icons/music-data-editor-%1.png").arg(size),
                     QSize(size, size));
    QApplication::setWindowIcon(icon);
    mde::apply_ui_font();
    // Qt's own texts (standard buttons, file dialogs) in the desktop's language; without a
    // translation they stay English.
    QTranslator qt_texts;
    if (qt_texts.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qt_texts);
    try {
        mde::QtDialogs dialogs;
        mde::App window(dialogs, file);
        window.show();
        window.activateWindow();
        const int status = QApplication::exec();
        // Freeing a large table and Qt's shutdown would keep the process alive after the
        // window has gone.
        mde::end_process_at_once(status);
        return status;
    } catch (const std::exception& e) {
        return fatal(e.what());
    } catch (...) {
        return fatal("unknown error");
    }
}
