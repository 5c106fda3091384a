// The document session: open with the entries' check, save with lock, change check, backup,
// canonical write and verification read.
#include "database/document_session.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <utility>

#include "database/backup.h"
#include "database/document.h"
#include "database/song_id.h"
#include "database/song_texts.h"
#include "fileio/file_identity.h"
#include "fileio/lock_file.h"
#include "fileio/regular_file.h"
#include "text/text.h"

namespace mde {

namespace {

// A refusal naming the file.
QString in_file(const QString& path, const QString& text) { return TEXT_IN_FILE.arg(path, text); }

ErrorFacts facts_about(const QString& path, ErrorKind kind) {
    ErrorFacts facts;
    facts.kind = kind;
    facts.path = path;
    return facts;
}

// The whole document is checked before it replaces the open one: every later use expects
// objects with a convertible song number, and a half-replaced document cannot be recovered.
void refuse_unusable_entries(const QString& path, const std::vector<Value>& entries) {
    const std::optional<UnusableEntry> bad = find_unusable_entry(entries);
    if (!bad) return;
    ErrorFacts facts = facts_about(path, bad->not_object     ? ErrorKind::EntryNotObject
                                         : bad->out_of_range ? ErrorKind::SongIdOutOfRange
                                                             : ErrorKind::SongIdNotInteger);
    facts.entry = bad->position;
    facts.value = bad->value;
    const QString text = bad->not_object ? entry_wording(TEXT_ENTRY_NOT_OBJECT, bad->position)
                                         : entry_wording(TEXT_ENTRY_BAD_SONG_ID, bad->position,
                                                         text_from_utf8(bad->reason));
    throw FormatError(std::move(facts), in_file(path, text).toStdString());
}

// "PROGRAM (process PID on HOST)", or what is known of the holder. Filled in at once: a
// program or host name holding %2 stays as it is.
QString holder_text(const LockHolder& holder, const QString& lock_path) {
    if (!holder.known) return TEXT_HOLDER_UNKNOWN.arg(lock_path);
    return TEXT_HOLDER.arg(
        holder.program.isEmpty() ? TEXT_HOLDER_PROGRAM_UNKNOWN.toString() : holder.program,
        QString::number(holder.process),
        holder.host.isEmpty() ? TEXT_HOLDER_HOST_UNKNOWN.toString() : holder.host);
}

}  // namespace

DocumentSession::DocumentSession() = default;
DocumentSession::~DocumentSession() = default;

void DocumentSession::set_path(const QString& path) {
    if (path == path_) return;
    path_ = path;
    stamp_ = {};
}

namespace {

// The reader's reports a save preview is made of, passed on to the caller's own handlers.
class PreviewHandlers {
public:
    PreviewHandlers(const DuplicateKeyHandler& on_duplicate_key,
                    const NumberTextHandler& on_number_text)
        : repeated([this, on_duplicate_key](const std::vector<std::string>& where,
                                            std::string_view key) {
              preview.repeated_keys.push_back({where, std::string(key)});
              if (on_duplicate_key) on_duplicate_key(where, key);
          }),
          numbers([this, on_number_text](const std::vector<std::string>& where,
                                         std::string_view text, double read_as) {
              if (std::optional<SavePreview::RewrittenNumber> n = rewritten_number(text, read_as)) {
                  n->where = where;
                  preview.rewritten_numbers.push_back(std::move(*n));
              }
              if (on_number_text) on_number_text(where, text, read_as);
          }) {}
    PreviewHandlers(const PreviewHandlers&) = delete;
    PreviewHandlers& operator=(const PreviewHandlers&) = delete;

