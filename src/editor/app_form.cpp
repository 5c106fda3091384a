// The entry form: its fields, filling, collecting with validation, write-back and row selection.
#include <utility>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <map>

#include "database/database.h"
#include "editor/app.h"
#include "editor/form_field.h"
#include "editor/guarded.h"
#include "editor/window_texts.h"
#include "log/log.h"

namespace mde {

namespace {

struct FormRow {
    std::string_view key;
    int width;  // characters
};

// Rows 0 to 9, in the order fill_form writes them.
constexpr FormRow UPPER_ROWS[] = {
    {"song_id", 12},     {"title", 48},       {"title_ascii", 48}, {"genre", 48},
    {"artist", 48},      {"font_idx", 8},     {"game_version", 8}, {"volume", 8},
    {"bga_filename", 32}, {"bga_delay", 8},
};
constexpr int SEPARATOR_ROW = 10;
constexpr int FIRST_LEVEL_ROW = 11;
constexpr int LEVEL_WIDTH = 6;
constexpr int WIDE_FIELD_CHARS = 32;
constexpr int WIDE_FIELD_MIN_CHARS = 16;

QString key_text(std::string_view key) { return QString::fromLatin1(key); }

}  // namespace

bool is_num_field(std::string_view key) {
    return std::find(NUM_FIELDS.begin(), NUM_FIELDS.end(), key) != NUM_FIELDS.end();
}

void App::_build_form() {
    for (int row = 0; row < int(std::size(UPPER_ROWS)); ++row)
        _add_labeled_entry(form_grid, key_text(UPPER_ROWS[row].key), row, UPPER_ROWS[row].width);
    e_song_id = var_.at("song_id");
    e_title = var_.at("title");
    e_title_ascii = var_.at("title_ascii");
    e_genre = var_.at("genre");
    e_artist = var_.at("artist");
    e_font_idx = var_.at("font_idx");
    e_game_version = var_.at("game_version");
    e_volume = var_.at("volume");
    e_bga_filename = var_.at("bga_filename");
    e_bga_delay = var_.at("bga_delay");

    auto* separator_box = new QWidget;
    auto* box = new QVBoxLayout(separator_box);
    box->setContentsMargins(0, 6, 0, 6);
    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    box->addWidget(separator);
    form_grid->addWidget(separator_box, SEPARATOR_ROW, 0, 1, 4);

    for (size_t i = 0; i < LEVEL_KEYS.size(); ++i) {
        const std::string_view key = LEVEL_KEYS[i];
        level_entries[std::string(key)] =
            _add_labeled_entry(form_grid, key_text(key), FIRST_LEVEL_ROW + int(i), LEVEL_WIDTH);
    }
}

FormField* App::_add_labeled_entry(QGridLayout* parent, const QString& label, int row, int width) {
    auto* caption = new QLabel(label);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption->setContentsMargins(0, 2, 6, 2);
    auto* field = new FormField;
    // The wide text fields give way first when the window is small.
    field->set_width_chars(width, width >= WIDE_FIELD_CHARS ? WIDE_FIELD_MIN_CHARS : width);
    // The label is the field's buddy, so the field's accessible name is its key.
    caption->setBuddy(field);
    parent->addWidget(caption, row, 0, Qt::AlignRight);
    parent->addWidget(field, row, 1, Qt::AlignLeft);

    const std::string key = label.toStdString();
    if (is_num_field(key)) {
        connect(field, &FormField::focus_left, this,
                [this] { guarded([this] { auto_save_current(); }); });
    } else {
        // textChanged covers typing, pasting, deleting and the program's changing writes;
        // set_field reports the writes that change nothing.
        connect(field, &QLineEdit::textChanged, this,
                [this] { guarded([this] { _on_var_changed(); }); });
    }
    var_[key] = field;
    return field;
}

void App::set_field(std::string_view key, const QString& text) {
    FormField* field = var_.at(std::string(key));
    if (field->text() != text) {
        field->setText(text);
    } else if (!is_num_field(key)) {
        _on_var_changed();
    }
}

QString App::field_text(std::string_view key) const { return var_.find(key)->second->text(); }

void App::fill_form(const Value& entry) {
    const QScopedValueRollback filling(_autosave_enabled, false);
    const Object& stored = entry.as_object();
    for (const FormRow& row : UPPER_ROWS) {
        const Value* v = stored.find(row.key);
        set_field(row.key, value_text(v ? *v : default_value(row.key)));
    }
    for (std::string_view key : LEVEL_KEYS) {
        const Value* v = stored.find(key);
        set_field(key, v ? value_text(*v) : QStringLiteral("0"));
    }
}

Object App::collect_form() {
    std::map<std::string_view, Value> values;
    const auto read_int = [this](std::string_view key, std::int64_t fallback) {
        const QString text = trimmed(field_text(key));
        if (text.isEmpty()) return fallback;
        const std::optional<std::int64_t> n = parse_int_text(text);
        if (!n) throw Error((key_text(key) + MSG_NOT_INTEGER).toStdString());
        return *n;
    };
    const auto read_text = [this](std::string_view key) {
        return Value(field_text(key).toStdString());
    };

    values["song_id"] = Value(read_int("song_id", 0));
    for (std::string_view key : {"title", "title_ascii", "genre", "artist"})
        values[key] = read_text(key);
    values["font_idx"] = Value(read_int("font_idx", 0));
    values["game_version"] = Value(read_int("game_version", 0));
    for (std::string_view key : LEVEL_KEYS) {
        const std::int64_t level = read_int(key, 0);
        if (level < 0 || level > 99) throw Error((key_text(key) + MSG_LEVEL_RANGE).toStdString());
        values[key] = Value(level);
    }
    values["volume"] = Value(read_int("volume", 100));
    values["bga_filename"] = read_text("bga_filename");
    values["bga_delay"] = Value(read_int("bga_delay", 0));

    Object record;
    record.reserve(KEY_ORDER.size());
    for (std::string_view key : KEY_ORDER) {
        auto it = values.find(key);
        record.append(Key(key), it != values.end() ? it->second : default_value(key));
    }
    return record;
}

void App::auto_save_current(std::optional<size_t> idx) {
    if (entries.empty()) return;
    if (!idx) {
        idx = selected_entry();
        if (!idx) return;
        // The selected row is the current entry; anything else would write the form into
        // an entry it was not filled from.
        if (_current_index != idx) return;
    }
    const size_t pos = *idx;
    try {
        if (pos >= entries.size()) throw Error("no entry at position " + std::to_string(pos));
        const Object record = collect_form();
        Object merged = merge_preserve_unknown(std::as_const(entries[pos]).as_object(), record);
        _replace_entry(pos, Value(std::move(merged)));
        log(QStringLiteral("[AUTO] idx=%1 song_id=%2 自動一時保存")
                .arg(pos)
                .arg(record.find("song_id")->as_int64()));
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
    fill_form(entries[*pos]);
}

}  // namespace mde
