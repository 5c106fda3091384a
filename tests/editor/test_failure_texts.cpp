// The failures' two wordings: the core's English (what the tool prints and the logs keep) stays
// as it was, and the window's table says the same facts in Japanese.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QLockFile>
#include <QSysInfo>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "database/backup.h"
#include "database/document.h"
#include "database/document_session.h"
#include "database/key_table.h"
#include "database/song_id.h"
#include "editor/failure_texts.h"
#include "fileio/lock_file.h"
#include "fileio/regular_file.h"
#include "json/errors.h"
#include "json/json_reader.h"
#include "json/json_value.h"
#include "support/files.h"

namespace mde::test {
namespace {

using namespace Qt::StringLiterals;

// The failure body throws, as one of the core's: its kind, English and Japanese wording.
struct Worded {
    // Defaults to Unknown, so the empty result returned when nothing was thrown fails the kind
    // comparison.
    ErrorKind kind = ErrorKind::Unknown;
    std::string english;
    QString japanese;
};

// Catches only std::exception: the kind comes from facts_of, the English from what() and the
// Japanese from window_reason; anything else thrown propagates out of the test.
Worded worded(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        return {facts_of(e).kind, e.what(), window_reason(e)};
    }
    // When body returns normally, the test is marked failed but goes on with an empty Worded.
    ADD_FAILURE() << "nothing was thrown";
    return {};
}

// A fresh session opens the file, so parse and shape failures carry the "t.json: " prefix; the
// session ends when the function returns.
void open_text(const std::string& text) {
    write_bytes(u"t.json"_s, text);
    DocumentSession session;
    session.open(u"t.json"_s);
}

// Builds an object with a single member, the smallest entry that the song-level checks act on.
Value entry_with(std::string_view key, Value value) {
    Object o;
    o.set(key, std::move(value));
    return Value(std::move(o));
}

struct Case {
    const char* name;
    std::function<void()> body;
    ErrorKind kind;
    std::string english;
    QString japanese;
};

// Taking the array by reference lets N be deduced; SCOPED_TRACE tags every failed expectation with
// the case's name.
template <size_t N>
void expect_worded(const Case (&cases)[N]) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Worded w = worded(c.body);
        EXPECT_EQ(w.kind, c.kind);
        EXPECT_EQ(w.english, c.english);
        // Both sides are compared as UTF-8 std::string.
        EXPECT_EQ(w.japanese.toStdString(), c.japanese.toStdString());
    }
}

