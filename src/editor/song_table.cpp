// The song table's mutators and the decisions of Save one, Delete and Sort by song_id.
#include "editor/song_table.h"

#include <utility>

#include "database/merges.h"
#include "database/song_id.h"

namespace mde {

SongTable::SongTable(QObject* parent) : QObject(parent), filter_(session_.entries()) {}

void SongTable::open(const QString& path) {
    session_.open(path);
    filter_.reset();
    recount_repeated();
}

void SongTable::replace_all(std::vector<Value> entries, std::shared_ptr<const Arena> arena) {
    session_.replace_all(std::move(entries), std::move(arena));
    filter_.reset();
    recount_repeated();
}

void SongTable::replace(size_t pos, Value entry) {
    session_.replace(pos, std::move(entry));
    filter_.entry_changed(pos);
    Q_EMIT entry_replaced(qsizetype(pos));
    recount_repeated();
}

void SongTable::write_back(size_t pos, const Object& record) {
    Object merged = merge_preserve_unknown(at(pos).as_object(), record);
    if (merged == at(pos).as_object()) return;
    replace(pos, Value(std::move(merged)));
}

void SongTable::append(Value entry) {
    session_.append(std::move(entry));
    filter_.entry_inserted(size() - 1);
    recount_repeated();
}

std::optional<size_t> SongTable::erase(size_t pos, std::optional<size_t> follow) {
    session_.erase(pos);
    filter_.entry_removed(pos);
    recount_repeated();
    if (!follow || *follow == pos) return std::nullopt;
    return *follow > pos ? *follow - 1 : *follow;
}

std::vector<size_t> SongTable::sort_by_song_id() {
    const std::vector<size_t> moved_to = session_.sort_by_song_id();
    // The same document reordered: what the cache knows moves with it.
    filter_.entries_reordered(moved_to);
    return moved_to;
}

SaveOneResult SongTable::save_one(std::optional<size_t> target, const Object& record) {
    // An update that leaves the number untouched carries none: the stored one is looked up.
    const Value* id = record.find("song_id");
    const std::int64_t song_id = id ? to_int(*id) : target ? entry_song_id(at(*target), -1) : -1;
    const std::vector<size_t> found = find_song_id(entries(), song_id);
    const bool taken = target ? !found.empty() && found.front() != *target : !found.empty();
    if (taken) return {SaveOneResult::NumberTaken};
    if (!target) {
        append(Value(merge_with_defaults(record)));
        return {SaveOneResult::Added, size() - 1};
    }
    write_back(*target, record);
    return {SaveOneResult::Updated, *target};
}

void SongTable::recount_repeated() {
    std::set<std::int64_t> repeated;
    // Load and the form keep every number convertible; should one fail, no mark beats a
    // failure while rows are painted.
    try {
        for (const DuplicateSongId& d : duplicate_song_ids(entries())) repeated.insert(d.song_id);
    } catch (const ConversionError&) {
        repeated.clear();
    }
    if (repeated == repeated_) return;
    repeated_ = std::move(repeated);
    Q_EMIT repeated_numbers_changed();
}

void SongTable::mark_dirty(std::int64_t song_id) {
    if (session_.mark_dirty(song_id)) Q_EMIT dirty_mark_added(song_id);
}

void SongTable::clear_dirty() {
    if (session_.clear_dirty()) Q_EMIT dirty_marks_cleared();
}

}  // namespace mde
