// The entry form in the window: its fields and their triggers, and the row selection that
// moves the form from one song to another.
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "database/key_table.h"
#include "database/song_id.h"
#include "editor/app.h"
#include "editor/dialogs.h"
#include "editor/failure_texts.h"
#include "editor/form_field.h"
#include "editor/guarded.h"
#include "editor/window_texts.h"
#include "json/errors.h"
#include "json/json_value.h"
#include "log/log.h"
#include "text/text.h"

namespace mde {

namespace {

constexpr int WIDE_FIELD_CHARS = 32;
constexpr int WIDE_FIELD_MIN_CHARS = 16;

QString key_text(std::string_view key) { return QString::fromLatin1(key); }

}  // namespace

void App::_build_form() {
    for (size_t i = 0; i < FORM_FIELDS.size(); ++i)
        form_.attach(i, _add_labeled_entry(form_grid, FORM_FIELDS[i], form_row_of(i)));

    auto* separator_box = new QWidget;
    auto* box = new QVBoxLayout(separator_box);
    box->setContentsMargins(0, 6, 0, 6);
    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    box->addWidget(separator);
    form_grid->addWidget(separator_box, FORM_SEPARATOR_ROW, 0, 1, 4);
}

FormField* App::_add_labeled_entry(QGridLayout* parent, const FormFieldSpec& spec, int row) {
    auto* caption = new QLabel(key_text(spec.label));
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption->setContentsMargins(0, 2, 6, 2);
    auto* field = new FormField;
    field->setObjectName(key_text(spec.key));
    // The wide text fields give way first when the window is small.
    field->set_width_chars(spec.width,
                           spec.width >= WIDE_FIELD_CHARS ? WIDE_FIELD_MIN_CHARS : spec.width);
    // The label is the field's buddy, so the field's accessible name is its key.
    caption->setBuddy(field);
    parent->addWidget(caption, row, 0, Qt::AlignRight);
    parent->addWidget(field, row, 1, Qt::AlignLeft);

    if (spec.numeric) {
        connect(field, &FormField::focus_left, this,
                [this] { guarded([this] { auto_save_current(); }); });
    } else {
        // textChanged covers typing, pasting, deleting and the program's changing writes;
        // set_field reports the writes that change nothing.
        connect(field, &QLineEdit::textChanged, this,
                [this] { guarded([this] { _on_var_changed(); }); });
    }
    return field;
}

void App::set_field(std::string_view key, const QString& text) {
    FormField* field = field_widget(key);
    if (field->text() != text) {
        field->setText(text);
    } else if (!is_num_field(key)) {
        _on_var_changed();
    }
    // A long text shows its beginning (setText leaves the cursor at the end).
    field->setCursorPosition(0);
}

QString App::field_text(std::string_view key) const { return form_.text(key); }

FormField* App::field_widget(std::string_view key) const { return form_.field(key); }

void App::fill_form(const Value& entry) {
    const QScopedValueRollback filling(_autosave_enabled, false);
    form_.fill(entry);
}

Object App::collect_form() { return form_.collect(); }

void App::auto_save_current(std::optional<size_t> idx) {
    if (song_table_.empty()) return;
    if (!idx) {
        idx = selected_entry();
        if (!idx) return;
    }
    // Anything but the current entry would receive the form of another song.
    if (idx != form_.current()) return;
    try {
        form_.write_back(song_table_);
    } catch (const std::exception& e) {
        log(LOG_AUTOSAVE_FAILED + QString::fromUtf8(e.what()));
    }
}

void App::on_select() {
    std::fputs((TRACE_ON_SELECT + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
    const std::optional<size_t> pos = selected_entry();
    if (!pos) return;
    const std::optional<size_t> current = form_.current();
    // The program selecting the form's own song keeps what is typed; a user's choice of the
    // same row refills the form from the stored entry.
    if (selecting_first_row_ && current == pos && form_.has_edits()) return;
    if (current && *current != *pos) {
        try {
            form_.write_back(song_table_);
        } catch (const std::exception& e) {
            // The edits stay in the form, with the form's own song selected, until they pass.
            log(LOG_AUTOSAVE_FAILED + QString::fromUtf8(e.what()));
            const QString reason = window_reason(e);
            _return_to_current_row();
            if (selecting_first_row_)
                status(reason);
            else
                dialogs_.error(this, TITLE_ERROR, reason);
            return;
        }
    }
    form_.set_current(pos);
    fill_form(song_table_.at(*pos));
}

void App::_return_to_current_row() {
    if (!form_.current()) return;
    const std::vector<size_t>& shown = filtered_indices();
    const auto it = std::find(shown.begin(), shown.end(), *form_.current());
    _select_row_quietly(it == shown.end() ? -1 : int(it - shown.begin()));
}

}  // namespace mde
