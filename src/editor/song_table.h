// The open document (a DocumentSession: file, entries, dirty marks) with the list's cache of
// its entries, behind one set of mutators.
#pragma once

#include <QObject>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "database/document_session.h"
#include "editor/song_filter.h"
#include "json/arena.h"
#include "json/json_value.h"

namespace mde {

// What Save one did with the form's record.
struct SaveOneResult {
    enum Kind { Added, Updated, NumberTaken } kind;
    size_t pos = 0;  // where the record now stands (Added, Updated)
};

// The window's owner of the document session: every change of an entry goes through a mutator
// here, so the list cache never sees an entry it was not told of. The session owns the entries,
// the loaded document's arena they point into, and the dirty marks (per song number; they
// survive Load); the window reads it through session() and changes it only through this table.
// Changes in place are signalled so the list repaints only the rows concerned; after the others
// (replace all, append, erase, sort) the owner of the rows sets new ones.
class SongTable : public QObject {
    Q_OBJECT

public:
    explicit SongTable(QObject* parent = nullptr);

    const DocumentSession& session() const { return session_; }
    const std::vector<Value>& entries() const { return session_.entries(); }
    const Value& at(size_t pos) const { return session_.entries().at(pos); }
    size_t size() const { return session_.entries().size(); }
    bool empty() const { return session_.entries().empty(); }

    // ---- The file ----
    // Load: see DocumentSession::open; the cache starts again on success.
    void open(const QString& path);
    // Save: see DocumentSession::save (the marks stay; clear_dirty() is the caller's).
    bool save(const SaveOptions& options) { return session_.save(options); }
    void set_path(const QString& path) { session_.set_path(path); }

    // ---- Mutators ----
    // The entries and the arena their storage is in (none for owned entries).
    void replace_all(std::vector<Value> entries, std::shared_ptr<const Arena> arena = nullptr);
    // Storage of the loaded document; values read with it (the data version) may borrow from it.
    const std::shared_ptr<const Arena>& arena() const { return session_.arena(); }
    void replace(size_t pos, Value entry);
    // The stored entry at pos with the form's record merged in (hidden and unknown keys kept);
    // a merge that changes nothing leaves the entry alone.
    void write_back(size_t pos, const Object& record);
    void append(Value entry);
    // Removes the entry at pos; returns where the entry at `follow` stands afterwards (nullopt
    // when it was the one removed or none was given).
    std::optional<size_t> erase(size_t pos, std::optional<size_t> follow = std::nullopt);
    // Stable sort by song number (missing = 0). Every number is converted before anything
    // moves, so a ConversionError leaves the order as it was. Returns, for each old position,
    // the position its entry moved to.
    std::vector<size_t> sort_by_song_id();

    // Save one: a record whose song number another entry holds is refused; without a target it
    // is added over the defaults, with one it is merged into that entry. Throws ConversionError
    // when a stored song number fails.
    SaveOneResult save_one(std::optional<size_t> target, const Object& record);

    // ---- The list cache ----
    // See SongFilter::rebuild.
    std::vector<size_t> rebuild(QStringView search, std::string_view sort_key) {
        return filter_.rebuild(search, sort_key);
    }
    std::int64_t song_number(size_t pos) { return filter_.song_number(pos); }
    QString title(size_t pos) const { return filter_.title(pos); }

    // ---- Song numbers more than one entry holds, kept up to date by every mutator ----
    const std::set<std::int64_t>& repeated_numbers() const { return repeated_; }
    bool is_repeated(std::int64_t song_id) const { return repeated_.contains(song_id); }

    // ---- Dirty marks ----
    const std::set<std::int64_t>& dirty_flags() const { return session_.dirty_flags(); }
    bool is_dirty(std::int64_t song_id) const { return session_.is_dirty(song_id); }
    void mark_dirty(std::int64_t song_id);
    void clear_dirty();
    // Whether an entry was changed, added, removed or moved since the last replace_all (Load)
    // or clear_modified (Save).
    bool modified() const { return session_.modified(); }
    void clear_modified() { session_.clear_modified(); }

Q_SIGNALS:
    // The entry at pos was replaced in place (its row text may differ).
    void entry_replaced(qsizetype pos);
    // One song number gained its mark.
    void dirty_mark_added(qint64 song_id);
    void dirty_marks_cleared();
    // The set of repeated song numbers changed (rows of other entries may gain or lose a mark).
    void repeated_numbers_changed();

private:
    void recount_repeated();

    // Declared before the filter, which keeps a reference to its entries.
    DocumentSession session_;
    SongFilter filter_;
    std::set<std::int64_t> repeated_;
};

}  // namespace mde