    SavePreview preview;
    const DuplicateKeyHandler repeated;
    const NumberTextHandler numbers;
};

}  // namespace

void DocumentSession::open(const QString& path, const DuplicateKeyHandler& on_duplicate_key,
                           const NumberTextHandler& on_number_text, bool stamped) {
    FileStamp stamp;
    PreviewHandlers reports(on_duplicate_key, on_number_text);
    ParsedJson top;
    try {
        top = read_json_value(path, reports.repeated, stamped ? &stamp : nullptr, reports.numbers);
    } catch (const ParseError& e) {
        // A table cut short or torn (a rewrite in place killed part way): its backup holds the
        // version before, and the user is told where.
        const QString backup = newest_backup_beside(path);
        if (backup.isEmpty()) throw;
        ErrorFacts facts = e.facts();
        facts.newest_backup = backup;
        throw ParseError(
            std::move(facts),
            QString::fromUtf8(e.what()).append(TEXT_NEWEST_BACKUP.arg(backup)).toStdString());
    }
    take(std::move(top), path, stamp, std::move(reports.preview));
}

void DocumentSession::open_text(std::string_view text, const QString& name,
                                const DuplicateKeyHandler& on_duplicate_key,
                                const NumberTextHandler& on_number_text) {
    PreviewHandlers reports(on_duplicate_key, on_number_text);
    ParsedJson top = read_json_text(text, name.toStdString(), reports.repeated, reports.numbers);
    take(std::move(top), name, FileStamp(), std::move(reports.preview));
}

void DocumentSession::take(ParsedJson top, const QString& path, const FileStamp& stamp,
                           SavePreview preview) {
    if (top.value.is_object())
        for (const auto& [key, value] : std::as_const(top.value).as_object())
            if (key.view() != "data_ver" && key.view() != "data")
                preview.dropped_members.push_back(key.str());
    Document doc = document_from_value(std::move(top.value), std::move(top.arena));
    refuse_unusable_entries(path, doc.entries);
    preview_entries(doc.entries, preview);
    // The old data version and entries go before the old arena they may borrow from.
    data_ver_ = std::move(doc.data_ver);
    entries_ = std::move(doc.entries);
    arena_ = std::move(doc.arena);
    path_ = path;
    stamp_ = stamp;
    save_preview_ = std::move(preview);
    modified_ = false;
}

void DocumentSession::take_content_of(const QString& other_path) {
    DocumentSession other;
    other.open(other_path, {}, {}, false);
    // The old data version and entries go before the old arena they may borrow from.
    data_ver_ = std::move(other.data_ver_);
    entries_ = std::move(other.entries_);
    arena_ = std::move(other.arena_);
    save_preview_ = std::move(other.save_preview_);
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
    check_name_fits(path);
    auto lock = std::make_unique<FileLock>(lock_path_for(path));
    if (const std::optional<LockRefusal> refused = lock->take(wait_ms, resolved_path(path))) {
        const QString& lock_path = lock->path();
        // A lock file that cannot be made mostly means a folder that takes no new file: that
        // check names the folder and the system's reason, which the lock does not give.
        if (*refused == LockRefusal::NotPermitted || *refused == LockRefusal::NotMade)
            check_replaceable(path);
        ErrorFacts facts = facts_about(path, ErrorKind::LockNotMade);
        facts.lock_path = lock_path;
        switch (*refused) {
            case LockRefusal::Held: {
                facts.kind = ErrorKind::Locked;
                facts.holder = lock->holder();
                const QString text = TEXT_LOCKED_BY.arg(holder_text(facts.holder, lock_path));
                throw LockError(std::move(facts), in_file(path, text).toStdString());
            }
            case LockRefusal::NameNotRegular:
                facts.kind = ErrorKind::LockNameNotRegular;
                throw LockError(std::move(facts),
                                in_file(path, TEXT_LOCK_NOT_MADE.arg(lock_path) +
                                                  QStringLiteral(": ") + NOT_A_REGULAR_FILE)
                                    .toStdString());
            case LockRefusal::NotPermitted:
                facts.os_error = EACCES;
                throw LockError(
                    std::move(facts),
                    in_file(path, TEXT_LOCK_NOT_PERMITTED.arg(lock_path)).toStdString());
            case LockRefusal::NotMade:
                throw LockError(std::move(facts),
                                in_file(path, TEXT_LOCK_NOT_MADE.arg(lock_path)).toStdString());
        }
    }
    lock_ = std::move(lock);
    locked_path_ = path;
}

void DocumentSession::release_lock() {
    lock_.reset();
    locked_path_.clear();
}

bool DocumentSession::save(const SaveOptions& options) {
    if (path_.isEmpty())
        throw IoError(facts_about(path_, ErrorKind::NoFile), TEXT_NO_FILE.toString().toStdString());
    const bool locked_here = !lock_ || locked_path_ != path_;
    struct Unlock {
        DocumentSession& s;
        bool active;
        ~Unlock() {
            if (active) s.release_lock();
        }
    } unlock{*this, locked_here};

    // What the file may hold for the save to replace it: what was read or last written, or
    // what it held when the user agreed to replace another program's version.
    FileStamp accepted = stamp_;
    bool without_backup = options.no_backup;
    for (;;) {
        if (locked_here) hold_lock(path_, options.lock_wait_ms);
        // Compared under the lock: a writer that saved before it was taken is seen here, and
        // none can save between this check and the write.
        const bool changed = accepted.known() && differs_from(path_, accepted);
        if (changed && options.refuse_if_changed)
            throw ChangedOnDiskError(facts_about(path_, ErrorKind::ChangedOnDisk),
                                     in_file(path_, TEXT_CHANGED_ON_DISK.toString()).toStdString());
        // A file removed meanwhile is written anew without a question: nothing is replaced.
        if (changed && options.replace_changed && QFileInfo(path_).isFile()) {
            const FileStamp asked_about = stamp_of_file(path_);
            // The question may stay open for long: other writers go on meanwhile, and what they
            // write is compared again once the lock is back.
            if (locked_here) release_lock();
            if (!options.replace_changed()) return false;
            accepted = asked_about.known() ? asked_about : FileStamp{};
            continue;
        }
        // Refused here, before its backup: a save sure to fail would leave one more copy each
        // try, and a FIFO or a device would hold the backup's read without end.
        const QFileInfo target(path_);
        if (target.exists() && !target.isDir() && !target.isFile())
            throw IoError(facts_about(path_, ErrorKind::NotRegularFile),
                          in_file(path_, NOT_A_REGULAR_FILE).toStdString());
        check_replaceable(path_);
        throw_if_unsaveable(entries_);
        bool backed_up = false;
        MadeBackup backup;
        if (!without_backup && QFileInfo::exists(path_)) {
            backup = backup_before_replacing(path_);
            backed_up = !backup.path.isEmpty();
            if (!backed_up && options.backup_required) {
                ErrorFacts facts = facts_about(path_, ErrorKind::BackupFailed);
                if (backup.failure) {
                    facts.os_error = backup.failure->facts().os_error;
                    facts.os_text = backup.failure->facts().os_text;
                }
                throw BackupFailedError(
                    std::move(facts),
                    in_file(path_, TEXT_BACKUP_REQUIRED.toString()).toStdString());
            }
            // Asked only where the save could succeed: a folder at the path is named by the write.
            if (!backed_up && options.save_without_backup && target.isFile() && backup.failure) {
                if (locked_here) release_lock();
                if (!options.save_without_backup(*backup.failure)) return false;
                without_backup = true;
                continue;
            }
        }
        try {
            // A linked backup gives the table a second name; written in place, the backup would
            // change with it, so that table is always replaced by a new file.
            write_json(path_, data_ver_, entries_, backed_up && !backup.linked);
            stamp_ = verify_json_file(path_);
        } catch (...) {
            drop_backup_sharing_table(backup, path_);
            throw;
        }
        save_preview_ = {};
        return true;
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
