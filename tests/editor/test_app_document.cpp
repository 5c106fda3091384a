// Open, Load and Save through the window: dialogs, status, log lines, backup, settings file.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QTest>

#include "database/document.h"
#include "editor/elided_label.h"
#include "editor/settings.h"
#include "json/json_value.h"
#include "log/log.h"
#include "support/app_fixture.h"
#include "support/files.h"
#include "text/text.h"

namespace mde::test {

using namespace Qt::StringLiterals;
namespace {

using DocumentTest = AppTest;

// Lists only plain files in the current directory that match the backup name pattern. The names
// are relative, so a test that compares one with a logged path must resolve it with
// absoluteFilePath first.
QStringList backups() {
    return QDir::current().entryList({QStringLiteral("music_data_backup_*.json")}, QDir::Files);
}

TEST_F(DocumentTest, CancelledOpenChangesNothing) {
    start();
    // No path is queued in open_answers, so the Open dialog comes back cancelled. Only that one
    // call is recorded.
    trigger("act_open");
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, DialogCall::Open);
    EXPECT_EQ(dialogs.calls[0].title, QStringLiteral("music_data.json を選択"));
    EXPECT_EQ(dialogs.calls[0].filters, QStringLiteral("JSON (*.json);;すべて (*.*)"));
    EXPECT_TRUE(access().json_path().isEmpty());
    EXPECT_FALSE(QFile::exists(QStringLiteral("config.json")));
    // Exactly the two startup lines: a cancelled Open adds no log line and no status line.
    EXPECT_EQ(log_lines(),
              (std::vector<std::string>{"[INFO] tkdnd: enabled", "[INFO] App started"}));
}

TEST_F(DocumentTest, OpenLoadsListsAndRemembers) {
    // The config file already holds an unrelated member, so the test can check that remembering
    // the path rewrites the file without dropping that member.
    write_text(u"config.json"_s, "{\n  \"keep\": [1, 2]\n}");
    // The numbers are written out of order. The rows below come back sorted by number: 1000, 1002,
    // 1005.
    const QString path =
        write_db(u"songs.json"_s, {song(1000, "A"), song(1005, "B"), song(1002, "C")});
    start();
    // The mark is set before the file is loaded, yet row 1005 still shows " ●" afterwards, so
    // marks are keyed by song number rather than by list position.
    access().document().mark_dirty(1005);  // marks survive a load (per song number)
    dialogs.open_answers.push_back(path);
    trigger("act_open");
    EXPECT_EQ(access().json_path(), path);
    EXPECT_EQ(access().entries().size(), 3u);
    EXPECT_EQ(child<ElidedLabel>("status_label")->text(), QStringLiteral("読み込み完了"));
    EXPECT_TRUE(log_has("[STATUS] 読み込み完了"));
    // The next number is one past the highest (1005 + 1 = 1006). The gap at 1001 is not used.
    EXPECT_EQ(child<QLabel>("next_id_label")->text(), QStringLiteral("次の空き song_id: 1006"));
    EXPECT_EQ(rows(), (std::vector<QString>{u"1000  A"_s, u"1002  C"_s, u"1005  B ●"_s}));
    // The first row is selected 100 ms after the load, so nothing is selected yet. wait_until then
    // polls until row 0 is selected.
    EXPECT_EQ(selected_row(), -1);  // the first row comes 100 ms later
    EXPECT_TRUE(wait_until([this] { return selected_row() == 0; }));
    EXPECT_EQ(config_last_json(), path);
    const Object cfg = load_config();
    ASSERT_NE(cfg.find("keep"), nullptr);  // other members survive
    // The rewrite puts "last_json" after the existing member, expands arrays over several lines
    // with a two-space indent, JSON-quotes the path and uses platform line endings.
    EXPECT_EQ(read_bytes(u"config.json"_s),
              test::platform_lines("{\n  \"keep\": [\n    1,\n    2\n  ],\n  \"last_json\": " +
                                   json_quote(path.toStdString()) + "\n}"));
}

TEST_F(DocumentTest, LargestPossibleSongNumberLoadsWithoutANextNumber) {
    // The highest number is INT64_MAX, so one more would overflow. The file still loads without an
    // error dialog, and the label shows "-" instead of a number.
    const QString path = write_db(u"top.json"_s, {song(1000, "A"), song(INT64_MAX, "top")});
    start();
    dialogs.open_answers.push_back(path);
    trigger("act_open");
    EXPECT_TRUE(dialogs.errors().empty());
    EXPECT_EQ(access().entries().size(), 2u);
    EXPECT_EQ(child<QLabel>("next_id_label")->text(), QStringLiteral("次の空き song_id: -"));
}

// Every refusal keeps the open document, its list and its path.
TEST_F(DocumentTest, RefusedOpenKeepsTheDocument) {
    const QString first = write_db(u"first.json"_s, {song(1000, "keep")});
    // Each case gives a name for the trace, the file text and a part of the refusal reason. The
    // syntax case has an empty part, and find("") matches at position 0, so any reason passes that
    // check.
    struct Case {
        const char* name;
        std::string text;
        std::string reason_part;
    } cases[] = {
        {"syntax", "{\"data_ver\": 1, \"data\": [", ""},
        {"shape", "{\"data_ver\": 1}", "JSONフォーマットが不正です（{data_ver, data: []} 必須）"},
        {"entry not an object",
         "{\"data_ver\": 1, \"data\": [{\"song_id\": 1}, [1], {\"song_id\": 3}]}",
         "2 番目の曲データがオブジェクトではありません"},
        {"song number not an integer",
         "{\"data_ver\": 1, \"data\": [{\"song_id\": 1}, {\"song_id\": 2}, {\"song_id\": \"x1\"}]}",
         "3 番目の曲の song_id が整数ではありません: "},
        {"NaN song number", "{\"data_ver\": 1, \"data\": [{\"song_id\": NaN}]}",
         "1 番目の曲の song_id が整数ではありません: "},
        // beyond 64 bits the message says so, in the window's language
        {"song number beyond 64 bits",
         "{\"data_ver\": 1, \"data\": [{\"song_id\": 1}, {\"song_id\": 99999999999999999999}]}",
         "2 番目の曲の song_id が64ビット整数の範囲外です: 99999999999999999999"},
        {"song number text beyond 64 bits",
         "{\"data_ver\": 1, \"data\": [{\"song_id\": \"-99999999999999999999\"}]}",
         "1 番目の曲の song_id が64ビット整数の範囲外です: "},
        {"song number with a leading U+FEFF",
         "{\"data_ver\": 1, \"data\": [{\"song_id\": \"\xEF\xBB\xBF+1611\"}]}",
         "1 番目の曲の song_id が整数ではありません: \"\xEF\xBB\xBF+1611\""},
    };
    start();
    // A valid one-song document is loaded first, so each refused open can be checked against what
    // it leaves behind.
    open(first);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        // bad.json is overwritten with each case's text. ASSERT_NO_FATAL_FAILURE stops the test if
        // the helper's own assertions fail, because reason would then be unset.
        ASSERT_NO_FATAL_FAILURE(open_refused(write_text(u"bad.json"_s, c.text), reason));
        EXPECT_NE(reason.find(c.reason_part), std::string::npos) << reason;
        // The reason shown to the user must hold no English sentence, whatever the core reports.
        EXPECT_FALSE(has_english_sentence(QString::fromStdString(reason))) << reason;
        EXPECT_EQ(access().json_path(), first);
        EXPECT_EQ(access().entries().size(), 1u);
        EXPECT_EQ(rows(), std::vector<QString>{u"1000  keep"_s});
        // The kept single row stays selected through every refusal.
        EXPECT_EQ(selected_row(), 0);
        EXPECT_EQ(config_last_json(), first);
    }
}

