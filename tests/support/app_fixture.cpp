// Scripted dialogs and the helpers of the window tests.
#include "support/app_fixture.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <algorithm>

#include "database/document.h"
#include "database/key_table.h"
#include "editor/elided_label.h"
#include "editor/form_field.h"
#include "editor/settings.h"
#include "editor/song_list_model.h"
#include "editor/window_texts.h"
#include "json/json_value.h"
#include "json/json_writer.h"
#include "support/files.h"

// Put in Qt's namespace so GoogleTest finds it by argument-dependent lookup and prints a QString
// in failure messages as quoted UTF-8 text.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace mde::test {

// Each call is recorded with its title, filter string and start folder, and with whether an
// override cursor was up at that moment; answers come from open_answers first in, first out, and
// an empty string is returned once they run out.
QString FakeDialogs::open_file(QWidget*, const QString& title,
                               const std::vector<FileFilter>& filters, const QString& start) {
    calls.push_back({DialogCall::Open, title, {}, filter_string(filters), {}});
    calls.back().wait_cursor = QGuiApplication::overrideCursor() != nullptr;
    calls.back().start = start;
    if (open_answers.empty()) return {};
    QString answer = open_answers.front();
    open_answers.pop_front();
    return answer;
}

// Works as open_file does, also recording the default suffix; an empty string is returned when
// save_answers is empty.
QString FakeDialogs::save_file(QWidget*, const QString& title, const QString& default_suffix,
                               const std::vector<FileFilter>& filters, const QString& start) {
    calls.push_back({DialogCall::Save, title, {}, filter_string(filters), default_suffix});
    calls.back().wait_cursor = QGuiApplication::overrideCursor() != nullptr;
    calls.back().start = start;
    if (save_answers.empty()) return {};
    QString answer = save_answers.front();
    save_answers.pop_front();
    return answer;
}

// while_error_shown runs while the caller is still inside its error call, so a test can look at
// the window as it stands behind the message.
void FakeDialogs::error(QWidget*, const QString& title, const QString& text) {
    calls.push_back({DialogCall::Error, title, text, {}, {}});
    calls.back().wait_cursor = QGuiApplication::overrideCursor() != nullptr;
    if (while_error_shown) while_error_shown();
}

// With no queued answer this returns false.
bool FakeDialogs::ask_yes_no(QWidget*, const QString& title, const QString& text) {
    calls.push_back({DialogCall::Question, title, text, {}, {}});
    calls.back().wait_cursor = QGuiApplication::overrideCursor() != nullptr;
    if (question_answers.empty()) return false;
    const bool answer = question_answers.front();
    question_answers.pop_front();
    return answer;
}

// With no queued choice this returns Cancel.
SaveChoice FakeDialogs::ask_save_discard_cancel(QWidget*, const QString& title,
                                                const QString& text) {
    calls.push_back({DialogCall::SaveQuestion, title, text, {}, {}});
    calls.back().wait_cursor = QGuiApplication::overrideCursor() != nullptr;
    if (save_choices.empty()) return SaveChoice::Cancel;
    const SaveChoice answer = save_choices.front();
    save_choices.pop_front();
    return answer;
}

// The list offered is kept in backups_offered; the recorded call carries RESTORE_TITLE, since this
// dialog takes no title.
QString FakeDialogs::choose_backup(QWidget*, const std::vector<BackupSummary>& backups) {
    backups_offered.push_back(backups);
    calls.push_back({DialogCall::Restore, RESTORE_TITLE, {}, {}, {}});
    calls.back().wait_cursor = QGuiApplication::overrideCursor() != nullptr;
    if (backup_answers.empty()) return {};
    QString answer = backup_answers.front();
    backup_answers.pop_front();
    return answer;
}

// With no queued choice this returns Cancel.
DraftChoice FakeDialogs::ask_add_discard_cancel(QWidget*, const QString& title,
                                                const QString& text) {
    calls.push_back({DialogCall::DraftQuestion, title, text, {}, {}});
    calls.back().wait_cursor = QGuiApplication::overrideCursor() != nullptr;
    if (draft_choices.empty()) return DraftChoice::Cancel;
    const DraftChoice answer = draft_choices.front();
    draft_choices.pop_front();
    return answer;
}

// Only the Error calls, in the order they were made.
std::vector<DialogCall> FakeDialogs::errors() const {
    std::vector<DialogCall> out;
    for (const auto& c : calls)
        if (c.kind == DialogCall::Error) out.push_back(c);
    return out;
}

// The file goes in the current directory under name, with data_ver 32, through the program's own
// writer.
QString write_db(const QString& name, const std::vector<Value>& entries) {
    const QString path = QDir::current().absoluteFilePath(name);
    write_json(path, Value(32), entries);
    return path;
}

// Builds the {"data_ver": 32, "data": [...]} document itself and writes its text as plain bytes
// through write_text.
QString write_raw_db(const QString& name, const std::vector<Value>& entries) {
    Object doc;
    doc.set("data_ver", Value(32));
    doc.set("data", Value(Array(entries)));
    return write_text(name, to_json_text(Value(std::move(doc))));
}

QString write_text(const QString& name, const std::string& text) {
    const QString path = QDir::current().absoluteFilePath(name);
    write_bytes(path, text);
    return path;
}

// Reads app.log from the current directory and splits it on newlines, dropping a trailing carriage
// return; a final newline adds no empty line because the loop stops when start reaches the end.
std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    const std::string bytes = read_bytes(QStringLiteral("app.log"));
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // "YYYY-mm-dd HH:MM:SS " precedes every message.
        lines.push_back(line.size() > 20 ? line.substr(20) : line);
        start = end + 1;
    }
    return lines;
}

