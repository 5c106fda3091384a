// The table's history: every change of the song document as one step on a QUndoStack, taken
// back and done again through the document, so its views follow by its signals.
#pragma once

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "database/song_document.h"
#include "json/json_value.h"

namespace mde {

class Step;

// What a step did; it names the step in the edit menu.
enum class StepKind { WriteBack, BmsImport, Update, Add, Delete, Sort };

// At least this many steps are kept; older ones are forgotten.
inline constexpr int HISTORY_LIMIT = 100;

// The name of a step of kind over entry (the song as it stands after the step; the deleted one
// for Delete), as the menu shows it after "元に戻す: ".
QString step_name(StepKind kind, const Value& entry);

// The window's changes of the table go through here instead of straight to the document: each
// that changes an entry becomes a step holding only what it changed (the one entry, or the
// sort's permutation) and the dirty marks it added, typing's marks since the last step
// included. A step of the document made elsewhere (Load, Open, a restored backup, a table put
// together in place) starts the history afresh: positions kept before mean nothing then.
class SongHistory : public QObject {
    Q_OBJECT

public:
    explicit SongHistory(SongDocument& document, QObject* parent = nullptr);
    ~SongHistory() override;

    SongDocument& document() const { return document_; }
    const QUndoStack& stack() const { return stack_; }

    // The document's changes (see SongDocument), each a step when it changed the table.
    // kind: WriteBack, BmsImport or Update with a target, Add without one.
    AddOrUpdateResult add_or_update(std::optional<size_t> target, const Object& record,
                                    StepKind kind);
    void erase(size_t pos);
    std::vector<size_t> sort_by_song_id();

    // After a Save: the table as it stands is what the file holds (the clean state), so
    // undoing or redoing back to it leaves nothing unsaved.
    void mark_saved();

    // Take back or do again the last step. Returns the position of the song the step concerns
    // as it stands afterwards: none when that song is gone or the step moved the whole table.
    std::optional<size_t> undo();
    std::optional<size_t> redo();

Q_SIGNALS:
    // What can be undone or redone, or its name, changed.
    void changed();

private:
    friend class Step;
    void push(Step* step);
    void restart();
    void outside_change();

    SongDocument& document_;
    QUndoStack stack_;
    // Marks typing gave songs since the last step: the next step takes them.
    std::set<std::int64_t> pending_marks_;
    // The history's own change of the document is running: no outside change, no typing.
    bool applying_ = false;
    bool restarting_ = false;
    std::optional<size_t> concerned_;
};

}  // namespace mde
