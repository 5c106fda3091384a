// The song document's changes, each signalled, and the rule of adding or updating one song.
#include "database/song_document.h"

#include <utility>

#include "database/merges.h"
#include "database/song_id.h"

namespace mde {

AddOrUpdateResult add_or_update(DocumentSession& session, std::optional<size_t> target,
                                const Object& record) {
    const std::vector<Value>& entries = session.entries();
    // An update that leaves the number untouched carries none: the stored one is looked up.
    const Value* id = record.find("song_id");
    // The number comes from the record, else from the target's stored entry, else -1. find_song_id
    // also counts a missing song_id as -1, so a new record without song_id is refused while any
    // stored entry lacks one.
    const std::int64_t song_id = id       ? to_int(*id)
                                 : target ? entry_song_id(entries.at(*target), -1)
                                          : -1;
    const std::vector<size_t> found = find_song_id(entries, song_id);
    // With a target, the number is taken only when the first match in stored order is another
    // entry. For example, with target 2, found {2} is free and found {0, 2} is taken.
    const bool taken = target ? !found.empty() && found.front() != *target : !found.empty();
    if (taken) return {AddOrUpdateResult::NumberTaken};
    if (!target) {
        session.append(Value(merge_with_defaults(record)));
        // entries refers to the session's own vector, so after append its size already counts the
        // new record, and the last position is where it stands.
        return {AddOrUpdateResult::Added, entries.size() - 1};
    }
    Object merged = merge_preserve_unknown(entries.at(*target).as_object(), record);
    // An update whose merge equals the stored object skips replace, yet still reports Updated at
    // the target.
    if (merged != entries.at(*target).as_object())
        session.replace(*target, Value(std::move(merged)));
    return {AddOrUpdateResult::Updated, *target};
}

SongDocument::SongDocument(QObject* parent) : QObject(parent) {}

template <class Change>
void SongDocument::changing(Change&& change) {
    // The state is read before and after the change, so modified_changed fires only on a flip. A
    // second edit of an already modified document sends nothing. If the change throws, no signal
    // is sent.
    const bool was = modified();
    std::forward<Change>(change)();
    if (modified() != was) Q_EMIT modified_changed(modified());
}

// After every change of an entry (a sort cannot change the set, so it does not recount).
void SongDocument::recount_repeated() {
    // The set is rebuilt from duplicate_song_ids, which counts a missing song_id as 0.
    std::set<std::int64_t> repeated;
    // Load and the form keep every number convertible; should one fail, no mark beats a
    // failure while rows are painted.
    try {
        for (const DuplicateSongId& d : duplicate_song_ids(entries())) repeated.insert(d.song_id);
    } catch (const ConversionError&) {
        repeated.clear();
    }
    // repeated_numbers_changed fires only when the set differs, so most edits send nothing here.
    if (repeated == repeated_) return;
    repeated_ = std::move(repeated);
    Q_EMIT repeated_numbers_changed();
}

void SongDocument::open(const QString& path) {
    // entries_reset comes after the session holds the new table and before the recount, so views
    // rebuild before any repeated mark reaches them.
    changing([&] { session_.open(path); });
    Q_EMIT entries_reset();
    recount_repeated();
}

void SongDocument::take_content_of(const QString& path) {
    changing([&] { session_.take_content_of(path); });
    Q_EMIT entries_reset();
    recount_repeated();
}

bool SongDocument::save(const SaveOptions& options) {
    // A refused or declined save leaves the dirty marks and the modified state as they were.
    if (!session_.save(options)) return false;
    // Each clear sends its own signal, and only when something was there to clear.
    clear_dirty();
    clear_modified();
    return true;
}

void SongDocument::replace_all(std::vector<Value> entries, std::shared_ptr<const Arena> arena) {
    changing([&] { session_.replace_all(std::move(entries), std::move(arena)); });
    Q_EMIT entries_reset();
    recount_repeated();
}

void SongDocument::replace(size_t pos, Value entry) {
    changing([&] { session_.replace(pos, std::move(entry)); });
    Q_EMIT entry_replaced(qsizetype(pos));
    recount_repeated();
}

void SongDocument::write_back(size_t pos, const Object& record) {
    // The merge is made against the stored object. An equal result returns before replace, so no
    // entry_replaced or modified flip is sent.
    Object merged = merge_preserve_unknown(at(pos).as_object(), record);
    if (merged == at(pos).as_object()) return;
    replace(pos, Value(std::move(merged)));
}

void SongDocument::append(Value entry) {
    changing([&] { session_.append(std::move(entry)); });
    // An appended entry always stands last, at size() - 1.
    Q_EMIT entry_inserted(qsizetype(size() - 1));
    recount_repeated();
}

void SongDocument::insert(size_t pos, Value entry) {
    changing([&] { session_.insert(pos, std::move(entry)); });
    Q_EMIT entry_inserted(qsizetype(pos));
    recount_repeated();
}

AddOrUpdateResult SongDocument::add_or_update(std::optional<size_t> target, const Object& record) {
    // The size and a copy of the stored entry are taken before the change, because the session may
    // replace that entry. Without the copy there would be nothing to compare against afterwards.
    const size_t before = size();
    const Value* stored = target ? &at(*target) : nullptr;
    const Value old = stored ? *stored : Value();
    AddOrUpdateResult result{AddOrUpdateResult::NumberTaken};
    changing([&] { result = mde::add_or_update(session_, target, record); });
    // Signals and a recount follow only a real change. NumberTaken, or an update equal to the old
    // entry, returns without them. A ConversionError from the rule leaves the changing call before
    // any signal.
    if (result.kind == AddOrUpdateResult::Added && size() > before)
        Q_EMIT entry_inserted(qsizetype(result.pos));
    else if (result.kind == AddOrUpdateResult::Updated && !(at(result.pos) == old))
        Q_EMIT entry_replaced(qsizetype(result.pos));
    else
        return result;
    recount_repeated();
    return result;
}

void SongDocument::erase(size_t pos) {
    changing([&] { session_.erase(pos); });
    Q_EMIT entry_removed(qsizetype(pos));
    recount_repeated();
}

std::vector<size_t> SongDocument::sort_by_song_id() {
    std::vector<size_t> moved_to;
    // entries_reordered is sent even when every entry stays at its own position.
    changing([&] { moved_to = session_.sort_by_song_id(); });
    Q_EMIT entries_reordered(moved_to);
    return moved_to;
}

void SongDocument::reorder(const std::vector<size_t>& moved_to) {
    // A moved_to that reorder rejects throws out of changing, so neither modified_changed nor
    // entries_reordered is sent.
    changing([&] { session_.reorder(moved_to); });
    Q_EMIT entries_reordered(moved_to);
}

void SongDocument::unmark_dirty(std::int64_t song_id) {
    // The session reports whether the mark was there, so removing a mark that is absent sends
    // nothing.
    if (session_.unmark_dirty(song_id)) Q_EMIT dirty_mark_removed(song_id);
}

void SongDocument::mark_dirty(std::int64_t song_id) {
    // Marking a number that is already marked sends nothing.
    if (session_.mark_dirty(song_id)) Q_EMIT dirty_mark_added(song_id);
}

void SongDocument::clear_dirty() {
    if (session_.clear_dirty()) Q_EMIT dirty_marks_cleared();
}

void SongDocument::clear_modified() {
    // Clearing goes through changing, so modified_changed(false) fires only if the document was
    // modified.
    changing([&] { session_.clear_modified(); });
}

}  // namespace mde
