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

#include "database/save_preview.h"
#include "fileio/file_error.h"
#include "fileio/file_stamp.h"
#include "fileio/lock_file.h"
#include "json/arena.h"
#include "json/errors.h"
#include "json/json_reader.h"
#include "json/json_value.h"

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

// The lock beside a table is lock_path_for(path) (fileio/lock_file.h): the resolved file's
// name + ".lock".

struct SaveOptions {
    // A failed backup fails the save before anything is written (the tool), instead of being
    // logged while the save goes on (the window, as its users know it).
    bool backup_required = false;
    // No backup at all (the tool's --no-backup).
    bool no_backup = false;
    // A file that changed on disk since it was read or last written is not replaced.
    bool refuse_if_changed = false;
    // Asked, with the lock let go, when the file changed on disk since it was read or last
    // written (and refuse_if_changed is off): true replaces it. The save then takes the lock
    // again and compares the file with what it held when asked; a further change asks again.
    // Unset: the save goes on (unless refuse_if_changed).
    std::function<bool()> replace_changed;
    // Asked, with the lock let go, when the backup cannot be made (and backup_required is off):
    // true saves without one, false writes nothing. Unset: the save goes on without a backup.
    std::function<bool(const FileError& why)> save_without_backup;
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
    const std::vector<std::string>& dropped_members() const {
        return save_preview_.dropped_members;
    }
    // What a save changes of the file read besides the edits; empty again once it is saved.
    const SavePreview& save_preview() const { return save_preview_; }
    // What was read or last written; unknown before either.
    const FileStamp& stamp() const { return stamp_; }

    // Reads the table at path and refuses a document whose entries the editor cannot work with
    // (kinds EntryNotObject, SongIdNotInteger, SongIdOutOfRange, with the entry's position),
    // before anything changes: on failure the session stays as it was. The dirty marks are kept
    // (they are per song number). Throws IoError, ParseError, FormatError.
    // stamped: remember what was read, for the change check before a later save; a reading that
    // saves nothing (the tool's checks) skips hashing the bytes.
    void open(const QString& path, const DuplicateKeyHandler& on_duplicate_key = {},
              const NumberTextHandler& on_number_text = {}, bool stamped = true);
    // Makes the table read from another file (a backup) this session's unsaved content: its data
    // version and entries replace the open ones, refused as open refuses them (and then nothing
    // changes); the path, what is known of that file, the lock and the dirty marks stay, and
    // modified() is true, so the next save replaces the session's file with it after its own
    // backup. Throws IoError, ParseError, FormatError.
    void take_content_of(const QString& other_path);
    // path becomes the session's file, remembered as it is now without being read as a table (a
    // file to be replaced whatever it holds, such as one a restore mends); nothing known when
    // there is no such file.
    void set_path_as_found(const QString& path);
    // Opens a table held in memory (standard input) as open reads a file, the messages naming
    // it as name, which becomes path(). Nothing is stamped: such a table is only read.
    void open_text(std::string_view text, const QString& name,
                   const DuplicateKeyHandler& on_duplicate_key = {},
                   const NumberTextHandler& on_number_text = {});
    // True when the file at path() no longer holds what was read or last written (another
    // program changed, replaced or removed it); false while nothing is known.
    bool changed_on_disk() const;
    // Change check, backup (when something exists at the path), canonical write, verification
    // read, under the lock (taken here unless held already; let go while a question of options
    // is asked). Returns false when an answer declined the save (nothing written). Throws
    // LockError, ChangedOnDiskError, BackupFailedError, FormatError (a missing key, before
    // anything is written), IoError, FileError. The dirty marks are the caller's to clear.
    bool save(const SaveOptions& options = {});

    // Takes the lock of path (lock_path_for: the file a link leads to) and holds it until
    // release_lock() or the end of the session (a tool's whole read-modify-write); waits up to
    // wait_ms for another holder, then throws LockError naming it (process, host, program). A lock
    // left empty for a few seconds is taken over; anything but a regular file at the lock's name is
    // refused at once, and so is a name too long to derive the lock's from (FileError). Holding it
    // already is fine.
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
    void take(ParsedJson top, const QString& path, const FileStamp& stamp, SavePreview preview);

    QString path_;
    FileStamp stamp_;
    // Declared before what may borrow from it: it outlives the data version and the entries.
    std::shared_ptr<const Arena> arena_;
    Value data_ver_ = Value(32);
    std::vector<Value> entries_;
    SavePreview save_preview_;
    std::set<std::int64_t> dirty_flags_;
    bool modified_ = false;
    std::unique_ptr<FileLock> lock_;
    QString locked_path_;
};

}  // namespace mde
