// The entry form: its fields, filling, collecting with validation, write-back and row selection.
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "database/errors.h"
#include "database/json_value.h"
#include "database/key_table.h"
#include "database/merges.h"
#include "database/song_id.h"
#include "editor/app.h"
#include "editor/form_field.h"
#include "editor/guarded.h"
#include "editor/window_texts.h"
#include "log/log.h"
#include "text/text.h"

namespace mde {

namespace {

constexpr int WIDE_FIELD_CHARS = 32;
constexpr int WIDE_FIELD_MIN_CHARS = 16;

// The log line of a write-back: the entry's position, then its song_id.
const QString LOG_AUTOSAVED = QStringLiteral("[AUTO] idx=%1 song_id=%2 自動一時保存");

QString key_text(std::string_view key) { return QString::fromLatin1(key); }

}  // namespace

void App::_build_form() {
    for (size_t i = 0; i < FORM_FIELDS.size(); ++i)
        form_fields_[i] = _add_labeled_entry(form_grid, FORM_FIELDS[i], form_row_of(i));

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

QString App::field_text(std::string_view key) const { return field_widget(key)->text(); }

FormField* App::field_widget(std::string_view key) const {
    const size_t i = form_field_index(key);
    if (i == FORM_FIELDS.size())
        throw std::out_of_range("the form has no field " + std::string(key));
    return form_fields_[i];
}

void App::fill_form(const Value& entry) {
    const QScopedValueRollback filling(_autosave_enabled, false);
    const Object& stored = entry.as_object();
    for (const FormFieldSpec& spec : FORM_FIELDS) {
        const Value* v = stored.find(spec.key);
        set_field(spec.key, value_text(v ? *v : default_value(spec.key)));
    }
}

Object App::collect_form() {
    Object record;
    record.reserve(KEY_ORDER.size());
    // In canonical order, so the first invalid field of the stored order is the one reported.
    for (std::string_view key : KEY_ORDER) {
        const FormFieldSpec* spec = find_form_field(key);
        if (!spec) {
            record.append(Key(key), default_value(key));
        } else if (!spec->numeric) {
            record.append(Key(key), Value(field_text(key).toStdString()));
        } else {
            record.append(Key(key), Value(read_number_field(*spec)));
        }
    }
    return record;
}

std::int64_t App::read_number_field(const FormFieldSpec& spec) const {
    const QString text = trimmed(field_text(spec.key));
    // An empty field stands for the default a new entry has.
    if (text.isEmpty()) return default_value(spec.key).as_int64();
    const std::optional<std::int64_t> n = parse_int_text(text);
    if (!n) throw Error(QString(key_text(spec.key) + MSG_NOT_INTEGER).toStdString());
    if (*n < spec.min || *n > spec.max)
        throw Error(QString(key_text(spec.key) + MSG_LEVEL_RANGE).toStdString());
    return *n;
}

void App::auto_save_current(std::optional<size_t> idx) {
    if (song_table_.empty()) return;
    if (!idx) {
        idx = selected_entry();
        if (!idx) return;
        // The selected row is the current entry; anything else would write the form into
        // an entry it was not filled from.
        if (_current_index != idx) return;
    }
    const size_t pos = *idx;
    try {
        if (pos >= song_table_.size()) throw Error("no entry at position " + std::to_string(pos));
        const Object record = collect_form();
        song_table_.write_back(pos, record);
        log(LOG_AUTOSAVED.arg(pos).arg(record.find("song_id")->as_int64()));
    } catch (const std::exception& e) {
        log(LOG_AUTOSAVE_FAILED + QString::fromUtf8(e.what()));
    }
}

void App::on_select() {
    std::fputs((TRACE_ON_SELECT + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
    const std::optional<size_t> pos = selected_entry();
    if (!pos) return;
    if (_current_index && *_current_index != *pos) auto_save_current(_current_index);
    _current_index = pos;
    fill_form(song_table_.at(*pos));
}

}  // namespace mde
