// Shared fixtures of the window tests: scripted dialogs, small databases, the log, waiting.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "editor/app.h"
#include "editor/dialogs.h"
#include "json/json_value.h"
#include "support/app_access.h"
#include "support/songs.h"

class QAction;
class QWidget;
class QLineEdit;
class QListView;

QT_BEGIN_NAMESPACE
// Readable QStrings in GoogleTest's failure messages.
void PrintTo(const QString& s, std::ostream* os);
QT_END_NAMESPACE

namespace mde {
class FormField;
class SongListModel;
}  // namespace mde

namespace mde::test {

// A child of the window by its object name (the control's name in the system, "btn_save_one",
// or a form field's key); a missing one throws, which fails the test.
template <class T>
T* find_child(const QObject& window, const QString& name) {
    T* child = window.findChild<T*>(name);
    if (!child) throw std::out_of_range("the window has no " + name.toStdString());
    return child;
}
template <class T>
T* find_child(const QObject& window, const char* name) {
    return find_child<T>(window, QString::fromLatin1(name));
}

// Each dialog the window showed, in order.
struct DialogCall {
    enum Kind { Open, Save, Error, Question, SaveQuestion, DraftQuestion, Restore } kind;
    QString title;
    QString text;              // message of Error and Question
    QString filters;           // "JSON (*.json);;すべて (*.*)" for Open and Save
    QString suffix;            // default suffix of Save
    bool wait_cursor = false;  // an override cursor was set while the dialog was up
    QString start = {};        // the folder (or proposed file) Open and Save start at
};

// Answers are taken from the front; an unscripted file dialog is cancelled, an unscripted
// question is answered No and an unscripted save or draft question Cancel, so a surprise shows up
// in calls without hanging the test or losing anything.
class FakeDialogs : public Dialogs {
public:
    std::deque<QString> open_answers;
    std::deque<QString> save_answers;
    std::deque<bool> question_answers;
    std::deque<SaveChoice> save_choices;
    // The restore dialog's answers (a backup's path, or empty to cancel), and what it listed.
    std::deque<QString> backup_answers;
    std::vector<std::vector<BackupSummary>> backups_offered;
    std::deque<DraftChoice> draft_choices;
    std::vector<DialogCall> calls;
    // Runs while an error dialog is up (a real one takes the keyboard focus from the window).
    std::function<void()> while_error_shown;

    QString open_file(QWidget*, const QString& title, const std::vector<FileFilter>& filters,
                      const QString& start) override;
    QString save_file(QWidget*, const QString& title, const QString& default_suffix,
                      const std::vector<FileFilter>& filters, const QString& start) override;
    void error(QWidget*, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget*, const QString& title, const QString& text) override;
    SaveChoice ask_save_discard_cancel(QWidget*, const QString& title,
                                       const QString& text) override;
    QString choose_backup(QWidget*, const std::vector<BackupSummary>& backups) override;
    DraftChoice ask_add_discard_cancel(QWidget*, const QString& title,
                                       const QString& text) override;

    std::vector<DialogCall> errors() const;
};

// Writes a database file canonically; returns its absolute path.
QString write_db(const QString& name, const std::vector<Value>& entries);
// Writes a database of any entries (incomplete ones too) without the canonical writer.
QString write_raw_db(const QString& name, const std::vector<Value>& entries);
// Writes raw text; returns the absolute path.
QString write_text(const QString& name, const std::string& text);
// Log messages without their timestamps, in order.
std::vector<std::string> log_lines();
bool log_has(const std::string& line);
// The rest of the last log message that begins with prefix; nullopt when none does.
std::optional<std::string> logged_after(const std::string& prefix);
// Whether text, with the path it names taken out, holds two English words in a row: the
// window's reasons are Japanese (keys, values and names aside).
bool has_english_sentence(const QString& text, const QString& path = {});
// The "last_json" of config.json, empty when the file or member is missing.
QString config_last_json();
// Polls the event loop until pred holds or the timeout runs out.
bool wait_until(const std::function<bool()>& pred, int timeout_ms = 3000);
// A drag of the paths as file URLs onto target, then the drop, as the desktop delivers them.
// Returns whether the target accepted the drag on entering.
bool drop_paths(QWidget* target, const QStringList& paths);

// A shown, active window after its deferred start-up step.
class AppTest : public ::testing::Test {
protected:
    FakeDialogs dialogs;
    std::unique_ptr<App> app;
    // Checks the song list's model after every change it signals; a broken contract aborts.
    std::unique_ptr<QAbstractItemModelTester> model_tester;

    // file: the table given on the command line, opened instead of the last one.
    void start(const QString& file = {});
    void TearDown() override;
    // The window's state and steps that no control reaches.
    AppAccess access() const { return AppAccess(*app); }
    // The window's controls by their object names.
    template <class T = QWidget>
    T* child(const char* name) const {
        return find_child<T>(*app, name);
    }
    QListView* listbox() const;
    QLineEdit* search_var() const;
    SongListModel* list_model() const;
    FormField* field(std::string_view key) const;
    QString field_text(std::string_view key) const;
    // The status line's whole text (the label may show it cut).
    QString status_text() const;
    int selected_row() const;  // -1 without selection
    // A click on a button, a menu item chosen.
    void click(const char* button) const;
    void trigger(const char* action) const;
    // Opens the file through the dialog and waits for the first row's selection.
    void open(const QString& path);
    // Opens path through the dialog where it must be refused: one error dialog with the load
    // failure's text (a fatal failure otherwise), and its log line. reason: what follows the text.
    void open_refused(const QString& path, std::string& reason);
    std::vector<QString> rows() const;
    // Selects a row as a click would (the selection event included).
    void click_row(int row);
    // Types text (any script) into a widget that has the focus.
    static void type_text(QWidget* w, const QString& text);
};

}  // namespace mde::test