TEST(FailureTexts, EachKindInTheToolsEnglishAndTheWindowsJapanese) {
    // Positions are a 1-based line and column; in the syntax case, for example, {"data_ver": 1
    // "data": []} puts the quote that stands where a comma belongs at column 16, and in the
    // cut-short case the 10 characters of {"data": [ put the end at column 11. Calls made without
    // a file (parse_json, to_int, entry_song_id) carry no name prefix, and neither does the shape
    // case.
    const Case cases[] = {
        {"byte-order mark", [] { open_text("\xEF\xBB\xBF{}"); }, ErrorKind::ByteOrderMark,
         "t.json: the file begins with a byte-order mark (BOM), which is not allowed",
         u"t.json: ファイルの先頭にバイトオーダーマーク（BOM）があります。BOM は使えません"_s},
        {"byte-order mark of a text", [] { parse_json("\xEF\xBB\xBF{}"); },
         ErrorKind::ByteOrderMark,
         "the text begins with a byte-order mark (BOM), which is not allowed",
         u"テキストの先頭にバイトオーダーマーク（BOM）があります。BOM は使えません"_s},
        {"syntax", [] { open_text(R"({"data_ver": 1 "data": []})"); }, ErrorKind::Syntax,
         "t.json: missing a comma or '}' in an object at line 1, column 16",
         u"t.json: オブジェクトにコンマか '}' がありません（1 行 16 列）"_s},
        {"syntax on a later line", [] { open_text("{\n  \"data_ver\": tru\n}"); },
         ErrorKind::Syntax, "t.json: invalid value at line 2, column 18",
         u"t.json: 値が不正です（2 行 18 列）"_s},
        {"cut short", [] { open_text(R"({"data": [)"); }, ErrorKind::CutShort,
         "t.json: the file ends before the JSON text is complete at line 1, column 11",
         u"t.json: JSON の途中でファイルが終わっています（1 行 11 列）"_s},
        {"control character", [] { open_text("{\"a\": \"x\x01\"}"); }, ErrorKind::ControlCharacter,
         "t.json: control character U+0001 inside a string at line 1, column 9",
         u"t.json: 文字列の中に制御文字 U+0001 があります（1 行 9 列）"_s},
        {"nesting", [] { open_text(std::string(1001, '[')); }, ErrorKind::NestingTooDeep,
         "t.json: nesting deeper than 1000 levels at line 1, column 1001",
         u"t.json: 入れ子が 1000 段より深くなっています（1 行 1001 列）"_s},
        {"invalid number", [] { open_text(R"({"data_ver": -NaN, "data": []})"); },
         ErrorKind::InvalidNumber,
         "t.json: invalid number \"-NaN\" (only NaN, Infinity and -Infinity) at line 1, column 14",
         u"t.json: 数値 \"-NaN\" は使えません（NaN、Infinity、-Infinity のみ可）（1 行 14 列）"_s},
        {"shape", [] { open_text(R"({"data_ver": 1})"); }, ErrorKind::BadShape,
         "invalid JSON format ({data_ver, data: []} required)",
         u"JSONフォーマットが不正です（{data_ver, data: []} 必須）"_s},
        {"entry not an object",
         [] { open_text(R"({"data_ver": 1, "data": [{"song_id": 1}, [1]]})"); },
         ErrorKind::EntryNotObject, "t.json: entry 2 is not an object",
         u"t.json: 2 番目の曲データがオブジェクトではありません"_s},
        {"song_id not an integer",
         [] { open_text(R"({"data_ver": 1, "data": [{"song_id": "abc"}]})"); },
         ErrorKind::SongIdNotInteger, "t.json: entry 1: song_id \"abc\" is not an integer",
         u"t.json: 1 番目の曲の song_id が整数ではありません: \"abc\""_s},
        {"song_id beyond 64 bits",
         [] { open_text(R"({"data_ver": 1, "data": [{"song_id": 1}, {"song_id": 1e300}]})"); },
         ErrorKind::SongIdOutOfRange, "t.json: entry 2: song_id 1e+300 is out of range",
         u"t.json: 2 番目の曲の song_id が64ビット整数の範囲外です: 1e+300"_s},
        {"a long song_id stays cut",
         [] {
             // A 300-character song_id is quoted in both languages as its first 100 characters
             // followed by an ellipsis.
             open_text(R"({"data_ver": 1, "data": [{"song_id": ")" + std::string(300, 'x') +
                       "\"}]}");
         },
         ErrorKind::SongIdNotInteger,
         "t.json: entry 1: song_id \"" + std::string(100, 'x') + "…\" is not an integer",
         u"t.json: 1 番目の曲の song_id が整数ではありません: \""_s + QString(100, u'x') +
             u"…\""_s},
        {"a value not an integer", [] { to_int(Value("x")); }, ErrorKind::SongIdNotInteger,
         "\"x\" is not an integer", u"\"x\" は整数ではありません"_s},
        {"a value beyond 64 bits", [] { to_int(Value(BigInt{"99999999999999999999"})); },
         ErrorKind::SongIdOutOfRange, "99999999999999999999 is out of range",
         u"99999999999999999999 は64ビット整数の範囲外です"_s},
        {"a song that is no object", [] { entry_song_id(Value(Array{})); },
         ErrorKind::EntryNotObject, "the entry is an array, not an object",
         u"曲データが配列で、オブジェクトではありません"_s},
        {"no next song number", [] { suggest_next_id({entry_with("song_id", Value(INT64_MAX))}); },
         ErrorKind::NoNextSongId, "song_id 9223372036854775807 leaves no next song number",
         u"song_id 9223372036854775807 の次の番号はありません"_s},
        {"missing key", [] { throw_if_unsaveable({entry_with("song_id", Value(1))}); },
         ErrorKind::MissingKey, "song entry 1 (song_id 1) lacks the key 'title'",
         u"1 番目の曲（song_id 1）にキー 'title' がありません"_s},
        {"saved entry not an object",
         [] {
             // DEFAULT_ENTRY raises nothing as entry 1, so the failure names entry 2; entries are
             // counted from 1.
             throw_if_unsaveable({Value(DEFAULT_ENTRY), Value(1)});
         },
         ErrorKind::EntryNotObject, "song entry 2 is not an object",
         u"2 番目の曲データがオブジェクトではありません"_s},
        {"no file", [] { DocumentSession().save(); }, ErrorKind::NoFile, "no file to save to",
         u"保存先のファイルが決まっていません"_s},
        {"changed on disk",
         [] {
             write_bytes(u"t.json"_s, R"({"data_ver": 1, "data": []})");
             DocumentSession session;
             session.open(u"t.json"_s);
             // The file changes between open and save; with refuse_if_changed set, the save throws
             // ChangedOnDisk.
             write_bytes(u"t.json"_s, R"({"data_ver": 2, "data": []})");
             SaveOptions options;
             options.refuse_if_changed = true;
             session.save(options);
         },
         ErrorKind::ChangedOnDisk, "t.json: changed on disk since it was read; nothing written",
         u"t.json: 読み込んだ後に他のプログラムによって変更されたため、何も書き込んでいません"_s},
    };
    // Every case runs even when an earlier one fails, because expect_worded uses only EXPECT
    // checks.
    expect_worded(cases);
}

