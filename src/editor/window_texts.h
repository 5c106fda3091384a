// The window's own texts, titles, file filters and log prefixes, each in exactly one place.
#pragma once

#include <QString>

namespace mde {

inline const QString APP_TITLE = QStringLiteral("Quavrel music_data.json エディタ");

// Menu and widgets.
inline const QString MENU_FILE = QStringLiteral("ファイル");
inline const QString MENU_OPEN = QStringLiteral("開く...");
inline const QString MENU_SAVE = QStringLiteral("保存");
inline const QString MENU_SAVE_ACCEL = QStringLiteral("Ctrl+S");
inline const QString MENU_QUIT = QStringLiteral("終了");
inline const QString MENU_EDIT = QStringLiteral("編集");
// The edit menu's items, alone while there is nothing to undo or redo, else with the step's name.
inline const QString MENU_UNDO = QStringLiteral("元に戻す");
inline const QString MENU_REDO = QStringLiteral("やり直し");
inline const QString MENU_UNDO_STEP = QStringLiteral("元に戻す: %1");
inline const QString MENU_REDO_STEP = QStringLiteral("やり直し: %1");
inline const QString MENU_HELP = QStringLiteral("ヘルプ");
inline const QString MENU_SHORTCUTS = QStringLiteral("キーボードショートカット");
inline const QString MENU_ABOUT = QStringLiteral("バージョン情報");
// What each shortcut does, as the shortcuts dialog lists it.
inline const QString KEYS_OPEN = QStringLiteral("JSONファイルを開く");
inline const QString KEYS_SAVE = QStringLiteral("JSONを保存");
inline const QString KEYS_QUIT = QStringLiteral("終了");
inline const QString KEYS_NEW = QStringLiteral("新規楽曲追加");
inline const QString KEYS_SEARCH = QStringLiteral("検索欄へ移動");
inline const QString KEYS_DELETE = QStringLiteral("曲一覧で選んだ曲データを削除");
inline const QString KEYS_UNDO = QStringLiteral("表の変更を元に戻す（入力欄では入力を元に戻す）");
inline const QString KEYS_REDO = QStringLiteral("元に戻した表の変更をやり直す");
// The names of the table's steps (%1: the song's song_id): leaving a song writes the form
// into it, the same with a BMS chart's texts imported, Save one updating or adding, Delete,
// the sort.
inline const QString STEP_WRITE_BACK = QStringLiteral("曲 %1 の変更");
inline const QString STEP_BMS_IMPORT = QStringLiteral("曲 %1 へのBMS取り込み");
inline const QString STEP_UPDATE = QStringLiteral("曲 %1 の更新");
inline const QString STEP_ADD = QStringLiteral("曲 %1 の追加");
inline const QString STEP_DELETE = QStringLiteral("曲 %1 の削除");
inline const QString STEP_SORT = QStringLiteral("song_idで並び替え");
// The status line after a step is undone or redone (%1: its name).
inline const QString STATUS_UNDONE = QStringLiteral("元に戻しました: %1");
inline const QString STATUS_REDONE = QStringLiteral("やり直しました: %1");
// The version information: %1 the version, %2 the license, %3 the version of Qt in use.
inline const QString ABOUT_TEXT = QStringLiteral("music-data-editor %1\nライセンス: %2\nQt %3");
// Wrong use of the command line (the program takes at most one file), on standard error.
inline const QString EDITOR_USAGE = QStringLiteral("usage: music-data-editor [FILE]");
inline const QString MENU_RESTORE_BACKUP = QStringLiteral("バックアップから復元...");

// The restore dialog: its title, hint, columns, button and what a row says of an unreadable
// backup; what the status line says when there is nothing to list, and after a backup is loaded
// (%1: the backup's file name).
inline const QString RESTORE_TITLE = QStringLiteral("バックアップから復元");
inline const QString RESTORE_HINT = QStringLiteral(
    "選んだバックアップを開いている表の未保存の内容として読み込みます。"
    "保存するまでファイルは変わりません（保存の前にもバックアップが作られます）。"
    "追加・削除・変更は、そのバックアップから開いている表への違いです。");
inline const QString RESTORE_COLUMN_TIME = QStringLiteral("日時");
inline const QString RESTORE_COLUMN_SIZE = QStringLiteral("サイズ");
inline const QString RESTORE_COLUMN_SONGS = QStringLiteral("曲数");
inline const QString RESTORE_COLUMN_ADDED = QStringLiteral("追加");
inline const QString RESTORE_COLUMN_REMOVED = QStringLiteral("削除");
inline const QString RESTORE_COLUMN_CHANGED = QStringLiteral("変更");
inline const QString RESTORE_BUTTON = QStringLiteral("復元");
inline const QString RESTORE_UNREADABLE = QStringLiteral("読み込めません");
inline const QString STATUS_NO_TABLE_FOR_BACKUPS =
    QStringLiteral("ファイルが開かれていないため、バックアップはありません");
inline const QString STATUS_NO_BACKUPS = QStringLiteral("バックアップがありません");
inline constexpr QStringView STATUS_BACKUP_LOADED = u"バックアップ %1 を読み込みました（未保存）";
inline const QString LABEL_SORT = QStringLiteral("並び替え");
inline const QString LABEL_SEARCH = QStringLiteral("検索");
inline const QString BTN_OPEN_JSON = QStringLiteral("JSONを開く...");
inline const QString BTN_NEW = QStringLiteral("新規楽曲追加");
inline const QString BTN_SAVE_ONE = QStringLiteral("変更を一時保存");
inline const QString BTN_DELETE = QStringLiteral("曲データの削除");
inline const QString BTN_SORT_ID = QStringLiteral("song_idで並び替え");
inline const QString BTN_SAVE_JSON = QStringLiteral("JSONを保存");
inline const QString BTN_OPEN_LOG = QStringLiteral("ログを開く");
// %1: the next free song number, "-" when there is none.
inline const QString NEXT_ID_LABEL = QStringLiteral("次の空き song_id: %1");
inline const QString NEXT_ID_NONE = NEXT_ID_LABEL.arg(QStringLiteral("-"));
inline const QString SONG_LIST_NAME = QStringLiteral("曲一覧");

// Dialogs.
inline const QString TITLE_ERROR = QStringLiteral("エラー");
inline const QString TITLE_CONFIRM = QStringLiteral("確認");
inline const QString OPEN_DIALOG_TITLE = QStringLiteral("music_data.json を選択");
inline const QString SAVE_DIALOG_TITLE = QStringLiteral("保存先を選択");
inline const QString FILTER_JSON = QStringLiteral("JSON");
inline const QString FILTER_JSON_PATTERN = QStringLiteral("*.json");
inline const QString FILTER_ALL = QStringLiteral("すべて");
inline const QString FILTER_ALL_PATTERN = QStringLiteral("*.*");
inline const QString SAVE_DEFAULT_SUFFIX = QStringLiteral("json");
// The question before unsaved changes would be lost, and its three buttons.
inline const QString MSG_UNSAVED_CHANGES =
    QStringLiteral("保存されていない変更があります。保存しますか？");
inline const QString BTN_CHOICE_SAVE = QStringLiteral("保存");
inline const QString BTN_CHOICE_DISCARD = QStringLiteral("破棄");
inline const QString BTN_CHOICE_CANCEL = QStringLiteral("キャンセル");
// The question before a new song typed after New would be left, and its first button (the
// other two are the unsaved question's).
inline const QString MSG_DRAFT_NOT_ADDED =
    QStringLiteral("新しい曲はまだ追加されていません。追加しますか？");
inline const QString BTN_CHOICE_ADD = QStringLiteral("追加");
inline const QString MSG_LOAD_FAILED = QStringLiteral("JSONの読み込みに失敗しました。");
inline const QString MSG_SAVE_FAILED = QStringLiteral("保存に失敗しました。");
inline const QString MSG_SORT_FAILED = QStringLiteral("並び替えに失敗しました。");
inline const QString MSG_REQUIRED =
    QStringLiteral("必須項目（title/artist/genre/bga_filename）は空にできません。");
// %1: the song number taken.
inline const QString MSG_EXISTS = QStringLiteral("song_id %1 は既に存在します。");
// %1: the field's key.
inline const QString MSG_NOT_INTEGER = QStringLiteral("%1 は整数で入力してください");
inline const QString MSG_LEVEL_RANGE = QStringLiteral("%1 は 0〜99 で入力してください");
// Save's question when another program changed the file since it was loaded or last saved.
inline const QString MSG_CHANGED_ON_DISK =
    QStringLiteral("ファイルは他のプログラムによって変更されています。上書きしますか？");
// Save's question when the backup of the previous version cannot be made: %1 the reason.
inline const QString MSG_SAVE_WITHOUT_BACKUP =
    QStringLiteral("バックアップを作成できませんでした（%1）。バックアップなしで保存しますか？");
// The list's refusal of an entry it cannot show, in the core's language: %1 its position.
inline const QString ERR_LIST_ENTRY_NOT_OBJECT =
    QStringLiteral("entry %1 of the song table is not an object");

// Status line.
inline const QString STATUS_READY = QStringLiteral("準備完了");
inline const QString STATUS_LOADED = QStringLiteral("読み込み完了");
// After a Load whose song numbers repeat: %1 the first of them, ", " between.
inline const QString STATUS_REPEATED_SONG_IDS = QStringLiteral("song_id の重複があります: %1");
inline constexpr int STATUS_REPEATED_NAMED = 5;  // numbers the status line names at most
inline const QString STATUS_SAVED = QStringLiteral("保存しました");
inline const QString STATUS_SAVE_FAILED = QStringLiteral("保存に失敗しました");
// A search hides the song the form holds edits of: the form stays with it.
inline const QString STATUS_EDITED_SONG_HIDDEN =
    QStringLiteral("編集中の曲は一覧に表示されていません");
inline const QString STATUS_SAVE_DECLINED =
    QStringLiteral("保存を中止しました（ファイルには何も書き込んでいません）");
// The window stays after 保存 in the close question while the form holds a new song that no
// entry has yet: Save writes the entries as they stand, which leaves it out.
inline const QString STATUS_NEW_SONG_NOT_ADDED =
    QStringLiteral("新しい曲はまだ追加されていません（「変更を一時保存」で追加できます）");
inline const QString STATUS_SORTED = QStringLiteral("song_idで並び替えました");
inline const QString STATUS_NEW =
    QStringLiteral("新規作成モード（必要項目を入力して『変更を保存』）");
inline const QString STATUS_ADDED = QStringLiteral("1曲を追加しました");
inline const QString STATUS_UPDATED = QStringLiteral("1曲を更新しました");
inline const QString STATUS_DELETED = QStringLiteral("1曲を削除しました");

// Log lines (prefixes; the reason or path follows).
inline const QString LOG_STATUS = QStringLiteral("[STATUS] ");
inline const QString LOG_STARTED = QStringLiteral("[INFO] App started");
inline const QString LOG_SAVE_FAILED = QStringLiteral("[ERROR] save failed: ");
inline const QString LOG_OPEN_FAILED = QStringLiteral("[ERROR] open failed: ");
inline const QString LOG_SORTED = QStringLiteral("[INFO] sort by song_id");
inline const QString LOG_SORT_FAILED = QStringLiteral("[ERROR] sort_by_id failed: ");
inline const QString LOG_AUTOSAVE_FAILED = QStringLiteral("[WARN] 自動一時保存失敗: ");
inline const QString LOG_TRACKING_FAILED = QStringLiteral("[WARN] autosave callback error: ");
inline const QString TRACE_ON_SELECT = QStringLiteral("on_select 呼ばれた");

// Delete's question: %1 the stored song_id, %2 the title, as the list shows them.
inline const QString DELETE_QUESTION =
    QStringLiteral("songID（%1）のデータを削除しますか？\n『%2』");

}  // namespace mde
