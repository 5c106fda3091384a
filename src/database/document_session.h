// The open song table: its file, what was read from it or last written, its entries with their
// dirty marks, the lock beside it, and the one way the file is read (open) or replaced (save).
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "json/arena.h"
#include "json/errors.h"
#include "json/file_stamp.h"
#include "json/json_reader.h"
#include "json/json_value.h"

class QLockFile;

namespace mde {

// Another writer holds the table's lock, or the lock cannot be made.
struct LockError : IoError {
    using IoError::IoError;
};
// The file changed on disk since it was read, and the save was told to refuse that.
struct ChangedOnDiskError : IoError {
    using IoError::IoError;
};
// The save was told a backup is required and none could be made.
struct BackupFailedError : IoError {
    using IoError::IoError;
};

// How long a second writer waits for the lock before it gives up naming the holder.
inline constexpr int LOCK_WAIT_MS = 2000;

// The lock beside a table: path + ".lock".
QString lock_path_for(const QString& path);

// How the refusal of an unusable entry reads, for the window or the tool: wordings with %1 the
// entry's position (from 1) and %2 why its song_id fails, after the path and ": ". One rule, two
// languages.
struct EntryRefusalTexts {
    QString not_object;
    QString bad_song_id;
    QString song_id_out_of_range;
};

// The tool's wording (song_texts.h): "entry 2 is not an object", "entry 2: song_id "12a" is not
// an integer".
extern const EntryRefusalTexts TOOL_REFUSAL_TEXTS;

struct SaveOptions {
    // A failed backup fails the save before anything is written (the tool), instead of being
    // logged while the save goes on (the window, as its users know it).
    bool backup_required = false;
    // No backup at all (the tool's --no-backup).
    bool no_backup = false;
    // A file that changed on disk since it was read or last written is not replaced.
    bool refuse_if_changed = false;
    int lock_wait_ms = LOCK_WAIT_MS;
};

class DocumentSession {
public:
    DocumentSession();
    ~DocumentSession();
    DocumentSession(const DocumentSession&) = delete;
    DocumentSession& operator=(const DocumentSession&) = delete;

    // ---- The file ----
    const QString& path() const { return path_; }
    // A path chosen for a first save; what was read from another file is forgotten.
    void set_path(const QString& path);
    const Value& data_ver() const { return data_ver_; }
    // Top-level members of the file read that a save does not write.
    const std::vector<std::string>& dropped_members() const { return dropped_members_; }
    // What was read or last written; unknown before either.
    const FileStamp& stamp() const { return stamp_; }

    // Reads the table at path and refuses a document whose entries the editor cannot work with
    // (worded by texts), before anything changes: on failure the session stays as it was. The
    // dirty marks are kept (they are per song number). Throws IoError, ParseError, FormatError.
    // stamped: remember what was read, for the change check before a later save; a reading that
    // saves nothing (the tool's checks) skips hashing the bytes.
    void open(const QString& path, const EntryRefusalTexts& texts,
              const DuplicateKeyHandler& on_duplicate_key = {},
              const NumberTextHandler& on_number_text = {}, bool stamped = true);
    // Makes the table read from another file (a backup) this session's unsaved content: its data
    // version and entries replace the open ones, refused as open refuses them (and then nothing
    // changes); the path, what is known of that file, the lock and the dirty marks stay, and
    // modified() is true, so the next save replaces the session's file with it after its own
    // backup. Throws IoError, ParseError, FormatError.
    void take_content_of(const QString& other_path, const EntryRefusalTexts& texts);
    // path becomes the session's file, remembered as it is now without being read as a table (a
    // file to be replaced whatever it holds, such as one a restore mends); nothing known when
    // there is no such file.
    void set_path_as_found(const QString& path);
    // Opens a table held in memory (standard input) as open reads a file, the messages naming
    // it as name, which becomes path(). Nothing is stamped: such a table is only read.
    void open_text(std::string_view text, const QString& name, const EntryRefusalTexts& texts,
                   const DuplicateKeyHandler& on_duplicate_key = {},
                   const NumberTextHandler& on_number_text = {});
    // True when the file at path() no longer holds what was read or last written (another
    // program changed, replaced or removed it); false while nothing is known.
    bool changed_on_disk() const;
    // Backup (when something exists at the path), canonical write, verification read, under
    // the lock (taken here unless held already). Throws LockError, ChangedOnDiskError,
    // BackupFailedError, FormatError (a missing key, before anything is written), IoError.
    // The dirty marks are the caller's to clear.
    void save(const SaveOptions& options = {});

    // Takes the lock beside path and holds it until release_lock() or the end of the session
    // (a tool's whole read-modify-write); waits up to wait_ms for another holder, then throws
    // LockError naming it (process, host, program). Holding it already is fine.
    void hold_lock(const QString& path, int wait_ms = LOCK_WAIT_MS);
    void release_lock();
    bool holds_lock() const { return lock_ != nullptr; }

    // ---- The entries ----
    const std::vector<Value>& entries() const { return entries_; }
    const std::shared_ptr<const Arena>& arena() const { return arena_; }
    // The entries and the arena their storage is in (none for owned entries). The old entries
    // go before the old arena.
    void replace_all(std::vector<Value> entries, std::shared_ptr<const Arena> arena = nullptr);
    void replace(size_t pos, Value entry);
    void append(Value entry);
    // Puts entry at pos (at most size()); the entries from pos on move back by one.
    void insert(size_t pos, Value entry);
    void erase(size_t pos);
    // The entry at old position i goes to moved_to[i] (a permutation of the positions, as
    // sort_by_song_id returns it).
    void reorder(const std::vector<size_t>& moved_to);
    // Stable sort by song number (missing = 0). Every number is converted before anything
    // moves, so a ConversionError leaves the order as it was. Returns, for each old position,
    // the position its entry moved to.
    std::vector<size_t> sort_by_song_id();

    // ---- Dirty marks (per song number) ----
    const std::set<std::int64_t>& dirty_flags() const { return dirty_flags_; }
    bool is_dirty(std::int64_t song_id) const { return dirty_flags_.contains(song_id); }
    bool mark_dirty(std::int64_t song_id);    // true when the mark is new
    bool unmark_dirty(std::int64_t song_id);  // true when there was the mark
    bool clear_dirty();                       // true when there were marks
    // Whether an entry was changed, added, removed or moved since the last open or
    // replace_all (Load) or clear_modified (the caller's, after a Save).
    bool modified() const { return modified_; }
    void clear_modified() { modified_ = false; }

private:
    void take(ParsedJson top, const QString& path, const EntryRefusalTexts& texts,
              const FileStamp& stamp);

    QString path_;
    FileStamp stamp_;
    // Declared before what may borrow from it: it outlives the data version and the entries.
    std::shared_ptr<const Arena> arena_;
    Value data_ver_ = Value(32);
    std::vector<Value> entries_;
    std::vector<std::string> dropped_members_;
    std::set<std::int64_t> dirty_flags_;
    bool modified_ = false;
    std::unique_ptr<QLockFile> lock_;
    QString locked_path_;
};

}  // namespace mde
