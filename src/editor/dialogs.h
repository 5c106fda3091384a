// The window's one way to ask the user: file choice, error message, yes/no question, and
// save, discard or cancel.
#pragma once

#include <QString>
#include <vector>

#include "database/backup_list.h"

class QWidget;

namespace mde {

struct FileFilter {
    QString name;     // "JSON"
    QString pattern;  // "*.json"; several patterns separated by spaces
};

// The answers of the question whether to save before unsaved work would be lost.
enum class SaveChoice { Save, Discard, Cancel };
// The answers of the question whether to add a new song typed after New before leaving it.
enum class DraftChoice { Add, Discard, Cancel };

// "JSON (*.json);;すべて (*.*)", the filter string of Qt's file dialogs.
QString filter_string(const std::vector<FileFilter>& filters);

// Tests pass a scripted implementation; the program uses QtDialogs.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The chosen path, or an empty string when the user cancelled. start: the folder the
    // dialog opens in, or a file in it that the dialog proposes.
    virtual QString open_file(QWidget* parent, const QString& title,
                              const std::vector<FileFilter>& filters, const QString& start) = 0;
    // default_suffix without the dot ("json") is added to a name typed without one.
    virtual QString save_file(QWidget* parent, const QString& title, const QString& default_suffix,
                              const std::vector<FileFilter>& filters, const QString& start) = 0;
    // A message box with one button.
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
    // Yes and No; true for Yes.
    virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;
    // Save, Discard and Cancel ("保存", "破棄", "キャンセル"); closing the box cancels.
    virtual SaveChoice ask_save_discard_cancel(QWidget* parent, const QString& title,
                                               const QString& text) = 0;
    // The restore dialog: the backups listed (newest first); the path of the one chosen, or an
    // empty string when the user cancelled.
    virtual QString choose_backup(QWidget* parent, const std::vector<BackupSummary>& backups) = 0;
    // Add, Discard and Cancel ("追加", "破棄", "キャンセル"); closing the box cancels.
    virtual DraftChoice ask_add_discard_cancel(QWidget* parent, const QString& title,
                                               const QString& text) = 0;
};

// The platform's native file dialogs and Qt's message boxes.
class QtDialogs : public Dialogs {
public:
    QString open_file(QWidget* parent, const QString& title, const std::vector<FileFilter>& filters,
                      const QString& start) override;
    QString save_file(QWidget* parent, const QString& title, const QString& default_suffix,
                      const std::vector<FileFilter>& filters, const QString& start) override;
    void error(QWidget* parent, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;
    SaveChoice ask_save_discard_cancel(QWidget* parent, const QString& title,
                                       const QString& text) override;
    QString choose_backup(QWidget* parent, const std::vector<BackupSummary>& backups) override;
    DraftChoice ask_add_discard_cancel(QWidget* parent, const QString& title,
                                       const QString& text) override;
};

}  // namespace mde
