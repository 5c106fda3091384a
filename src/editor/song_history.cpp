// The table's steps (an entry replaced, added or deleted, the table sorted), how each is taken
// back and done again through the document, and the clean state after a Save.
#include "editor/song_history.h"

#include <QScopedValueRollback>
#include <QUndoCommand>
#include <utility>

#include "database/song_id.h"
#include "editor/song_filter.h"
#include "editor/window_texts.h"
#include "json/errors.h"

namespace mde {

QString step_name(StepKind kind, const Value& entry) {
    const auto of_song = [&entry](const QString& text) {
        return text.arg(member_text(entry, "song_id"));
    };
    switch (kind) {
        case StepKind::WriteBack:
            return of_song(STEP_WRITE_BACK);
        case StepKind::BmsImport:
            return of_song(STEP_BMS_IMPORT);
        case StepKind::Update:
            return of_song(STEP_UPDATE);
        case StepKind::Add:
            return of_song(STEP_ADD);
        case StepKind::Delete:
            return of_song(STEP_DELETE);
        case StepKind::Sort:
            break;
    }
    return STEP_SORT;
}

// One change of the table. It is done already when pushed; its marks are those the change
// (and the typing before it) gave songs, which undo takes back and redo gives again.
class Step : public QUndoCommand {
public:
    Step(SongHistory& history, const QString& name) : history_(history) { setText(name); }

    void take_marks(std::set<std::int64_t> marks) { marks_.assign(marks.begin(), marks.end()); }

    void undo() final {
        const QScopedValueRollback applying(history_.applying_, true);
        const std::optional<size_t> pos = take_back();
        history_.concerned_ = pos;
        const int clean = history_.stack_.cleanIndex();
        if (clean >= 0 && clean >= history_.stack_.index()) {
            // Back past the saved table: the marks of before that Save are long written, but the
            // song this step concerns differs from the file again.
            if (pos) mark_song_at(*pos);
        } else {
            for (const std::int64_t m : marks_) document().unmark_dirty(m);
        }
    }

    void redo() final {
        if (first_) {
            first_ = false;
            return;
        }
        const QScopedValueRollback applying(history_.applying_, true);
        history_.concerned_ = do_again();
        // Toward the saved table from before it, the marks this step once gave are written.
        const int clean = history_.stack_.cleanIndex();
        if (clean < 0 || clean <= history_.stack_.index())
            for (const std::int64_t m : marks_) document().mark_dirty(m);
    }

protected:
    SongDocument& document() const { return history_.document_; }
    // Each returns the position of the song concerned afterwards (none: gone, or all moved).
    virtual std::optional<size_t> take_back() = 0;
    virtual std::optional<size_t> do_again() = 0;

private:
    void mark_song_at(size_t pos) {
        try {
            document().mark_dirty(entry_song_id(document().at(pos), 0));
        } catch (const ConversionError&) {
            // A number the table cannot hold has no mark; the entry is back all the same.
        }
    }

    SongHistory& history_;
    std::vector<std::int64_t> marks_;
    bool first_ = true;
};

namespace {

// An entry changed in place: the step holds the other version and swaps it with the stored one.
class ReplaceStep final : public Step {
public:
    ReplaceStep(SongHistory& history, const QString& name, size_t pos, Value other)
        : Step(history, name), pos_(pos), other_(std::move(other)) {}

protected:
    std::optional<size_t> take_back() override { return swap(); }
    std::optional<size_t> do_again() override { return swap(); }

private:
    size_t swap() {
        Value now = document().at(pos_);
        document().replace(pos_, std::move(other_));
        other_ = std::move(now);
        return pos_;
    }

    size_t pos_;
    Value other_;
};

// An entry added at pos (Save one's new song) or deleted from it: the step holds the entry
// while it is out of the table.
class InsertionStep final : public Step {
public:
    InsertionStep(SongHistory& history, const QString& name, size_t pos, bool added, Value out)
        : Step(history, name), pos_(pos), added_(added), out_(std::move(out)) {}

protected:
    std::optional<size_t> take_back() override { return added_ ? take_out() : put_back(); }
    std::optional<size_t> do_again() override { return added_ ? put_back() : take_out(); }

private:
    std::optional<size_t> put_back() {
        document().insert(pos_, std::move(out_));
        out_ = Value();
        return pos_;
    }
    std::optional<size_t> take_out() {
        out_ = document().at(pos_);
        document().erase(pos_);
        return std::nullopt;
    }