// Matches whole lines only, after the time stamp is cut off.
bool log_has(const std::string& line) {
    const auto lines = log_lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Searches from the newest line backwards; with prefix "[ERROR] open failed: " and the line
// "[ERROR] open failed: x", it returns "x".
std::optional<std::string> logged_after(const std::string& prefix) {
    const auto lines = log_lines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->rfind(prefix, 0) == 0) return it->substr(prefix.size());
    return std::nullopt;
}

// The path is removed first, so words inside it do not count; "No file" matches, but "a b" does
// not, since each word needs two or more letters.
bool has_english_sentence(const QString& text, const QString& path) {
    QString rest = text;
    if (!path.isEmpty()) rest.replace(path, QString());
    static const QRegularExpression two_words(QStringLiteral("[A-Za-z]{2,} [A-Za-z]{2,}"));
    return rest.contains(two_words);
}

// Empty when config.json is absent, or when last_json is missing or is not a string.
QString config_last_json() {
    if (!QFile::exists(QStringLiteral("config.json"))) return {};
    const Object cfg = load_config();
    const Value* v = cfg.find("last_json");
    return v && v->is_string()
               ? QString::fromUtf8(v->as_string().data(), qsizetype(v->as_string().size()))
               : QString();
}

// qWaitFor processes events between checks of pred, so queued work in the window can finish.
bool wait_until(const std::function<bool()>& pred, int timeout_ms) {
    return QTest::qWaitFor(pred, timeout_ms);
}

// Both events are sent synchronously at (5, 5); the drop is sent even when the enter event is
// refused, and the result tells only whether enter was accepted.
bool drop_paths(QWidget* target, const QStringList& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths) urls.append(QUrl::fromLocalFile(p));
    mime.setUrls(urls);
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return enter.isAccepted();
}

// started() counts the start lines, and the wait below needs one more than before, so a line left
// by an earlier window cannot satisfy it.
void AppTest::start(const QString& file) {
    // Counted, not just looked for: a test may start a second window.
    const auto started = [] {
        const std::vector<std::string> lines = log_lines();
        return std::count(lines.begin(), lines.end(), std::string("[INFO] App started"));
    };
    const auto before = started();
    app = std::make_unique<App>(dialogs, file);
    // Fatal mode stops the test at the first broken model contract.
    model_tester = std::make_unique<QAbstractItemModelTester>(
        list_model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    app->show();
    app->activateWindow();
    // Clicks and key events need the active window, so the test stops here if the window never
    // gets focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    ASSERT_TRUE(wait_until([&] { return started() > before; }));
}

// The tester is reset first, because it watches a model that lives inside the window.
void AppTest::TearDown() {
    model_tester.reset();
    app.reset();
}

// The path is queued before the action runs, since the action asks the dialogs for its file; the
// open counts as done once row 0 is selected.
void AppTest::open(const QString& path) {
    dialogs.open_answers.push_back(path);
    trigger("act_open");
    ASSERT_TRUE(wait_until([this] { return selected_row() == 0; }));
}

// Calls are cleared first so only this open's dialogs count; exactly one error is required, and
// reason is whatever follows the fixed prefix.
void AppTest::open_refused(const QString& path, std::string& reason) {
    dialogs.calls.clear();
    dialogs.open_answers.push_back(path);
    trigger("act_open");
    const auto errors = dialogs.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, QStringLiteral("エラー"));
    const QString prefix = QStringLiteral("JSONの読み込みに失敗しました。\n");
    ASSERT_TRUE(errors[0].text.startsWith(prefix)) << errors[0].text.toStdString();
    reason = errors[0].text.mid(prefix.size()).toStdString();
    // The log keeps the core's English reason; the dialog shows the window's.
    EXPECT_TRUE(logged_after("[ERROR] open failed: "));
}

// Rows are read through the model's row_text, not from the view, so rows scrolled out of sight are
// included.
std::vector<QString> AppTest::rows() const {
    std::vector<QString> out;
    for (int r = 0; r < list_model()->rowCount(); ++r) out.push_back(list_model()->row_text(r));
    return out;
}

// visualRect is invalid for a row that is not visible, so the assertion stops before any click
// lands on the wrong place.
void AppTest::click_row(int row) {
    QListView* view = listbox();
    const QRect rect = view->visualRect(list_model()->index(row));
    ASSERT_TRUE(rect.isValid()) << "row " << row << " is not visible";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

QListView* AppTest::listbox() const { return child<QListView>("listbox"); }

QLineEdit* AppTest::search_var() const { return child<QLineEdit>("search_var"); }

SongListModel* AppTest::list_model() const { return child<SongListModel>("list_model"); }

FormField* AppTest::field(std::string_view key) const {
    return find_child<FormField>(*app, QString::fromLatin1(key));
}

QString AppTest::field_text(std::string_view key) const { return field(key)->text(); }

QString AppTest::status_text() const { return child<ElidedLabel>("status_label")->text(); }

// Gives -1 when nothing is selected, and otherwise the first selected row.
int AppTest::selected_row() const {
    const QModelIndexList rows = listbox()->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

// Buttons and actions are found by object name; click and trigger run them as the user's control
// would.
void AppTest::click(const char* button) const { child<QPushButton>(button)->click(); }

void AppTest::trigger(const char* action) const { child<QAction>(action)->trigger(); }

// A surrogate pair goes out as one event; for "a😀", i=0 sends "a", and i=1 sends both units, after
// which i+=n-1 and the loop step move past the pair.
void AppTest::type_text(QWidget* w, const QString& text) {
    // keyClicks refuses non-Latin-1 text; a key event carrying the text types it as an input
    // method would.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, text.mid(i, n), {});
        i += n - 1;
    }
}

}  // namespace mde::test
