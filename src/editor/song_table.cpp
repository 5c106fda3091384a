// The song table's mutators and the decisions of Save one, Delete and Sort by song_id.
#include "editor/song_table.h"

#include <algorithm>
#include <utility>

#include "database/merges.h"
#include "database/song_id.h"

namespace mde {

SongTable::SongTable(QObject* parent) : QObject(parent), filter_(entries_) {}

void SongTable::replace_all(std::vector<Value> entries, std::shared_ptr<const Arena> arena) {
    entries_ = std::move(entries);
    arena_ = std::move(arena);
    filter_.reset();
    modified_ = false;
}

void SongTable::replace(size_t pos, Value entry) {
    entries_.at(pos) = std::move(entry);
    modified_ = true;
    filter_.entry_changed(pos);
    Q_EMIT entry_replaced(qsizetype(pos));
}

void SongTable::write_back(size_t pos, const Object& record) {
    Object merged = merge_preserve_unknown(at(pos).as_object(), record);
    if (merged == at(pos).as_object()) return;
    replace(pos, Value(std::move(merged)));
}

void SongTable::append(Value entry) {
    entries_.push_back(std::move(entry));
    modified_ = true;
    filter_.entry_inserted(entries_.size() - 1);
}

std::optional<size_t> SongTable::erase(size_t pos, std::optional<size_t> follow) {
    (void)entries_.at(pos);
    entries_.erase(entries_.begin() + std::ptrdiff_t(pos));
    modified_ = true;
    filter_.entry_removed(pos);
    if (!follow || *follow == pos) return std::nullopt;
    return *follow > pos ? *follow - 1 : *follow;
}

std::vector<size_t> SongTable::sort_by_song_id() {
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
    // The same document reordered: its arena stays, and so does what the cache knows.
    entries_ = std::move(sorted);
    filter_.entries_reordered(moved_to);
    return moved_to;
}

SaveOneResult SongTable::save_one(std::optional<size_t> target, const Object& record) {
    // An update that leaves the number untouched carries none: the stored one is looked up.
    const Value* id = record.find("song_id");
    const std::int64_t song_id = id ? to_int(*id) : target ? entry_song_id(at(*target), -1) : -1;
    const std::vector<size_t> found = find_song_id(entries_, song_id);
    const bool taken = target ? !found.empty() && found.front() != *target : !found.empty();
    if (taken) return {SaveOneResult::NumberTaken};
    if (!target) {
        append(Value(merge_with_defaults(record)));
        return {SaveOneResult::Added, entries_.size() - 1};
    }
    write_back(*target, record);
    return {SaveOneResult::Updated, *target};
}

void SongTable::mark_dirty(std::int64_t song_id) {
    if (dirty_flags_.insert(song_id).second) Q_EMIT dirty_mark_added(song_id);
}

void SongTable::clear_dirty() {
    if (dirty_flags_.empty()) return;
    dirty_flags_.clear();
    Q_EMIT dirty_marks_cleared();
}

}  // namespace mde
