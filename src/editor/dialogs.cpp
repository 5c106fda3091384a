// Qt's implementation of the dialogs: native file dialogs where the platform has them.
#include "editor/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "editor/window_texts.h"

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

namespace {

// A question with three answers: the first (labelled `first`, the default), 破棄 and キャンセル
// (also the Escape key and closing the box), in the window's own words whatever language Qt's
// standard buttons are translated to. Returns Save, Discard or Cancel for the three.
QMessageBox::StandardButton ask_first_discard_cancel(QWidget* parent, const QString& title,
                                                     const QString& text, const QString& first) {
    QMessageBox box(QMessageBox::Question, title, text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Save)->setText(first);
    box.button(QMessageBox::Discard)->setText(BTN_CHOICE_DISCARD);
    box.button(QMessageBox::Cancel)->setText(BTN_CHOICE_CANCEL);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    return answer == QMessageBox::Save || answer == QMessageBox::Discard
               ? QMessageBox::StandardButton(answer)
               : QMessageBox::Cancel;
}

}  // namespace

SaveChoice QtDialogs::ask_save_discard_cancel(QWidget* parent, const QString& title,
                                              const QString& text) {
    switch (ask_first_discard_cancel(parent, title, text, BTN_CHOICE_SAVE)) {
        case QMessageBox::Save:
            return SaveChoice::Save;
        case QMessageBox::Discard:
            return SaveChoice::Discard;
        default:
            return SaveChoice::Cancel;
    }
}

DraftChoice QtDialogs::ask_add_discard_cancel(QWidget* parent, const QString& title,
                                              const QString& text) {
    switch (ask_first_discard_cancel(parent, title, text, BTN_CHOICE_ADD)) {
        case QMessageBox::Save:
            return DraftChoice::Add;
        case QMessageBox::Discard:
            return DraftChoice::Discard;
        default:
            return DraftChoice::Cancel;
    }
}

}  // namespace mde
