// Opens the log file in the desktop's associated application, with a command as fallback.
#include "editor/log_viewer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

#include "log/log.h"

namespace mde {

QString log_fallback_program() {
#ifdef Q_OS_MACOS
    return QStringLiteral("open");
#else
    return QStringLiteral("xdg-open");
#endif
}

void run_program_and_wait(const QString& program, const QStringList& arguments) {
    auto* process = new QProcess;
    // Like a command run from a shell: the child shares our output and reads nothing.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(program, arguments);
    if (process->waitForFinished(LOG_OPEN_WAIT_MS) || process->state() == QProcess::NotRunning) {
        delete process;
        return;
    }
    // Deleting a running QProcess kills its child; let it end by itself and clean up then.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

void open_log(const DesktopOpen& desktop_open, const RunProgram& run_program) {
    const QString name = LOG_FILE;
    try {
        if (desktop_open && desktop_open(QUrl::fromLocalFile(QFileInfo(name).absoluteFilePath())))
            return;
    } catch (...) {
        // A failing desktop facility is the same as a missing one: fall back to the command.
    }
    try {
        if (run_program) run_program(log_fallback_program(), {name});
    } catch (...) {
        // Nothing is shown and nothing is logged when the fallback fails as well.
    }
}

bool open_with_desktop(const QUrl& url) { return QDesktopServices::openUrl(url); }

void open_log() { open_log(open_with_desktop, run_program_and_wait); }

}  // namespace mde