// The holder as the lock names it: this test's own process.
TEST(FailureTexts, LockedNamesTheHolderInBothLanguages) {
    // The holder's process id, host and program are read back from the lock itself, so the
    // expected texts do not depend on the machine.
    write_bytes(u"t.json"_s, R"({"data_ver": 1, "data": []})");
    QLockFile held(u"t.json.lock"_s);
    ASSERT_TRUE(held.tryLock(0));
    qint64 pid = 0;
    QString host, program;
    ASSERT_TRUE(held.getLockInfo(&pid, &host, &program));
    // When the lock records no program name, both the English and the Japanese are expected to say
    // "another program".
    if (program.isEmpty()) program = u"another program"_s;
    const Worded w = worded([] {
        DocumentSession session;
        session.hold_lock(u"t.json"_s, 0);
    });
    EXPECT_EQ(w.kind, ErrorKind::Locked);
    EXPECT_EQ(w.english, "t.json: locked by " + program.toStdString() + " (process " +
                             std::to_string(pid) + " on " + host.toStdString() +
                             "); nothing written");
    EXPECT_EQ(
        w.japanese.toStdString(),
        QString(u"t.json: "_s + program + u"（"_s + host + u" のプロセス "_s +
                QString::number(pid) + u"）が使用中（ロック中）のため、何も書き込んでいません"_s)
            .toStdString());
}

