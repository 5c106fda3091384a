// Qt's implementation of the dialogs: native file dialogs where the platform has them.
#include "editor/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace mde {

QString filter_string(const std::vector<FileFilter>& filters) {
    QStringList parts;
    for (const auto& f : filters) parts << f.name + QStringLiteral(" (") + f.pattern + u')';
    return parts.join(QStringLiteral(";;"));
}

QString QtDialogs::open_file(QWidget* parent, const QString& title,
                             const std::vector<FileFilter>& filters, const QString& start) {
    return QFileDialog::getOpenFileName(parent, title, start, filter_string(filters));
}

QString QtDialogs::save_file(QWidget* parent, const QString& title, const QString& default_suffix,
                             const std::vector<FileFilter>& filters, const QString& start) {
    // The static helper has no default suffix; an instance still uses the native dialog. A
    // start that names a file proposes that name in its folder.
    QFileDialog dialog(parent, title, start, filter_string(filters));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(default_suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

void QtDialogs::error(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::critical(parent, title, text);
}

bool QtDialogs::ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace mde
