// The open song table as one document: its entries with their rules (add or update with the
// unique-number check, delete, the sort by song_id), dirty marks and modified state, and the
// signals that tell its views what changed.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "database/document_session.h"
#include "json/arena.h"
#include "json/json_value.h"

namespace mde {

// What adding or updating a song did with its record.
struct AddOrUpdateResult {
    enum Kind { Added, Updated, NumberTaken } kind;
    size_t pos = 0;  // where the record now stands (Added, Updated)
};

// The rule of adding or updating one song: a record whose song number another entry holds is
// refused; without a target it is added over the defaults (merge_with_defaults), with one it is
// merged into that entry (merge_preserve_unknown; a record without song_id keeps the stored
// number, and a merge that changes nothing leaves the entry alone). Throws ConversionError when
// a stored song number fails. The window's document and the tool's add both decide by it.
AddOrUpdateResult add_or_update(DocumentSession& session, std::optional<size_t> target,
                                const Object& record);

// Owns the document session; every change of an entry, the dirty marks or the modified state
// goes through a member here and is signalled, so no view ever holds an entry it was not told
// of (as KTextEditor's document tells its views, and owns its modified state).
class SongDocument : public QObject {
    Q_OBJECT

public:
    explicit SongDocument(QObject* parent = nullptr);

    const DocumentSession& session() const { return session_; }
    const std::vector<Value>& entries() const { return session_.entries(); }
    const Value& at(size_t pos) const { return session_.entries().at(pos); }
    size_t size() const { return session_.entries().size(); }
    bool empty() const { return session_.entries().empty(); }

    // ---- The file ----
    // Load: see DocumentSession::open (the dirty marks stay); the modified state starts afresh.
    void open(const QString& path);
    // Save: see DocumentSession::save. Written, the dirty marks are cleared and nothing counts as
    // modified any more.
    // False when the user declined a question of the save and nothing was written.
    bool save(const SaveOptions& options);
    void set_path(const QString& path) { session_.set_path(path); }
    // Another file's table (a backup) as unsaved content of this one: see
    // DocumentSession::take_content_of.
    void take_content_of(const QString& path);

    // ---- Entries ----
    // The entries and the arena their storage is in (none for owned entries).
    void replace_all(std::vector<Value> entries, std::shared_ptr<const Arena> arena = nullptr);
    void replace(size_t pos, Value entry);
    // The stored entry at pos with the record merged in (hidden and unknown keys kept); a merge
    // that changes nothing leaves the entry alone.
    void write_back(size_t pos, const Object& record);
    void append(Value entry);
    // Puts entry at pos (at most size()); the entries from pos on move back by one.
    void insert(size_t pos, Value entry);
    // See add_or_update above.
    AddOrUpdateResult add_or_update(std::optional<size_t> target, const Object& record);
    void erase(size_t pos);
    // Stable sort by song number (missing = 0). Every number is converted before anything
    // moves, so a ConversionError leaves the order as it was. Returns, for each old position,
    // the position its entry moved to.
    std::vector<size_t> sort_by_song_id();
    // The entry at old position i goes to moved_to[i] (a permutation of the positions, as
    // sort_by_song_id returns it): how a sort is taken back or done again without a copy of
    // the table. Throws std::invalid_argument for anything else, moving nothing.
    void reorder(const std::vector<size_t>& moved_to);

    // ---- Dirty marks (per song number; they survive Load) ----
    const std::set<std::int64_t>& dirty_flags() const { return session_.dirty_flags(); }
    bool is_dirty(std::int64_t song_id) const { return session_.is_dirty(song_id); }
    void mark_dirty(std::int64_t song_id);
    // Takes one mark back (an undone change).
    void unmark_dirty(std::int64_t song_id);
    void clear_dirty();

    // ---- Song numbers more than one entry holds, kept up to date by every change ----
    const std::set<std::int64_t>& repeated_numbers() const { return repeated_; }
    bool is_repeated(std::int64_t song_id) const { return repeated_.contains(song_id); }

    // Whether an entry was changed, added, removed or moved since the last Load or Save.
    bool modified() const { return session_.modified(); }
    void clear_modified();

Q_SIGNALS:
    // Everything may differ (Load, replace_all): positions of before mean nothing now.
    void entries_reset();
    // The entry at pos was replaced in place (its row text may differ).
    void entry_replaced(qsizetype pos);
    // An entry was added at pos; the ones from pos on moved back by one.
    void entry_inserted(qsizetype pos);
    // The entry at pos was removed; the ones behind it moved up by one.
    void entry_removed(qsizetype pos);
    // The entry at old position i now stands at moved_to[i].
    void entries_reordered(const std::vector<size_t>& moved_to);
    // One song number gained its mark.
    void dirty_mark_added(qint64 song_id);
    void dirty_mark_removed(qint64 song_id);
    void dirty_marks_cleared();
    void modified_changed(bool modified);
    // The set of repeated song numbers changed (rows of other entries may gain or lose a mark).
    void repeated_numbers_changed();

private:
    // Runs a change of the session and signals a flip of the modified state.
    template <class Change>
    void changing(Change&& change);
    void recount_repeated();

    DocumentSession session_;
    std::set<std::int64_t> repeated_;
};

}  // namespace mde
