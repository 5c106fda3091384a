// BMS import into the form: the drop box (click to pick, or drop) and the hint label (drop).
#include <QFileInfo>

#include "bms/bms_header.h"
#include "editor/app.h"
#include "editor/bms_drop.h"
#include "editor/dialogs.h"
#include "log/log.h"

namespace mde {

namespace {

// Program writes through set_field, so each reaches the change tracking as typing would: with
// a row selected that song gets its dirty mark and keeps the form.
void set_header_fields(App& app, const BmsHeader& header) {
    if (header.title) {
        app.set_field("title", *header.title);
        app.set_field("title_ascii", *header.title);
    }
    if (header.genre) app.set_field("genre", *header.genre);
    if (header.artist) app.set_field("artist", *header.artist);
}

}  // namespace

void App::_bms_pick_file() {
    const QString path = dialogs_.open_file(
        this, QString::fromUtf8(BMS_PICK_TITLE),
        {{QString::fromUtf8(BMS_PICK_FILTER_NAME), QString::fromUtf8(BMS_PICK_FILTER_PATTERNS)},
         {QString::fromUtf8(BMS_PICK_ALL_NAME), QString::fromUtf8(BMS_PICK_ALL_PATTERNS)}});
    if (path.isEmpty()) return;
    _bms_apply_file(path);
}

void App::_bms_handle_drop(const QStringList& paths) {
    const QString path = first_bms_for_box(paths);
    if (!path.isEmpty()) _bms_apply_file(path);
}

void App::_bms_apply_file(const QString& path) {
    set_header_fields(*this, parse_bms_header(path));
    status(QString::fromUtf8(BMS_APPLIED_STATUS_PREFIX) + QFileInfo(path).fileName());
}

void App::on_drop_files(const QStringList& paths) {
    const QString path = first_bms_for_label(paths);
    if (!path.isEmpty()) apply_bms(path);
}

void App::apply_bms(const QString& path) {
    const BmsHeader header = parse_bms_header(path);
    set_header_fields(*this, header);
    if (!header.title) log(QString::fromUtf8(BMS_TITLE_NOT_FOUND_LOG) + path);
    if (!header.genre) log(QString::fromUtf8(BMS_GENRE_NOT_FOUND_LOG) + path);
    if (!header.artist) log(QString::fromUtf8(BMS_ARTIST_NOT_FOUND_LOG) + path);
    status(QString::fromUtf8(BMS_IMPORTED_STATUS));
}

}  // namespace mde
