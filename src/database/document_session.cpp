// The document session: open with the entries' check, save with lock, change check, backup,
// canonical write and verification read.
#include "database/document_session.h"

#include <QFileInfo>
#include <QLockFile>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "database/backup.h"
#include "database/document.h"
#include "database/song_id.h"
#include "database/song_texts.h"
#include "json/file_identity.h"
#include "text/regular_file.h"
#include "text/text.h"

namespace mde {

const EntryRefusalTexts TOOL_REFUSAL_TEXTS = {
    TEXT_ENTRY_NOT_OBJECT.toString(),
    TEXT_ENTRY_BAD_SONG_ID.toString(),
    TEXT_ENTRY_BAD_SONG_ID.toString(),
};

namespace {

// A refusal naming the file.
QString in_file(const QString& path, const QString& text) { return TEXT_IN_FILE.arg(path, text); }

[[noreturn]] void refuse(const QString& path, const QString& text) {
    throw FormatError(in_file(path, text).toStdString());
}

// The whole document is checked before it replaces the open one: every later use expects
// objects with a convertible song number, and a half-replaced document cannot be recovered.
void refuse_unusable_entries(const QString& path, const std::vector<Value>& entries,
                             const EntryRefusalTexts& texts) {
    const std::optional<UnusableEntry> bad = find_unusable_entry(entries);
    if (!bad) return;
    if (bad->not_object) refuse(path, entry_wording(texts.not_object, bad->position));
    const QString& what = bad->out_of_range ? texts.song_id_out_of_range : texts.bad_song_id;
    refuse(path, entry_wording(what, bad->position, text_from_utf8(bad->reason)));
}

// "PROGRAM (process PID on HOST)", or what is known of the holder. Filled in at once: a
// program or host name holding %2 stays as it is.
QString holder_of(QLockFile& lock, const QString& path) {
    qint64 pid = 0;
    QString host, program;
    if (!lock.getLockInfo(&pid, &host, &program))
        return TEXT_HOLDER_UNKNOWN.arg(lock_path_for(path));
    return TEXT_HOLDER.arg(program.isEmpty() ? TEXT_HOLDER_PROGRAM_UNKNOWN.toString() : program,
                           QString::number(pid),
                           host.isEmpty() ? TEXT_HOLDER_HOST_UNKNOWN.toString() : host);
}

}  // namespace

QString lock_path_for(const QString& path) { return path + QStringLiteral(".lock"); }

DocumentSession::DocumentSession() = default;
DocumentSession::~DocumentSession() = default;

void DocumentSession::set_path(const QString& path) {
    if (path == path_) return;
    path_ = path;
    stamp_ = {};
}

void DocumentSession::open(const QString& path, const EntryRefusalTexts& texts,
                           const DuplicateKeyHandler& on_duplicate_key,
                           const NumberTextHandler& on_number_text, bool stamped) {
    FileStamp stamp;
    take(read_json_value(path, on_duplicate_key, stamped ? &stamp : nullptr, on_number_text), path,
         texts, stamp);
}

void DocumentSession::open_text(std::string_view text, const QString& name,
                                const EntryRefusalTexts& texts,
                                const DuplicateKeyHandler& on_duplicate_key,
                                const NumberTextHandler& on_number_text) {
    take(read_json_text(text, name.toStdString(), on_duplicate_key, on_number_text), name, texts,
         FileStamp());
}

void DocumentSession::take(ParsedJson top, const QString& path, const EntryRefusalTexts& texts,
                           const FileStamp& stamp) {
    std::vector<std::string> dropped;
    if (top.value.is_object())
        for (const auto& [key, value] : std::as_const(top.value).as_object())
            if (key.view() != "data_ver" && key.view() != "data") dropped.push_back(key.str());
    Document doc = document_from_value(std::move(top.value), std::move(top.arena));
    refuse_unusable_entries(path, doc.entries, texts);
    // The old data version and entries go before the old arena they may borrow from.
    data_ver_ = std::move(doc.data_ver);
    entries_ = std::move(doc.entries);
    arena_ = std::move(doc.arena);
    path_ = path;
    stamp_ = stamp;
    dropped_members_ = std::move(dropped);
    modified_ = false;
}

void DocumentSession::take_content_of(const QString& other_path, const EntryRefusalTexts& texts) {
    DocumentSession other;
    other.open(other_path, texts, {}, {}, false);
    // The old data version and entries go before the old arena they may borrow from.
    data_ver_ = std::move(other.data_ver_);
    entries_ = std::move(other.entries_);
    arena_ = std::move(other.arena_);
    dropped_members_ = std::move(other.dropped_members_);
    modified_ = true;
}

void DocumentSession::set_path_as_found(const QString& path) {
    path_ = path;
    stamp_ = QFileInfo::exists(path) ? stamp_of_file(path) : FileStamp{};
}

bool DocumentSession::changed_on_disk() const {
    return stamp_.known() && differs_from(path_, stamp_);
}

void DocumentSession::hold_lock(const QString& path, int wait_ms) {
    if (lock_ && locked_path_ == path) return;
    release_lock();
    auto lock = std::make_unique<QLockFile>(lock_path_for(path));
    // A save of a large table, or the window's question before one, may outlast any age limit:
    // a lock is stale only when its process is gone (Qt checks pid and program on this host).
    lock->setStaleLockTime(0);
    if (!lock->tryLock(wait_ms)) {
        // A lock file that cannot be made mostly means a folder that takes no new file: that
        // check names the folder and the system's reason, which QLockFile does not give.
        if (lock->error() != QLockFile::LockFailedError) check_replaceable(path);
        switch (lock->error()) {
            case QLockFile::LockFailedError:
                throw LockError(
                    in_file(path, TEXT_LOCKED_BY.arg(holder_of(*lock, path))).toStdString());
            case QLockFile::PermissionError:
                throw LockError(
                    in_file(path, TEXT_LOCK_NOT_PERMITTED.arg(lock_path_for(path))).toStdString());
            default:
                throw LockError(
                    in_file(path, TEXT_LOCK_NOT_MADE.arg(lock_path_for(path))).toStdString());
        }
    }
    lock_ = std::move(lock);
    locked_path_ = path;
}

void DocumentSession::release_lock() {
    lock_.reset();
    locked_path_.clear();
}

void DocumentSession::save(const SaveOptions& options) {
    if (path_.isEmpty()) throw IoError(TEXT_NO_FILE.toString().toStdString());
    const bool locked_here = !lock_ || locked_path_ != path_;
    if (locked_here) hold_lock(path_, options.lock_wait_ms);
    struct Unlock {
        DocumentSession& s;
        bool active;
        ~Unlock() {
            if (active) s.release_lock();
        }
    } unlock{*this, locked_here};

    if (options.refuse_if_changed && changed_on_disk())
        throw ChangedOnDiskError(in_file(path_, TEXT_CHANGED_ON_DISK.toString()).toStdString());
    // Refused here, before its backup: a save sure to fail would leave one more copy each try,
    // and a FIFO or a device would hold the backup's read without end.
    const QFileInfo target(path_);
    if (target.exists() && !target.isDir() && !target.isFile())
        throw IoError(in_file(path_, NOT_A_REGULAR_FILE).toStdString());
    check_replaceable(path_);
    throw_if_unsaveable(entries_);
    MadeBackup backup;
    if (!options.no_backup && QFileInfo::exists(path_)) {
        backup = backup_before_replacing(path_);
        if (backup.path.isEmpty() && options.backup_required)
            throw BackupFailedError(in_file(path_, TEXT_BACKUP_REQUIRED.toString()).toStdString());
    }
    try {
        // A linked backup gives the table a second name; written in place, the backup would
        // change with it, so that table is always replaced by a new file.
        write_json(path_, data_ver_, entries_, !backup.path.isEmpty() && !backup.linked);
        stamp_ = verify_json_file(path_);
    } catch (...) {
        drop_backup_sharing_table(backup, path_);
        throw;
    }
}

void DocumentSession::replace_all(std::vector<Value> entries, std::shared_ptr<const Arena> arena) {
    entries_ = std::move(entries);
    if (arena != arena_) {
        // The data version may borrow from the arena that goes: it keeps a copy of its own.
        Value own(std::as_const(data_ver_));
        data_ver_ = std::move(own);
    }
    arena_ = std::move(arena);
    modified_ = false;
}

void DocumentSession::replace(size_t pos, Value entry) {
    entries_.at(pos) = std::move(entry);
    modified_ = true;
}

void DocumentSession::append(Value entry) {
    entries_.push_back(std::move(entry));
    modified_ = true;
}

void DocumentSession::insert(size_t pos, Value entry) {
    if (pos > entries_.size()) throw std::out_of_range("no position " + std::to_string(pos));
    entries_.insert(entries_.begin() + std::ptrdiff_t(pos), std::move(entry));
    modified_ = true;
}

void DocumentSession::reorder(const std::vector<size_t>& moved_to) {
    // Checked whole before anything moves: a half-moved table cannot be put back.
    std::vector<bool> taken(entries_.size());
    if (moved_to.size() != entries_.size()) throw std::invalid_argument("not a reordering");
    for (const size_t to : moved_to) {
        if (to >= taken.size() || taken[to]) throw std::invalid_argument("not a reordering");
        taken[to] = true;
    }
    std::vector<Value> moved(entries_.size());
    for (size_t old = 0; old < moved_to.size(); ++old) {
        moved[moved_to[old]] = std::move(entries_[old]);
        modified_ = modified_ || moved_to[old] != old;
    }
    // The same document reordered: its arena stays.
    entries_ = std::move(moved);
}

void DocumentSession::erase(size_t pos) {
    (void)entries_.at(pos);
    entries_.erase(entries_.begin() + std::ptrdiff_t(pos));
    modified_ = true;
}

std::vector<size_t> DocumentSession::sort_by_song_id() {
    std::vector<std::pair<std::int64_t, size_t>> keys;
    keys.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i)
        keys.emplace_back(entry_song_id(entries_[i], 0), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Value> sorted;
    sorted.reserve(entries_.size());
    std::vector<size_t> moved_to(entries_.size());
    for (size_t to = 0; to < keys.size(); ++to) {
        moved_to[keys[to].second] = to;
        modified_ = modified_ || keys[to].second != to;
        sorted.push_back(std::move(entries_[keys[to].second]));
    }
    // The same document reordered: its arena stays.
    entries_ = std::move(sorted);
    return moved_to;
}

bool DocumentSession::mark_dirty(std::int64_t song_id) {
    return dirty_flags_.insert(song_id).second;
}

bool DocumentSession::unmark_dirty(std::int64_t song_id) {
    return dirty_flags_.erase(song_id) != 0;
}

bool DocumentSession::clear_dirty() {
    if (dirty_flags_.empty()) return false;
    dirty_flags_.clear();
    return true;
}

}  // namespace mde