TEST_F(DocumentTest, SaveBacksUpWritesCanonicallyAndRemembers) {
    // Known keys out of order and an unknown key: the save writes the canonical form.
    Object odd;
    odd.set("zz_unknown", Value("kept"));
    const Value known = song(1001, "日本\t語");
    // The unknown key is set first and the known keys of song 1001 follow, so the key order is not
    // canonical. The save must reorder them.
    for (const auto& [key, value] : known.as_object()) odd.set(key, value);
    const QString path = write_db(u"music_data.json"_s, {song(1000, "A")});
    // These are the file's bytes before the save. The backup must equal them exactly.
    const std::string before = read_bytes(path);
    start();
    open(path);
    access().document().append(Value(odd));
    access().document().mark_dirty(1000);
    // The log file is removed so that the exact four-line comparison below sees only the lines
    // this save writes.
    QFile::remove(QStringLiteral("app.log"));
    // Calls are cleared so the emptiness check covers only this save. A document that already has
    // a path is saved with no dialog.
    dialogs.calls.clear();

    trigger("act_save");
    EXPECT_TRUE(dialogs.calls.empty());
    // The file must be byte-for-byte what serialize_document makes of the in-memory entries, with
    // data_ver 32 and LINE_ENDING.
    EXPECT_EQ(read_bytes(path), serialize_document(Value(32), access().entries(), LINE_ENDING));
    const QStringList made = backups();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(read_bytes(made[0]), before);
    // The log line carries the absolute path, while backups() returns a bare file name.
    const std::string backup = QDir::current().absoluteFilePath(made[0]).toStdString();
    EXPECT_EQ(log_lines(), (std::vector<std::string>{
                               // the form, untouched, is written back first
                               "[AUTO] idx=0 song_id=1000 自動一時保存",
                               "[INFO] backup created: " + backup,
                               "[STATUS] 保存しました",
                               "[INFO] saved: " + path.toStdString(),
                           }));
    EXPECT_EQ(child<ElidedLabel>("status_label")->text(), QStringLiteral("保存しました"));
    // A successful save clears every dirty mark.
    EXPECT_TRUE(access()._dirty_flags().empty());
    EXPECT_EQ(rows(), (std::vector<QString>{u"1000  A"_s, u"1001  日本\t語"_s}));
    EXPECT_TRUE(wait_until([this] { return selected_row() == 0; }));
    EXPECT_EQ(config_last_json(), path);
}