// The system's reason by its code: the common ones in Japanese, others in the system's words.
TEST(FailureTexts, OsErrorsByTheirCode) {
    // Each listed errno maps to a fixed Japanese phrase, and EACCES and EPERM share one.
    const struct {
        int code;
        QString text;
    } cases[] = {
        {EACCES, u"権限がありません"_s},
        {EPERM, u"権限がありません"_s},
        {ENOENT, u"ファイルが見つかりません"_s},
        {ENOSPC, u"ディスクがいっぱいです"_s},
        {EROFS, u"読み取り専用のファイルシステムです"_s},
        {EISDIR, u"フォルダです"_s},
        {EEXIST, u"同じ名前のものが既にあります"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os_error_text(c.code, u"Some system text"_s), c.text) << c.code;
    // Code 0 and codes missing from the table, such as ENOTSUP, fall back to the system text
    // given.
    EXPECT_EQ(os_error_text(0, u"Some system text"_s), u"Some system text"_s);
    EXPECT_EQ(os_error_text(ENOTSUP, u"Operation not supported"_s), u"Operation not supported"_s);
}

// The file steps' failures: the tool's English as it was, the window's Japanese from the facts.
TEST(FailureTexts, FileStepsInBothLanguages) {
#ifdef Q_OS_UNIX
    // The name is 305 characters, longer than the usual 255-byte limit for a single name on POSIX
    // file systems.
    const QString long_name = QString(300, u'a') + u".json"_s;
    write_bytes(u"victim.json"_s, "theirs");
    // QFile::link does not overwrite an existing name, so any config.json is removed first.
    QFile::remove(u"config.json"_s);
    ASSERT_TRUE(QFile::link(u"victim.json"_s, u"config.json"_s));
    write_bytes(u"t.json"_s, R"({"data_ver": 1, "data": []})");
    QDir().rmdir(u"t.json.lock"_s);
    ASSERT_TRUE(QDir().mkdir(u"t.json.lock"_s));
    const Case cases[] = {
        {"name too long", [&] { check_name_fits(long_name); }, ErrorKind::NameTooLong,
         long_name.toStdString() + ": File name too long",
         long_name + u": ファイル名が長すぎます"_s},
        {"a link at a name of our own", [] { replace_own_file(u"config.json"_s, "mine"); },
         ErrorKind::SymbolicLink, "config.json: is a symbolic link; not followed",
         u"config.json: シンボリックリンクです。このプログラムのファイルはリンクを通して書き込みません"_s},
        {"a folder at the lock's name",
         [] {
             DocumentSession session;
             session.hold_lock(u"t.json"_s, 0);
         },
         ErrorKind::LockNameNotRegular,
         "t.json: cannot create the lock file t.json.lock: not a regular file",
         u"t.json: ロックファイル t.json.lock を作成できません: 通常のファイルではありません"_s},
    };
    expect_worded(cases);
    QDir().rmdir(u"t.json.lock"_s);
#else
    GTEST_SKIP() << "links and name limits are POSIX cases";
#endif
}

// A failed backup's reason, as Save's question words it: the system's number where it is known,
// Qt's own words where only Qt said why, its code where it said nothing.
TEST(FailureTexts, ABackupsReasonByWhatTheSystemSaid) {
    // A non-zero os_error picks the Japanese phrase; a zero one falls back to Qt's text; with
    // neither, the QFileDevice code picks a fixed phrase.
    const auto reason = [](int os_error, const QString& text, int file_error) {
        return window_reason(
            FileError(u"b.json: x"_s,
                      file_facts(ErrorKind::CannotWrite, u"b.json"_s, os_error, text, file_error)));
    };
    EXPECT_EQ(reason(ENOSPC, u"No space left on device"_s, 0),
              u"b.json: 書き込めません: ディスクがいっぱいです"_s);
    EXPECT_EQ(reason(0, u"File too large"_s, QFileDevice::WriteError),
              u"b.json: 書き込めません: File too large"_s);
    EXPECT_EQ(reason(0, QString(), QFileDevice::ResourceError),
              u"b.json: 書き込めません: ディスクの空きなど、必要な資源が足りません"_s);
    // CannotOpen gives the verb 開けません where CannotWrite gives 書き込めません.
    EXPECT_EQ(window_reason(FileError(u"b.json: x"_s,
                                      file_facts(ErrorKind::CannotOpen, u"b.json"_s, EACCES))),
              u"b.json: 開けません: 権限がありません"_s);
}

// A table that does not parse names the newest backup beside it in both languages.
TEST(FailureTexts, ATornTableNamesItsNewestBackup) {
    write_bytes(u"t.json"_s, R"({"data": [)");
    // The backup is named for the current time next to t.json, where the failed open is expected
    // to find it and name it.
    const QString backup = backup_path_for(u"t.json"_s, QDateTime::currentDateTime());
    write_bytes(backup, R"({"data_ver": 1, "data": []})");
    const Worded w = worded([] {
        DocumentSession session;
        session.open(u"t.json"_s);
    });
    // Removed right after the open, before any checks run, so the backup is not left behind.
    QFile::remove(backup);
    EXPECT_EQ(w.kind, ErrorKind::CutShort);
    EXPECT_EQ(w.english,
              "t.json: the file ends before the JSON text is complete at line 1, "
              "column 11 (the newest backup beside it: " +
                  backup.toStdString() + ")");
    EXPECT_EQ(
        w.japanese.toStdString(),
        QString(
            u"t.json: JSON の途中でファイルが終わっています（1 行 11 列）（隣にある最新のバックアップ: "_s +
            backup + u"）"_s)
            .toStdString());
}

// A failure without facts (the window's own checks, already in its language) says its text.
TEST(FailureTexts, AFailureWithoutFactsSaysItsText) {
    // With no facts attached, the text is returned unchanged, whether it is an Error already in
    // Japanese or a plain std::runtime_error.
    EXPECT_EQ(window_reason(Error("SPB_level は 0〜99 で入力してください")),
              u"SPB_level は 0〜99 で入力してください"_s);
    EXPECT_EQ(window_reason(std::runtime_error("plain")), u"plain"_s);
}

}  // namespace
}  // namespace mde::test
