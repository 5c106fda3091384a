// Tooltips shown at once while the pointer is over a widget, and the window's tooltip texts.
#pragma once

#include <QFont>
#include <QLabel>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <array>
#include <string_view>
#include <utility>

class QEvent;

namespace mde {

// The tooltip texts, byte for byte: the fields' own stand in the form's field table, the ten
// level fields show key + LEVEL_TOOLTIP_SUFFIX, the buttons these.
inline const QString LEVEL_TOOLTIP_SUFFIX = QStringLiteral(" の難易度（0～12）");
// Each text beside the name of the window member it is shown on.
inline const std::array<std::pair<std::string_view, QString>, 6> BUTTON_TOOLTIPS{{
    {"btn_new", QStringLiteral("新しい曲データを作成します（song_idは自動採番）")},
    {"btn_save_one", QStringLiteral("現在編集中の曲データを保存します")},
    {"btn_delete", QStringLiteral("選択中の曲データを削除します（確認ダイアログあり）")},
    {"open_log_btn", QStringLiteral("ログファイル(app.log)を開きます")},
    {"frame_bms_drop",
     QStringLiteral("ここに .bms / .bme / .bml をドラッグ＆ドロップして情報を読み込み")},
    {"btn_sort_id", QStringLiteral("曲ID順でJSONを並び替えます")},
}};

// The tooltip of a level field.
QString level_tooltip(const QString& key);

// Look of the tooltip window's label: padding is left/right and top/bottom inside the border.
inline const QString TOOLTIP_BACKGROUND = QStringLiteral("#ffffe0");
inline constexpr int TOOLTIP_PAD_X = 5;
inline constexpr int TOOLTIP_PAD_Y = 2;
inline const QString TOOLTIP_FONT_FAMILY = QStringLiteral("Yu Gothic UI");
inline constexpr int TOOLTIP_FONT_POINTS = 9;
inline constexpr QPoint TOOLTIP_OFFSET{25, 20};

// Ties one text to one widget: on Enter a borderless window with the text opens beside the
// widget's top-left corner. It never takes the pointer or the focus: clicks go to what lies
// under it. It is destroyed when the pointer is no longer over the widget (seen on Leave and on
// any pointer move), when the widget is pressed, hidden or disabled, when its window loses
// activation and when a modal dialog opens. The helper is a child of the widget and dies with
// it; attaching another helper to the same widget retires this one. The text is also the
// widget's accessible description.
class TooltipHelper : public QObject {
    Q_OBJECT

public:
    TooltipHelper(QWidget* widget, QString text);
    ~TooltipHelper() override;

    const QString& text() const { return text_; }
    // The open tooltip window (the label is the window), or null while none is shown.
    QLabel* tip_window() const { return tip_; }
    // False once another helper has replaced this one on its widget.
    bool attached() const { return attached_; }

    // Where the window would open: the widget's top-left on screen + TOOLTIP_OFFSET + the text
    // cursor's box inside the widget where it has one (entry fields). The window itself is
    // then placed beside the widget on its screen (placed_beside).
    QPoint tip_position() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void detach();
    bool pointer_over_widget() const;
    bool over_widget(const QPoint& global) const;
    // While a tip is shown every event of the application passes here first.
    void watch_application(QEvent* event, QObject* watched);
    void show_tip();
    void hide_tip();

    QPointer<QWidget> widget_;
    QString text_;
    QPointer<QLabel> tip_;
    bool attached_ = true;
    bool watching_application_ = false;
};

// The top-left of a window of this size at pos, moved left and up as far as needed to lie
// within the available area of a screen; a window larger than the area starts at its top-left.
QPoint kept_on_screen(QPoint pos, QSize size, const QRect& available);
// Where a tip of this size asked at pos opens beside its widget (on screen): to the widget's left
// where it would reach past the area's right edge, above it where it would reach past the
// bottom, so that it does not cover the widget; then kept on the screen.
QPoint placed_beside(QPoint pos, QSize size, const QRect& widget, const QRect& available);

// The tooltip label's font: Yu Gothic UI 9 pt, or the window's UI font at 9 pt without it.
QFont tooltip_font();

}  // namespace mde
