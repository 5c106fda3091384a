// BMS import into the entry pane's form: the drop box (click to pick, or drop) and the hint
// label (drop).
#include <QFileInfo>

#include "bms/bms_header.h"
#include "database/chart_entry.h"
#include "editor/bms_drop.h"
#include "editor/dialog_folders.h"
#include "editor/dialogs.h"
#include "editor/entry_pane.h"
#include "editor/window_texts.h"
#include "log/log.h"
#include "text/text.h"

namespace mde {

void EntryPane::_bms_pick_file() {
    const QString path = dialog_folders_.chose_chart(dialogs_.open_file(
        this, BMS_PICK_TITLE,
        {{BMS_PICK_FILTER_NAME, BMS_PICK_FILTER_PATTERNS}, {FILTER_ALL, FILTER_ALL_PATTERN}},
        dialog_folders_.chart_folder()));
    if (path.isEmpty()) return;
    _bms_apply_file(path);
}

void EntryPane::_bms_handle_drop(const QStringList& paths) {
    const QString path = first_bms_for_box(paths);
    if (!path.isEmpty()) _bms_apply_file(path);
}

void EntryPane::_bms_apply_file(const QString& path) {
    _set_header_fields(parse_bms_header(path));
    status(BMS_APPLIED_STATUS_PREFIX + QFileInfo(path).fileName());
}

void EntryPane::on_drop_files(const QStringList& paths) {
    const QString path = first_bms_for_label(paths);
    if (!path.isEmpty()) apply_bms(path);
}

void EntryPane::apply_bms(const QString& path) {
    const BmsHeader header = parse_bms_header(path);
    _set_header_fields(header);
    if (!header.title) log(BMS_TITLE_NOT_FOUND_LOG + path);
    if (!header.genre) log(BMS_GENRE_NOT_FOUND_LOG + path);
    if (!header.artist) log(BMS_ARTIST_NOT_FOUND_LOG + path);
    status(BMS_IMPORTED_STATUS);
}

// The fields a chart fills, top to bottom, by the rule the tool's add follows too. Program writes
// go through set_field, so each reaches the change tracking as typing would: with a row selected
// that song gets its dirty mark and keeps the form.
void EntryPane::_set_header_fields(const BmsHeader& header) {
    for (const auto& [key, value] : chart_fields(header, ChartTitle::AlsoTitleAscii)) {
        set_field(key.view(), text_from_utf8(value.as_string()));
        // Written into the stored song, the chart's texts are that song's import step.
        if (target_.kind == FormTarget::Stored) imported_ = true;
    }
}

}  // namespace mde
