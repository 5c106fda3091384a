// The window's dialogs give their reasons in Japanese: a table with a byte-order mark, a table
// another writer has locked, a folder that takes no new file. The log keeps the core's English.
#include <QDir>
#include <QFile>
#include <QLockFile>

#include "editor/elided_label.h"
#include "json/json_value.h"
#include "json/json_writer.h"
#include "support/app_fixture.h"
#include "support/file_faults.h"
#include "support/files.h"

namespace mde::test {
namespace {

using namespace Qt::StringLiterals;

class JapaneseReasons : public AppTest {
protected:
    // The one error dialog's text after its first line, which must be first_line.
    QString reason_after(const QString& first_line) {
        // Exactly one error dialog is expected.
        const auto errors = dialogs.errors();
        EXPECT_EQ(errors.size(), 1u);
        // With no dialog, an empty string is returned, so callers fail on comparison rather than
        // reading past the list.
        if (errors.empty()) return {};
        EXPECT_TRUE(errors[0].text.startsWith(first_line + u'\n')) << errors[0].text.toStdString();
        // Skips the first line and its newline.
        return errors[0].text.mid(first_line.size() + 1);
    }
};

TEST_F(JapaneseReasons, OpenOfATableWithAByteOrderMark) {
    const QString path = write_text(u"bom.json"_s, "\xEF\xBB\xBF{\"data_ver\": 1, \"data\": []}");
    start();
    // The answer is queued before the action fires, so the Open dialog returns this path.
    dialogs.open_answers.push_back(path);
    trigger("act_open");
    const QString reason = reason_after(u"JSONの読み込みに失敗しました。"_s);
    EXPECT_EQ(
        reason,
        path + u": ファイルの先頭にバイトオーダーマーク（BOM）があります。BOM は使えません"_s);
    // The shown reason must hold no English sentence, while the log below keeps the core's
    // English.
    EXPECT_FALSE(has_english_sentence(reason, path)) << reason.toStdString();
    EXPECT_TRUE(log_has("[ERROR] open failed: " + path.toStdString() +
                        ": the file begins with a byte-order mark (BOM), which is not allowed"));
}

TEST_F(JapaneseReasons, SaveOfALockedTable) {
    const QString path = write_db(u"music_data.json"_s, {song(1000, "A")});
    start();
    open(path);
    QLockFile held(path + u".lock"_s);
    // A second lock on path.lock in this process makes Save refuse; the holder's details vary, so
    // only the reason's start and end are checked.
    ASSERT_TRUE(held.tryLock(0));
    trigger("act_save");
    const QString reason = reason_after(u"保存に失敗しました。"_s);
    EXPECT_TRUE(reason.startsWith(path + u": "_s)) << reason.toStdString();
    EXPECT_TRUE(reason.endsWith(u"が使用中（ロック中）のため、何も書き込んでいません"_s))
        << reason.toStdString();
    EXPECT_FALSE(has_english_sentence(reason, path)) << reason.toStdString();
}

#ifdef MDE_HAVE_FILE_FAULTS
TEST_F(JapaneseReasons, SaveIntoAFolderThatTakesNoNewFile) {
    const QString folder = QDir::current().absoluteFilePath(u"db"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = write_db(folder + u"/music_data.json"_s, {song(1000, "A")});
    start();
    open(path);
    // When the folder's immutable flag is set, no new file can be made there; the test is skipped
    // where the flag cannot be set.
    const Immutable read_only(folder);
    if (!read_only.ok()) GTEST_SKIP() << "the immutable flag cannot be set here";
    trigger("act_save");
    const QString reason = reason_after(u"保存に失敗しました。"_s);
    // EPERM shows as 権限がありません in the dialog, while the log keeps the system's "Operation not
    // permitted"; the folder appears with native separators.
    EXPECT_EQ(reason, QDir::toNativeSeparators(folder) +
                          u" にファイルを作成できません: 権限がありません"_s);
    EXPECT_FALSE(has_english_sentence(reason, QDir::toNativeSeparators(folder)))
        << reason.toStdString();
    EXPECT_TRUE(log_has("[ERROR] save failed: cannot create a file in " +
                        QDir::toNativeSeparators(folder).toStdString() +
                        ": Operation not permitted"));
}
#endif

// Until the first Save, the status line names what that save changes of the file's data.
TEST_F(JapaneseReasons, StatusNamesWhatTheFirstSaveChanges) {
    // The file carries two top-level members besides data_ver and data, and the status lists each
    // as not saved, in the order they appear in the file.
    const std::string entry = to_json_text(song(1000, "A"));
    const QString path =
        write_text(u"extra.json"_s, "{\"data_ver\": 1, \"editor_note\": \"x\", \"data\": [" +
                                        entry + "]," + " \"rate\": 5}");
    start();
    open(path);
    EXPECT_EQ(
        child<ElidedLabel>("status_label")->text(),
        u"保存すると次の点が変わります: トップレベルのメンバー \"editor_note\" は保存されません、"
        u"トップレベルのメンバー \"rate\" は保存されません"_s);
    trigger("act_save");
    EXPECT_EQ(child<ElidedLabel>("status_label")->text(), u"保存しました"_s);
    // Reopening the saved file reports plain success, because Save already dropped both members.
    open(path);
    EXPECT_EQ(child<ElidedLabel>("status_label")->text(),
              u"読み込み完了"_s);  // the saved file loses nothing more
}

TEST_F(JapaneseReasons, StatusNamesARoundedNumber) {
    const std::string text = to_json_text(song(1000, "A"));
    // The gain member is inserted before the entry's last brace; its value has more digits than a
    // double holds, so it is saved as 1.0 and the status names its place as data/0/gain.
    const std::string rounded =
        text.substr(0, text.rfind('}')) + ", \"gain\": 1.00000000000000000001}";
    const QString path =
        write_text(u"numbers.json"_s, "{\"data_ver\": 1, \"data\": [" + rounded + "]}");
    start();
    open(path);
    EXPECT_EQ(child<ElidedLabel>("status_label")->text(),
              u"保存すると次の点が変わります: data/0/gain の数値 1.00000000000000000001 は 1.0 "
              u"として保存されます"_s);
}

}  // namespace
}  // namespace mde::test
