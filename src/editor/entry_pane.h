// The entry pane: the form of one song with its button bar, the song the form is bound to, the
// one step that leaves it, and BMS import into the form.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "editor/entry_form.h"
#include "editor/form_fields.h"
#include "editor/song_history.h"
#include "json/json_value.h"

class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;

namespace mde {

struct BmsHeader;
class DialogFolders;
class Dialogs;
class FileDropLabel;
class FormField;
class SongDocument;
class SongHistory;

// What the form is bound to: a stored song (followed through the document's changes, so it is
// the same song whatever moves), a new song being typed after New that no entry has yet (a
// draft), or nothing. Only the bound song may receive the form's texts.
struct FormTarget {
    enum Kind { None, Stored, Draft } kind = None;
    size_t pos = 0;  // Stored: the song's position now
};

// Who asks the form to go to another target. The user's own choice of a row shows a refusal
// in a dialog and may answer the draft question; an automatic selection never takes the form
// from edits or a draft; New shows a refusal in a dialog.
enum class LeaveCause { Chosen, Automatic, New };

// A view of the document: it shows one song and writes only into the song it is bound to.
// Every change of target goes through leave(); what the window must do around it (the list's
// rows, the status line, Save, Sort) it is told through signals.
class EntryPane : public QWidget {
    Q_OBJECT

public:
    // The pane changes the table through its history, which holds the document.
    EntryPane(SongHistory& history, Dialogs& dialogs, DialogFolders& folders,
              QWidget* parent = nullptr);
    ~EntryPane() override;

    // ---- The binding ----
    const FormTarget& target() const { return target_; }
    // The bound stored song's position.
    std::optional<size_t> _current_index() const;
    // Texts typed (or imported) that reached no entry yet, a draft's included.
    bool has_edits() const { return form_.has_edits(); }
    // What a rebuild the user did not ask for must leave in the form: edits or a draft.
    bool holds_work() const { return target_.kind == FormTarget::Draft || form_.has_edits(); }

    // The one leave step: writes the form's edits into the stored song it is bound to (the
    // form's checks and the unique number, the "[AUTO]" line), or settles a draft with the
    // user; false when the form must stay where it is (refused, cancelled, or automatic while
    // it holds work).
    bool leave(LeaveCause cause);
    // Leaves the target and binds the form to the stored song at pos, filled from it; choosing
    // the bound song itself again refills the form, unless automatic while it holds edits.
    // False when the form stays.
    bool choose(size_t pos, LeaveCause cause);
    // Writes the edits of the bound stored song into it and stays bound (Save); the reason
    // when they fail their checks.
    std::optional<QString> commit();
    // Why the edits of the bound stored song would fail their checks, writing nothing.
    std::optional<QString> check() const;
    // The step that commit would make of the form's edits (none without a stored song's edits).
    std::optional<StepKind> pending_step() const;
    // Binds the form to the stored song at pos and fills it, without the leave step: the form
    // holds nothing of its own (a step taken back or done again shows its song).
    void show_stored(size_t pos) { _bind_stored(pos); }
    // Binds the form to nothing and empties it (a draft the user discarded).
    void let_go() {
        _bind_nothing();
        clear_form();
    }

    // ---- Commands ----
    void cmd_new();
    // False when refused (after its dialog).
    bool cmd_save_one();
    void update_next_id_label();
    void enable_dnd_if_possible();

    // ---- The form ----
    void fill_form(const Value& entry);
    // Empties the form quietly (a Load that lists no song).
    void clear_form();
    Object collect_form() const;  // throws Error with the message the user sees
    // Every program write of a form field goes through here, so a text field reports it to
    // the change tracking even when the text stays the same (setText would stay silent).
    void set_field(std::string_view key, const QString& text);
    QString field_text(std::string_view key) const;
    // The form's field for a key of FORM_FIELDS; throws std::out_of_range for any other key.
    FormField* field_widget(std::string_view key) const;
    const std::array<FormField*, FORM_FIELDS.size()>& fields() const { return form_.fields(); }

Q_SIGNALS:
    void status_changed(const QString& text);
    // Save one stored the form's song (added, or updated in place).
    void song_stored(qint64 song_id, bool added);
    // A draft was added while the form left it for the row the user chose.
    void draft_added();
    // New began a draft: no row belongs to the form.
    void draft_started();
    // The bar's buttons for the window's commands.
    void delete_requested();
    void sort_requested();
    void save_requested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Construction.
    void _build_form();
    FormField* _add_labeled_entry(const FormFieldSpec& spec, int row);
    QWidget* _build_button_bar();
    void _stack_button_tail(bool stacked);

    // The form's triggers.
    void _on_var_changed();
    void auto_save_current(Qt::FocusReason reason);
    // Save one's work: false when refused (after its dialog); announce: select the saved row.
    bool _save_one(bool announce);
    void _start_draft();
    // The form shows the stored song at pos, bound to it.
    void _bind_stored(size_t pos);
    void _follow_inserted(qsizetype pos);
    void _follow_removed(qsizetype pos);
    void _follow_reordered(const std::vector<size_t>& moved_to);
    void _bind_nothing();

    // BMS import: the drop box (click or drop) and the hint label (drop).
    void _bms_pick_file();
    void _bms_handle_drop(const QStringList& paths);
    void _bms_apply_file(const QString& path);
    void on_drop_files(const QStringList& paths);
    void apply_bms(const QString& path);
    void _set_header_fields(const BmsHeader& header);

    void status(const QString& text) { Q_EMIT status_changed(text); }

    SongHistory& history_;
    SongDocument& document_;
    Dialogs& dialogs_;
    DialogFolders& dialog_folders_;
    EntryForm form_;
    FormTarget target_;
    // Off while the program fills the form: those writes are no typing.
    bool _autosave_enabled = true;
    // The form holds a BMS chart's texts for its stored song: writing them is an import step.
    bool imported_ = false;

    QGridLayout* form_grid = nullptr;
    QPushButton* btn_new = nullptr;
    QPushButton* btn_save_one = nullptr;
    QPushButton* btn_delete = nullptr;
    FileDropLabel* frame_bms_drop = nullptr;
    QPushButton* btn_sort_id = nullptr;
    QPushButton* btn_save_json = nullptr;
    FileDropLabel* dnd_label = nullptr;
    QLabel* next_id_label = nullptr;
    QWidget* button_bar_ = nullptr;
    QBoxLayout* button_tail_ = nullptr;
    int one_row_width_ = 0;  // the button bar's width with every button in one row
};

}  // namespace mde