    size_t pos_;
    bool added_;
    Value out_;
};

// The sort by song_id: only its permutation, applied forward or inverted.
class SortStep final : public Step {
public:
    SortStep(SongHistory& history, std::vector<size_t> moved_to)
        : Step(history, STEP_SORT), moved_to_(std::move(moved_to)) {}

protected:
    std::optional<size_t> take_back() override {
        std::vector<size_t> back(moved_to_.size());
        for (size_t old = 0; old < moved_to_.size(); ++old) back[moved_to_[old]] = old;
        document().reorder(back);
        return std::nullopt;
    }
    std::optional<size_t> do_again() override {
        document().reorder(moved_to_);
        return std::nullopt;
    }

private:
    std::vector<size_t> moved_to_;
};

}  // namespace

SongHistory::SongHistory(SongDocument& document, QObject* parent)
    : QObject(parent), document_(document) {
    stack_.setUndoLimit(HISTORY_LIMIT);
    connect(&document_, &SongDocument::dirty_mark_added, this, [this](qint64 song_id) {
        if (!applying_) pending_marks_.insert(song_id);
    });
    connect(&document_, &SongDocument::dirty_marks_cleared, this,
            [this] { pending_marks_.clear(); });
    connect(&document_, &SongDocument::entries_reset, this, &SongHistory::restart);
    connect(&document_, &SongDocument::entry_replaced, this, &SongHistory::outside_change);
    connect(&document_, &SongDocument::entry_inserted, this, &SongHistory::outside_change);
    connect(&document_, &SongDocument::entry_removed, this, &SongHistory::outside_change);
    connect(&document_, &SongDocument::entries_reordered, this, &SongHistory::outside_change);
    // The document's modified state follows the stack: back at the saved table, nothing is
    // unsaved.
    connect(&stack_, &QUndoStack::cleanChanged, this, [this](bool clean) {
        if (clean && !restarting_) document_.clear_modified();
    });
    connect(&stack_, &QUndoStack::indexChanged, this, &SongHistory::changed);
}

SongHistory::~SongHistory() {
    // The steps go before the document they would write into.
    document_.disconnect(this);
    stack_.disconnect(this);
}

void SongHistory::restart() {
    {
        const QScopedValueRollback quiet(restarting_, true);
        stack_.clear();
    }
    pending_marks_.clear();
    // Content that no file holds (a restored backup) has no clean state to come back to.
    if (document_.modified()) stack_.resetClean();
    Q_EMIT changed();
}

void SongHistory::outside_change() {
    if (!applying_) restart();
}

void SongHistory::push(Step* step) {
    step->take_marks(std::exchange(pending_marks_, {}));
    stack_.push(step);
}

AddOrUpdateResult SongHistory::add_or_update(std::optional<size_t> target, const Object& record,
                                             StepKind kind) {
    std::optional<Value> before;
    if (target) before = document_.at(*target);
    AddOrUpdateResult result{AddOrUpdateResult::NumberTaken};
    {
        const QScopedValueRollback applying(applying_, true);
        result = document_.add_or_update(target, record);
    }
    if (result.kind == AddOrUpdateResult::Added) {
        const Value& added = document_.at(result.pos);
        push(new InsertionStep(*this, step_name(StepKind::Add, added), result.pos, true, Value()));
    } else if (result.kind == AddOrUpdateResult::Updated &&
               !(document_.at(result.pos) == *before)) {
        push(new ReplaceStep(*this, step_name(kind, document_.at(result.pos)), result.pos,
                             std::move(*before)));
    }
    return result;
}

void SongHistory::erase(size_t pos) {
    Value deleted = document_.at(pos);
    {
        const QScopedValueRollback applying(applying_, true);
        document_.erase(pos);
    }
    const QString name = step_name(StepKind::Delete, deleted);
    push(new InsertionStep(*this, name, pos, false, std::move(deleted)));
}

std::vector<size_t> SongHistory::sort_by_song_id() {
    std::vector<size_t> moved_to;
    {
        const QScopedValueRollback applying(applying_, true);
        moved_to = document_.sort_by_song_id();
    }
    bool moved = false;
    for (size_t old = 0; old < moved_to.size() && !moved; ++old) moved = moved_to[old] != old;
    // A table already in order has not changed: nothing to take back.
    if (moved) push(new SortStep(*this, moved_to));
    return moved_to;
}

void SongHistory::mark_saved() { stack_.setClean(); }

std::optional<size_t> SongHistory::undo() {
    concerned_.reset();
    stack_.undo();
    return concerned_;
}

std::optional<size_t> SongHistory::redo() {
    concerned_.reset();
    stack_.redo();
    return concerned_;
}

}  // namespace mde