TEST_F(DocumentTest, FirstSaveAsksForAPath) {
    start();
    access().document().append(song(1000, "new"));
    // With no path yet, Save asks for one. No answer is queued in save_answers, so the dialog is
    // cancelled: no path is taken, and neither config.json nor out.json is created.
    trigger("act_save");  // cancelled
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, DialogCall::Save);
    EXPECT_EQ(dialogs.calls[0].title, QStringLiteral("保存先を選択"));
    EXPECT_EQ(dialogs.calls[0].filters, QStringLiteral("JSON (*.json)"));
    EXPECT_EQ(dialogs.calls[0].suffix, QStringLiteral("json"));
    EXPECT_TRUE(access().json_path().isEmpty());
    EXPECT_FALSE(QFile::exists(QStringLiteral("config.json")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("out.json")));

    const QString out = QDir::current().absoluteFilePath(QStringLiteral("out.json"));
    dialogs.save_answers.push_back(out);
    trigger("act_save");
    EXPECT_EQ(access().json_path(), out);
    EXPECT_EQ(read_json(out).entries, access().entries());
    // The prefix "{", then "    \"data_ver\": 32," is 1 + 19 = 20 characters plus two line
    // endings. This pins the document's four-space indent and data_ver as its first key.
    EXPECT_EQ(read_bytes(out).substr(0, 20 + LINE_ENDING.size() * 2),
              test::platform_lines("{\n    \"data_ver\": 32,\n"));
    EXPECT_TRUE(backups().isEmpty());  // nothing existed to back up
    EXPECT_EQ(config_last_json(), out);
    // The kept path is used, so the count stays at two: the cancelled dialog and the answered one.
    trigger("act_save");  // the path is kept: no second dialog
    EXPECT_EQ(dialogs.calls.size(), 2u);
}

TEST_F(DocumentTest, FailedSaveKeepsItsPathAndRemembersIt) {
    start();
    // Case one points into a directory that does not exist. Case two has an entry with only
    // song_id and title, so serialization fails and the reason names title_ascii.
    struct Case {
        const char* name;
        QString path;
        std::vector<Value> entries;
        std::string reason_part;
    } cases[] = {
        {"no such directory",
         QDir::current().absoluteFilePath(u"missing/dir/out.json"_s),
         {song(1, "a")},
         "missing/dir/out.json"},
        {"entry lacks a key",
         QDir::current().absoluteFilePath(u"partial.json"_s),
         {Value(Object{{"song_id", Value(1)}, {"title", Value("t")}})},
         "'title_ascii'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.calls.clear();
        // The path is cleared so each case goes through the Save dialog and its queued answer. The
        // entries are replaced, and only song 1 is left marked.
        access().set_json_path(QString());
        access().document().replace_all(c.entries);
        access().document().clear_dirty();
        access().document().mark_dirty(1);
        dialogs.save_answers.push_back(c.path);
        trigger("act_save");
        const auto errors = dialogs.errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].title, QStringLiteral("エラー"));
        const QString prefix = QStringLiteral("保存に失敗しました。\n");
        ASSERT_TRUE(errors[0].text.startsWith(prefix));
        // Only the reason after the fixed prefix is searched for the case's part.
        const std::string reason = errors[0].text.mid(prefix.size()).toStdString();
        EXPECT_NE(reason.find(c.reason_part), std::string::npos) << reason;
        // The core's message goes to the log under "[ERROR] save failed: ", and no status line for
        // success follows.
        EXPECT_TRUE(logged_after("[ERROR] save failed: "));
        EXPECT_FALSE(log_has("[STATUS] 保存しました"));
        EXPECT_EQ(access().json_path(), c.path);
        // The path the user chose is kept and remembered even though the write failed, so the next
        // Save does not ask again.
        EXPECT_EQ(config_last_json(), c.path);
        // No file appears at the chosen path in either case.
        EXPECT_FALSE(QFile::exists(c.path));
        EXPECT_EQ(access()._dirty_flags(), std::set<std::int64_t>{1});  // the write failed first
    }
}

