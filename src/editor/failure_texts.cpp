// The window's wording of the core's failures, each kind once, in Japanese.
#include "editor/failure_texts.h"

#include <QFileDevice>
#include <QStringList>
#include <QStringView>
#include <cerrno>

#include "database/song_texts.h"
#include "json/json_reader.h"
#include "text/text.h"

namespace mde {
namespace {

// A reason naming its file: %1 the file, %2 the reason.
constexpr QStringView IN_FILE = u"%1: %2";
// %1: the reason, %2 the line, %3 the column.
constexpr QStringView AT_PLACE = u"%1（%2 行 %3 列）";

// Takes no argument; window_reason puts the file's path in front of it through IN_FILE when the
// facts carry one.
constexpr QStringView NOT_REGULAR_FILE = u"通常のファイルではありません";
// %1: the system's reason.
constexpr QStringView CANNOT_OPEN = u"開けません: %1";
// %1: the system's reason, which reason_words takes from file_error_text or os_error_text.
constexpr QStringView CANNOT_READ = u"読み込めません: %1";
// %1: the folder, %2 the system's reason.
constexpr QStringView CANNOT_CREATE_IN = u"%1 にファイルを作成できません: %2";
constexpr QStringView CANNOT_WRITE = u"書き込めません: %1";
// Takes no argument; the path is added in front by window_reason, as for the other file reasons.
constexpr QStringView SYMBOLIC_LINK =
    u"シンボリックリンクです。このプログラムのファイルはリンクを通して書き込みません";
constexpr QStringView NAME_TOO_LONG = u"ファイル名が長すぎます";

// reason_words picks this one when the facts carry a path, and BOM_IN_TEXT when the path is empty.
constexpr QStringView BOM_IN_FILE =
    u"ファイルの先頭にバイトオーダーマーク（BOM）があります。BOM は使えません";
constexpr QStringView BOM_IN_TEXT =
    u"テキストの先頭にバイトオーダーマーク（BOM）があります。BOM は使えません";
// The same choice as for the byte order mark: a path picks FILE_CUT_SHORT, no path picks
// TEXT_CUT_SHORT. Both are then given their place by at_place.
constexpr QStringView FILE_CUT_SHORT = u"JSON の途中でファイルが終わっています";
constexpr QStringView TEXT_CUT_SHORT = u"JSON の途中でテキストが終わっています";
// %1: the character's code in hexadecimal.
constexpr QStringView CONTROL_CHARACTER = u"文字列の中に制御文字 U+%1 があります";
// %1: the deepest nesting read.
constexpr QStringView NESTING_TOO_DEEP = u"入れ子が %1 段より深くなっています";
// %1: the number's text.
constexpr QStringView INVALID_NUMBER = u"数値 %1 は使えません（NaN、Infinity、-Infinity のみ可）";

// window_reason never puts the file in front of this reason, even when the facts carry a path.
constexpr QStringView SHAPE = u"JSONフォーマットが不正です（{data_ver, data: []} 必須）";
// %1: the entry's position (from 1).
constexpr QStringView ENTRY_NOT_OBJECT = u"%1 番目の曲データがオブジェクトではありません";
// %1: the value as the song-id rule quotes it.
constexpr QStringView VALUE_NOT_OBJECT = u"曲データが%1で、オブジェクトではありません";
// %1: the entry's position, %2 its song_id.
constexpr QStringView ENTRY_BAD_ID = u"%1 番目の曲の song_id が整数ではありません: %2";
// %1: the entry's position (from 1), %2 the value as value_words gives it; OUT_OF_RANGE serves
// facts that name no entry.
constexpr QStringView ENTRY_ID_OUT_OF_RANGE =
    u"%1 番目の曲の song_id が64ビット整数の範囲外です: %2";
// %1: the value.
constexpr QStringView NOT_INTEGER = u"%1 は整数ではありません";
constexpr QStringView OUT_OF_RANGE = u"%1 は64ビット整数の範囲外です";
// %1: the largest song number.
constexpr QStringView NO_NEXT_SONG_ID = u"song_id %1 の次の番号はありません";
// Save's refusal of an entry without a known key: %1 the entry's position, %2 its song_id, %3
// the key; without a song_id the entry is named by its position alone (%2 the key).
constexpr QStringView MISSING_KEY = u"%1 番目の曲（song_id %2）にキー '%3' がありません";
// Chosen when the facts' value is empty, that is, when the entry has no song_id to name it by.
constexpr QStringView MISSING_KEY_NO_ID = u"%1 番目の曲にキー '%2' がありません";
constexpr QStringView NO_FILE = u"保存先のファイルが決まっていません";
// %1: the holder.
constexpr QStringView LOCKED_BY = u"%1が使用中（ロック中）のため、何も書き込んでいません";
// %1: the program, %2 its process id, %3 its host.
constexpr QStringView HOLDER = u"%1（%3 のプロセス %2）";
// holder_words puts these two in place of an empty program or host; the process number is always
// shown.
constexpr QStringView HOLDER_PROGRAM_UNKNOWN = u"別のプログラム";
constexpr QStringView HOLDER_HOST_UNKNOWN = u"不明なホスト";
// %1: the lock file.
constexpr QStringView HOLDER_UNKNOWN = u"別のプログラム（%1 を参照）";
// Used for LockNotMade when no system error number is known; otherwise LOCK_REFUSED, which adds
// the system's reason.
constexpr QStringView LOCK_NOT_MADE = u"ロックファイル %1 を作成できません";
// %1: the lock file.
constexpr QStringView LOCK_NAME_NOT_REGULAR =
    u"ロックファイル %1 を作成できません: 通常のファイルではありません";
// %1: the lock file, %2 the system's reason.
constexpr QStringView LOCK_REFUSED = u"ロックファイル %1 を作成できません: %2";
constexpr QStringView CHANGED_ON_DISK =
    u"読み込んだ後に他のプログラムによって変更されたため、何も書き込んでいません";
// Used when the backup failure has no system reason; otherwise BACKUP_FAILED_BECAUSE.
constexpr QStringView BACKUP_FAILED = u"バックアップに失敗したため、何も書き込んでいません";
// %1: what the backup failed on.
constexpr QStringView BACKUP_FAILED_BECAUSE =
    u"バックアップに失敗したため、何も書き込んでいません（%1）";
// After a table that does not parse: %1 the newest backup beside it.
constexpr QStringView NEWEST_BACKUP = u"（隣にある最新のバックアップ: %1）";

// The save preview on the status line: %1 the changes, "、" between them.
constexpr QStringView SAVE_WILL_CHANGE = u"保存すると次の点が変わります: %1";
// %1: the member's key.
constexpr QStringView PREVIEW_DROPPED = u"トップレベルのメンバー %1 は保存されません";
// %1: where the number stands, %2 its text, %3 what a save writes.
constexpr QStringView PREVIEW_NUMBER = u"%1 の数値 %2 は %3 として保存されます";
// %1: how many changes are not named.
constexpr QStringView PREVIEW_MORE = u"ほか %1 件";
// At most this many changes are named. With five changes, three are named and "ほか 2 件" follows;
// with three or fewer, all are named.
constexpr qsizetype PREVIEW_NAMED = 3;

// Qt's reason for a failed file step where the system's number is not known: Qt's own words,
// which name the system's reason (a full disk, a file size limit), where it gave them.
QString file_error_text(int file_error, const QString& os_text) {
    // Any text the caller already has wins over the table below, whatever the error code.
    if (!os_text.isEmpty()) return os_text;
    switch (QFileDevice::FileError(file_error)) {
        case QFileDevice::ReadError:
            return QStringLiteral("読み込みエラーです");
        case QFileDevice::WriteError:
            return QStringLiteral("書き込みエラーです");
        case QFileDevice::OpenError:
            return QStringLiteral("開けませんでした");
        case QFileDevice::ResourceError:
            return QStringLiteral("ディスクの空きなど、必要な資源が足りません");
        case QFileDevice::PermissionsError:
            return QStringLiteral("権限がありません");
        case QFileDevice::RenameError:
            return QStringLiteral("名前を変更できません");
        case QFileDevice::ResizeError:
            return QStringLiteral("サイズを変更できません");
        default:
            break;
    }
    // A FileError value the table does not word, or one outside the enum, is shown as its bare
    // number.
    return QStringLiteral("エラー番号 %1").arg(file_error);
}

// A stopped reading's own words, without its place.
QStringView fault_words(ReadFault fault) {
    // ReadFault::None, Handler and Syntax have no words of their own and end in the general syntax
    // message after the switch. So does any value outside the enum.
    switch (fault) {
        case ReadFault::DocumentEmpty:
            return u"JSON が空です";
        case ReadFault::RootNotSingular:
            return u"JSON の値の後に余分なテキストがあります";
        case ReadFault::ValueInvalid:
            return u"値が不正です";
        case ReadFault::ObjectMissName:
            return u"オブジェクトのメンバー名がありません";
        case ReadFault::ObjectMissColon:
            return u"メンバー名の後にコロンがありません";
        case ReadFault::ObjectMissCommaOrCurlyBracket:
            return u"オブジェクトにコンマか '}' がありません";
        case ReadFault::ArrayMissCommaOrSquareBracket:
            return u"配列にコンマか ']' がありません";
        case ReadFault::UnicodeEscapeInvalidHex:
            return u"\\u エスケープの16進数字が不正です";
        case ReadFault::UnicodeSurrogateInvalid:
            return u"\\u エスケープのサロゲートペアが不正です";
        case ReadFault::EscapeInvalid:
            return u"文字列のエスケープが不正です";
        case ReadFault::MissQuotationMark:
            return u"文字列を閉じる引用符がありません";
        case ReadFault::InvalidEncoding:
            return u"UTF-8 として不正なバイトがあります";
        case ReadFault::NumberTooBig:
            return u"数値が double の範囲を超えています";
        case ReadFault::NumberMissFraction:
            return u"小数点の後に数字がありません";
        case ReadFault::NumberMissExponent:
            return u"指数に数字がありません";
        case ReadFault::NulByte:
            return u"テキストに NUL バイトがあります";
        case ReadFault::LoneSurrogateInString:
            return u"文字列に対のないサロゲートのエスケープがあります";
        case ReadFault::LoneSurrogateInKey:
            return u"キーに対のないサロゲートのエスケープがあります";
        case ReadFault::None:
        case ReadFault::Handler:
        case ReadFault::Syntax:
            break;
    }
    return u"構文エラーです";
}

// A stored value as the song-id rule quotes it; a container by its kind.
QString value_words(const std::string& value) {
    // The song-id rule writes containers as fixed marker texts, so these are compared as they are;
    // any other value is shown as its own UTF-8 text.
    if (value == TEXT_AN_ARRAY) return QStringLiteral("配列");
    if (value == TEXT_AN_OBJECT) return QStringLiteral("オブジェクト");
    return text_from_utf8(value);
}

QString holder_words(const ErrorFacts& f) {
    // Without a known holder, the reason points the user at the lock file instead of a program.
    if (!f.holder.known) return HOLDER_UNKNOWN.arg(f.lock_path);
    const LockHolder& h = f.holder;
    return HOLDER.arg(h.program.isEmpty() ? HOLDER_PROGRAM_UNKNOWN.toString() : h.program,
                      QString::number(h.process),
                      h.host.isEmpty() ? HOLDER_HOST_UNKNOWN.toString() : h.host);
}

// Turns the zero-based entry into a position from 1: entry 0 reads "1". Callers first check that
// f.entry has a value.
QString entry_number(const ErrorFacts& f) { return QString::number(*f.entry + 1); }

QString at_place(const ErrorFacts& f, QStringView words) {
    if (f.line == 0) return words.toString();
    return AT_PLACE.arg(words.toString(), QString::number(f.line), QString::number(f.column));
}

// The reason without the file it names; empty for a failure the table has no words for.
QString reason_words(const ErrorFacts& f) {
    // Qt's file error is used only when there is no errno value but a Qt code is set. Otherwise
    // os_error_text runs, and for errno 0 it returns os_text as it is, which may be empty.
    const QString os = f.os_error == 0 && f.file_error != 0
                           ? file_error_text(f.file_error, f.os_text)
                           : os_error_text(f.os_error, f.os_text);
    switch (f.kind) {
        case ErrorKind::Unknown:
            // The empty result makes window_reason show the exception's own text.
            return {};
        case ErrorKind::NotRegularFile:
            return NOT_REGULAR_FILE.toString();
        case ErrorKind::CannotOpen:
            return CANNOT_OPEN.arg(os);
        case ErrorKind::CannotRead:
            return CANNOT_READ.arg(os);
        case ErrorKind::CannotCreate:
            return CANNOT_CREATE_IN.arg(f.path, os);
        case ErrorKind::CannotWrite:
            return CANNOT_WRITE.arg(os);
        case ErrorKind::SymbolicLink:
            return SYMBOLIC_LINK.toString();
        case ErrorKind::NameTooLong:
            return NAME_TOO_LONG.toString();
        case ErrorKind::ByteOrderMark:
            return (f.path.isEmpty() ? BOM_IN_TEXT : BOM_IN_FILE).toString();
        case ErrorKind::Syntax:
            // A fault without words of its own reads as a general syntax error, at its place when
            // one is known.
            return at_place(f, fault_words(f.fault));
        case ErrorKind::CutShort:
            return at_place(f, f.path.isEmpty() ? TEXT_CUT_SHORT : FILE_CUT_SHORT);
        case ErrorKind::ControlCharacter:
            return at_place(f, CONTROL_CHARACTER.arg(QString::fromStdString(f.value)));
        case ErrorKind::NestingTooDeep:
            return at_place(f, NESTING_TOO_DEEP.arg(QString::number(f.limit)));
        case ErrorKind::InvalidNumber:
            return at_place(f, INVALID_NUMBER.arg(text_from_utf8(f.value)));
        case ErrorKind::BadShape:
            return SHAPE.toString();
        case ErrorKind::EntryNotObject:
            // With an entry index the message names its position; without one it quotes the value
            // itself.
            if (f.entry) return ENTRY_NOT_OBJECT.arg(entry_number(f));
            return VALUE_NOT_OBJECT.arg(value_words(f.value));
        case ErrorKind::SongIdNotInteger:
            if (f.entry) return ENTRY_BAD_ID.arg(entry_number(f), value_words(f.value));
            return NOT_INTEGER.arg(value_words(f.value));
        case ErrorKind::SongIdOutOfRange:
            if (f.entry) return ENTRY_ID_OUT_OF_RANGE.arg(entry_number(f), value_words(f.value));
            return OUT_OF_RANGE.arg(value_words(f.value));
        case ErrorKind::NoNextSongId:
            return NO_NEXT_SONG_ID.arg(QString::fromStdString(f.value));
        case ErrorKind::MissingKey:
            // Without an entry, the reason is just the quoted key.
            if (!f.entry) return QStringLiteral("'%1'").arg(text_from_utf8(f.key));
            // An empty value means the entry has no song_id, so its position alone names it.
            if (f.value.empty())
                return MISSING_KEY_NO_ID.arg(entry_number(f), text_from_utf8(f.key));
            return MISSING_KEY.arg(entry_number(f), value_words(f.value), text_from_utf8(f.key));
        case ErrorKind::NoFile:
            return NO_FILE.toString();
        case ErrorKind::Locked:
            return LOCKED_BY.arg(holder_words(f));
        case ErrorKind::LockNotMade:
            // os is only worth showing when an errno value exists; otherwise the lock file's name
            // alone is given.
            if (f.os_error != 0) return LOCK_REFUSED.arg(f.lock_path, os);
            return LOCK_NOT_MADE.arg(f.lock_path);
        case ErrorKind::LockNameNotRegular:
            return LOCK_NAME_NOT_REGULAR.arg(f.lock_path);
        case ErrorKind::ChangedOnDisk:
            return CHANGED_ON_DISK.toString();
        case ErrorKind::BackupFailed:
            // os is empty when there is neither an error number nor a system text.
            if (os.isEmpty()) return BACKUP_FAILED.toString();
            return BACKUP_FAILED_BECAUSE.arg(os);
    }
    // Reached only by a kind outside the enum. It is worded as Unknown is, so window_reason falls
    // back to the text.
    return {};
}

}  // namespace

QString os_error_text(int os_error, const QString& os_text) {
    // Errno 0 gives the caller's text unchanged, and the result may be empty; reason_words relies
    // on that for BackupFailed.
    switch (os_error) {
        case 0:
            return os_text;
        case EACCES:
        case EPERM:
            return QStringLiteral("権限がありません");
        case ENOENT:
            return QStringLiteral("ファイルが見つかりません");
        case ENOSPC:
            return QStringLiteral("ディスクがいっぱいです");
#ifdef EDQUOT
        // Compiled only where the platform's errno header defines EDQUOT.
        case EDQUOT:
            return QStringLiteral("ディスクの使用量の上限に達しています");
#endif
        case EROFS:
            return QStringLiteral("読み取り専用のファイルシステムです");
        case EISDIR:
            return QStringLiteral("フォルダです");
        case ENOTDIR:
            return QStringLiteral("パスの途中がフォルダではありません");
        case EEXIST:
            return QStringLiteral("同じ名前のものが既にあります");
        case ENAMETOOLONG:
            return QStringLiteral("名前が長すぎます");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("開いているファイルが多すぎます");
        case EIO:
            return QStringLiteral("入出力エラーです");
        case EBUSY:
            return QStringLiteral("使用中です");
        case EFBIG:
            return QStringLiteral("ファイルが大きすぎます");
        case ELOOP:
            return QStringLiteral("シンボリックリンクが多すぎます");
        default:
            break;
    }
    // For a code the table does not word, the system's own text is used when there is one, and
    // otherwise the number.
    if (!os_text.isEmpty()) return os_text;
    return QStringLiteral("エラー番号 %1").arg(os_error);
}

QString save_preview_text(const SavePreview& preview) {
    // Dropped members are listed first, then rewritten numbers, so truncation at PREVIEW_NAMED
    // keeps the dropped members first.
    QStringList changes;
    for (const std::string& key : preview.dropped_members)
        changes << PREVIEW_DROPPED.arg(text_from_utf8(json_quote(cut_for_message(key))));
    for (const SavePreview::RewrittenNumber& n : preview.rewritten_numbers) {
        QStringList where;
        for (const std::string& step : n.where) where << text_from_utf8(cut_for_message(step));
        // The number's path is joined with '/': a path of "data", "3", "volume" reads
        // "data/3/volume". Its text is shortened, but the written value is shown whole.
        changes << PREVIEW_NUMBER.arg(where.join(u'/'), text_from_utf8(cut_for_message(n.text)),
                                      text_from_utf8(n.written));
    }
    // An empty result tells the caller that the save loses nothing.
    if (changes.isEmpty()) return {};
    // With five changes, more is 2: the list is cut to three and "ほか 2 件" is appended, for four
    // parts joined by "、".
    const qsizetype more = changes.size() - PREVIEW_NAMED;
    if (more > 0) {
        changes.resize(PREVIEW_NAMED);
        changes << PREVIEW_MORE.arg(QString::number(more));
    }
    return SAVE_WILL_CHANGE.arg(changes.join(u"、"));
}

QString window_reason(const ErrorFacts& facts, const QString& text) {
    // Every failure goes through the same table; an empty result leaves the exception's own text
    // as the reason.
    QString words = reason_words(facts);
    if (words.isEmpty()) return text;
    // The newest backup's note is added before the file prefix, so it stays inside the reason.
    if (!facts.newest_backup.isEmpty()) words += NEWEST_BACKUP.arg(facts.newest_backup);
    // These name their folder or no file at all.
    if (facts.path.isEmpty() || facts.kind == ErrorKind::BadShape ||
        facts.kind == ErrorKind::CannotCreate)
        return words;
    // The reason is prefixed with its file, as in "path: reason".
    return IN_FILE.arg(facts.path, words);
}

QString window_reason(const std::exception& e) {
    // facts_of supplies the structured facts; e.what(), read as UTF-8, is the fallback text for a
    // failure the table cannot word.
    return window_reason(facts_of(e), QString::fromUtf8(e.what()));
}

}  // namespace mde
