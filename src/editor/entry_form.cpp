// The entry form's texts, their checks, and the write-back of the edited fields.
#include "editor/entry_form.h"

#include <stdexcept>
#include <string>

#include "database/key_table.h"
#include "database/song_document.h"
#include "database/song_id.h"
#include "editor/form_field.h"
#include "editor/song_filter.h"
#include "editor/song_history.h"
#include "editor/window_texts.h"
#include "json/errors.h"
#include "log/log.h"
#include "text/text.h"

namespace mde {

namespace {

// The log line of a write-back: the entry's position, then its song_id.
const QString LOG_AUTOSAVED = QStringLiteral("[AUTO] idx=%1 song_id=%2 自動一時保存");

QString key_text(std::string_view key) { return QString::fromLatin1(key); }

}  // namespace

FormField* EntryForm::field(std::string_view key) const {
    const size_t i = form_field_index(key);
    if (i == FORM_FIELDS.size())
        throw std::out_of_range("the form has no field " + std::string(key));
    return fields_[i];
}

QString EntryForm::text(std::string_view key) const { return field(key)->text(); }

void EntryForm::fill(const Value& entry) {
    const Object& stored = entry.as_object();
    for (size_t i = 0; i < FORM_FIELDS.size(); ++i) {
        const Value* v = stored.find(FORM_FIELDS[i].key);
        absent_[i] = v == nullptr;
        filled_[i] = value_text(v ? *v : default_value(FORM_FIELDS[i].key));
        fields_[i]->setText(filled_[i]);
        // A long text shows its beginning (setText leaves the cursor at the end).
        fields_[i]->setCursorPosition(0);
    }
}

void EntryForm::clear() {
    for (size_t i = 0; i < FORM_FIELDS.size(); ++i) {
        fields_[i]->clear();
        filled_[i].clear();
        absent_[i] = false;
    }
}

void EntryForm::mark_stored() {
    for (size_t i = 0; i < FORM_FIELDS.size(); ++i) {
        if (edited(i)) absent_[i] = false;
        filled_[i] = fields_[i]->text();
        fields_[i]->setModified(false);
    }
}

bool EntryForm::edited(size_t index) const {
    return fields_[index]->text() != filled_[index] ||
           (absent_[index] && fields_[index]->isModified());
}

bool EntryForm::has_edits() const {
    for (size_t i = 0; i < FORM_FIELDS.size(); ++i)
        if (edited(i)) return true;
    return false;
}

Object EntryForm::collect() const { return collect_record(false); }

Object EntryForm::collect_edits() const { return collect_record(true); }

Object EntryForm::collect_record(bool edited_only) const {
    Object record;
    record.reserve(KEY_ORDER.size());
    // In canonical order, so the first invalid field of the stored order is the one reported.
    for (std::string_view key : KEY_ORDER) {
        const size_t i = form_field_index(key);
        if (i == FORM_FIELDS.size())
            record.append(Key(key), default_value(key));
        else if (!edited_only || edited(i))
            record.append(Key(key), read_field(i));
    }
    return record;
}

Value EntryForm::read_field(size_t index) const {
    if (!FORM_FIELDS[index].numeric) return Value(fields_[index]->text().toStdString());
    return Value(read_number(index));
}

std::int64_t EntryForm::read_number(size_t index) const {
    const FormFieldSpec& spec = FORM_FIELDS[index];
    const QString text = trimmed(fields_[index]->text());
    // An empty field stands for the default a new entry has.
    if (text.isEmpty()) return default_value(spec.key).as_int64();
    const std::optional<std::int64_t> n = parse_int_text(text);
    if (!n) throw Error(MSG_NOT_INTEGER.arg(key_text(spec.key)).toStdString());
    if (*n < spec.min || *n > spec.max)
        throw Error(MSG_LEVEL_RANGE.arg(key_text(spec.key)).toStdString());
    return *n;
}

void EntryForm::write_back(SongHistory& history, size_t pos, StepKind kind) {
    const SongDocument& document = history.document();
    if (pos >= document.size()) throw Error("no entry at position " + std::to_string(pos));
    const Object record = collect_edits();
    // Hidden keys alone: nothing was edited, and the stored entry stays exactly as it is.
    if (record.size() > KEY_ORDER.size() - FORM_FIELDS.size()) {
        // The song's number stays its own: an edited one that another entry holds is refused.
        if (history.add_or_update(pos, record, kind).kind == AddOrUpdateResult::NumberTaken)
            throw Error(MSG_EXISTS.arg(QString::number(record_song_id(record))).toStdString());
        mark_stored();
    }
    log(LOG_AUTOSAVED.arg(pos).arg(entry_song_id(document.at(pos), 0)));
}

std::int64_t EntryForm::record_song_id(const Object& record) {
    const Value* id = record.find("song_id");
    return id ? to_int(*id) : -1;
}

}  // namespace mde
