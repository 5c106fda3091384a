// The two BMS drop targets: the path each one takes, the label that takes drops, their texts.
#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

namespace mde {

// File drops are Qt's own drag and drop, present on every platform: the window is drop-capable
// from the start and the drop-support check at start-up has nothing to load.
inline constexpr bool TK_DND_AVAILABLE = true;

// Window texts of the BMS import, byte for byte; the window's wiring and the tests share them.
inline const QString BMS_DROP_BOX_TEXT =
    QStringLiteral("🎵 ここに .bms / .bme / .bml をドラッグ＆ドロップ\n（またはクリックで選択）");
inline const QString BMS_DROP_BOX_BACKGROUND = QStringLiteral("#f0f0f0");
inline const QString BMS_DROP_BOX_TEXT_COLOR = QStringLiteral("#000000");
inline constexpr int BMS_DROP_BOX_WIDTH_CHARS = 40;
inline constexpr int BMS_DROP_BOX_HEIGHT_LINES = 4;

inline const QString DND_LABEL_TEXT =
    QStringLiteral("ここに .bms をドラッグ＆ドロップ可（tkdndがある場合）");
inline const QString DND_LABEL_ENABLED_TEXT =
    QStringLiteral("ここに .bms をドラッグ＆ドロップ（有効）");
inline const QString DND_LABEL_COLOR = QStringLiteral("#666");
inline const QString DND_ENABLED_LOG = QStringLiteral("[INFO] tkdnd: enabled");

inline const QString BMS_PICK_TITLE = QStringLiteral("BMS / BME / BML を選択");
inline const QString BMS_PICK_FILTER_NAME = QStringLiteral("BMS/BME/BML");
inline const QString BMS_PICK_FILTER_PATTERNS = QStringLiteral("*.bms *.bme *.bml");

// Drop box status: this prefix, then the file's name without its directory.
inline const QString BMS_APPLIED_STATUS_PREFIX = QStringLiteral("BMS情報を読み込みました：");
inline const QString BMS_IMPORTED_STATUS =
    QStringLiteral("BMSからタイトル/ジャンル/アーティストを取り込みました");
// Hint label warnings: each prefix is followed by the dropped path.
inline const QString BMS_TITLE_NOT_FOUND_LOG = QStringLiteral("[WARN] BMS TITLE not found: ");
inline const QString BMS_GENRE_NOT_FOUND_LOG = QStringLiteral("[WARN] BMS GENRE not found: ");
inline const QString BMS_ARTIST_NOT_FOUND_LOG = QStringLiteral("[WARN] BMS ARTIST not found: ");

// The drop box takes the first path ending in .bms, .bme or .bml in any case, whether or not it
// exists (the reader reports a missing file itself). Empty when no path qualifies.
QString first_bms_for_box(const QStringList& paths);

// The hint label takes only ".bms" (any case) and only a path that is an existing file: a
// directory named x.bms is passed over, so a real chart later in the list still gets its turn.
QString first_bms_for_label(const QStringList& paths);

// True when the drag carries at least one local file; anything else is refused at the door.
bool has_local_file(const QMimeData* mime);
// The local file paths of the drag, in the order the desktop handed them over.
QStringList local_paths(const QMimeData* mime);

// A label that is clicked like a button and takes file drops while drops are enabled. A
// clickable one also works as a button from the keyboard (Tab reaches it, Enter or Space
// press it) and for assistive technology (the role of a button named by its text).
class FileDropLabel : public QLabel {
    Q_OBJECT

public:
    explicit FileDropLabel(QWidget* parent = nullptr);

    void set_drop_enabled(bool enabled);
    bool drop_enabled() const { return acceptDrops(); }
    // The path of a drop the target takes, empty for none (first_bms_for_box or
    // first_bms_for_label): the label highlights while a drag it would take is over it. Without
    // one, any drag of local files is taken.
    using PathPicker = QString (*)(const QStringList& paths);
    void set_path_picker(PathPicker picker) { picker_ = picker; }
    bool drag_highlighted() const { return highlighted_; }
    void set_clickable(bool clickable);
    bool clickable() const { return clickable_; }

Q_SIGNALS:
    void clicked();
    void files_dropped(const QStringList& paths);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void set_highlighted(bool on);

    bool clickable_ = false;
    bool highlighted_ = false;
    PathPicker picker_ = nullptr;
};

// The drop box's look: two-line text, light grey ground, ridge border, 40 characters by 4 lines.
void style_bms_drop_box(QLabel* label);
// The hint label's look and its first text, shown until drops are enabled on it.
void style_hint_label(QLabel* label);

}  // namespace mde