TEST_F(DocumentTest, ControlSSavesWhereverTheFocusIs) {
    const QString path = write_db(u"db.json"_s, {song(1000, "A")});
    start();
    open(path);
    // The file is deleted so that its reappearance proves the shortcut ran the save.
    QFile::remove(path);
    search_var()->setFocus();
    QTest::keyClick(search_var(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(path));
    // Ctrl+S is sent to the focused search field, but the field stays empty.
    EXPECT_EQ(search_var()->text(), QString());  // the key went to the shortcut, not the field
    EXPECT_TRUE(log_has("[INFO] saved: " + path.toStdString()));
}

// Another program changed the file between Load and Save: Save asks before it overwrites.
TEST_F(DocumentTest, SaveAsksBeforeOverwritingAnotherProgramsChange) {
    const QString path = write_db(u"music_data.json"_s, {song(1000, "A"), song(1001, "B")});
    start();
    open(path);
    access().document().mark_dirty(1000);
    // The file is rewritten behind the window's back with a third song, as another program would.
    write_db(path, {song(1000, "A"), song(1001, "B"), song(1002, "theirs")});
    const std::string theirs = read_bytes(path);
    const QString question =
        u"ファイルは他のプログラムによって変更されています。上書きしますか？"_s;
    dialogs.calls.clear();

    // The first answer is No: the file keeps the other program's bytes, no backup is made, a
    // cancel status is shown and the mark on 1000 stays.
    dialogs.question_answers.push_back(false);
    trigger("act_save");
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, DialogCall::Question);
    EXPECT_EQ(dialogs.calls[0].title, u"確認"_s);
    EXPECT_EQ(dialogs.calls[0].text, question);
    // The question is asked without the wait cursor.
    EXPECT_FALSE(dialogs.calls[0].wait_cursor);
    EXPECT_EQ(read_bytes(path), theirs);
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_EQ(child<ElidedLabel>("status_label")->text(),
              u"保存を中止しました（ファイルには何も書き込んでいません）"_s);
    EXPECT_TRUE(log_has("[STATUS] 保存を中止しました（ファイルには何も書き込んでいません）"));
    EXPECT_EQ(access()._dirty_flags(), std::set<std::int64_t>{1000});

    // On Yes the file is overwritten from memory, and the backup taken first holds the other
    // program's version.
    dialogs.question_answers.push_back(true);
    trigger("act_save");
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[1].text, question);
    EXPECT_EQ(read_bytes(path), serialize_document(Value(32), access().entries(), LINE_ENDING));
    const QStringList made = backups();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(read_bytes(made[0]), theirs);  // the other program's version is kept
    EXPECT_TRUE(access()._dirty_flags().empty());

    // What the window wrote itself is no change: the next save asks nothing.
    trigger("act_save");
    // Still two calls: the window's own write does not count as an outside change.
    EXPECT_EQ(dialogs.calls.size(), 2u);
    EXPECT_TRUE(dialogs.errors().empty());
}

// Another writer holds the table's lock: the save fails naming it and writes nothing.
TEST_F(DocumentTest, SaveWhileAnotherWriterHoldsTheLock) {
    const QString path = write_db(u"music_data.json"_s, {song(1000, "A")});
    const std::string before = read_bytes(path);
    start();
    open(path);
    // The lock file is path + ".lock", held by this test process. tryLock(0) fails at once rather
    // than waiting if the lock is taken.
    QLockFile held(path + u".lock"_s);
    ASSERT_TRUE(held.tryLock(0));
    trigger("act_save");
    const auto errors = dialogs.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].text.startsWith(u"保存に失敗しました。\n"_s + path + u": "_s))
        << errors[0].text.toStdString();
    // The message names the holder's process. Here that is the test's own PID, because this
    // process holds the lock.
    EXPECT_TRUE(
        errors[0].text.contains(u" のプロセス %1）"_s.arg(QCoreApplication::applicationPid())))
        << errors[0].text.toStdString();
    EXPECT_TRUE(errors[0].text.endsWith(u"が使用中（ロック中）のため、何も書き込んでいません"_s))
        << errors[0].text.toStdString();
    EXPECT_FALSE(has_english_sentence(errors[0].text, path)) << errors[0].text.toStdString();
    // The log keeps the core's English.
    const std::optional<std::string> logged = logged_after("[ERROR] save failed: ");
    ASSERT_TRUE(logged);
    // The logged form keeps the English ": locked by " text.
    EXPECT_NE(logged->find(": locked by "), std::string::npos) << *logged;
    // The refused save leaves the file's bytes as they were and makes no backup.
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_TRUE(backups().isEmpty());
}

}  // namespace
}  // namespace mde::test
