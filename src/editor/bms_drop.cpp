// The two BMS drop targets: path selection, the drop-taking label and the targets' look.
#include "editor/bms_drop.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QStyleOptionFocusRect>
#include <QUrl>
#include <algorithm>

#include "bms/chart_names.h"

namespace mde {

QString first_bms_for_box(const QStringList& paths) {
    for (const QString& p : paths)
        if (is_bms_name(p)) return p;
    return {};
}

QString first_bms_for_label(const QStringList& paths) {
    for (const QString& p : paths)
        if (has_chart_suffix(p, BMS_SUFFIX) && QFileInfo(p).isFile()) return p;
    return {};
}

bool has_local_file(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return false;
    const QList<QUrl> urls = mime->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); });
}

QStringList local_paths(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls()) return paths;
    for (const QUrl& u : mime->urls())
        if (u.isLocalFile()) paths.append(u.toLocalFile());
    return paths;
}

namespace {

// A clickable drop label is presented as a push button that can be pressed, a plain one as the
// static text it is. Asked anew each time: the interface is cached from the label's first
// accessibility event on, which may come before it is made clickable.
class DropLabelAccessible : public QAccessibleWidget {
public:
    explicit DropLabelAccessible(FileDropLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    QAccessible::Role role() const override {
        return label()->clickable() ? QAccessible::Button : QAccessible::StaticText;
    }
    QString text(QAccessible::Text t) const override {
        const QString own = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && own.isEmpty()) return label()->text();
        return own;
    }
    QStringList actionNames() const override {
        if (!label()->clickable()) return QAccessibleWidget::actionNames();
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction() && label()->clickable())
            Q_EMIT label()->clicked();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    FileDropLabel* label() const { return static_cast<FileDropLabel*>(widget()); }
};

QAccessibleInterface* drop_label_accessible(const QString&, QObject* object) {
    if (auto* label = qobject_cast<FileDropLabel*>(object)) return new DropLabelAccessible(label);
    return nullptr;
}

}  // namespace

FileDropLabel::FileDropLabel(QWidget* parent) : QLabel(parent) {
    static const bool factory_installed = [] {
        QAccessible::installFactory(drop_label_accessible);
        return true;
    }();
    (void)factory_installed;
}

void FileDropLabel::set_drop_enabled(bool enabled) { setAcceptDrops(enabled); }

void FileDropLabel::set_clickable(bool clickable) {
    clickable_ = clickable;
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
}

void FileDropLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) Q_EMIT clicked();
}

void FileDropLabel::keyPressEvent(QKeyEvent* event) {
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                       event->key() == Qt::Key_Space;
    if (clickable_ && press && !event->isAutoRepeat() &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        Q_EMIT clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void FileDropLabel::paintEvent(QPaintEvent* event) {
    const QColor highlight = palette().color(QPalette::Highlight);
    if (highlighted_) {
        // A tint of the selection colour under the text and a frame of it around the label.
        QPainter tint(this);
        QColor ground = highlight;
        ground.setAlpha(48);
        tint.fillRect(rect(), ground);
    }
    QLabel::paintEvent(event);
    QPainter painter(this);
    if (highlighted_) {
        painter.setPen(QPen(highlight, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    if (!clickable_ || !hasFocus()) return;
    // The keyboard focus shows as the style's focus frame inside the border.
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = contentsRect().adjusted(2, 2, -2, -2);
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void FileDropLabel::set_highlighted(bool on) {
    if (highlighted_ == on) return;
    highlighted_ = on;
    update();
}

// The enabled check also guards events delivered by hand, which Qt's own gate never sees.
void FileDropLabel::dragEnterEvent(QDragEnterEvent* event) {
    if (drop_enabled() && has_local_file(event->mimeData())) {
        event->acceptProposedAction();
        set_highlighted(!picker_ || !picker_(local_paths(event->mimeData())).isEmpty());
    } else {
        event->ignore();
    }
}

void FileDropLabel::dragMoveEvent(QDragMoveEvent* event) {
    if (drop_enabled() && has_local_file(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileDropLabel::dragLeaveEvent(QDragLeaveEvent* event) {
    set_highlighted(false);
    QLabel::dragLeaveEvent(event);
}

void FileDropLabel::dropEvent(QDropEvent* event) {
    set_highlighted(false);
    const QStringList paths = drop_enabled() ? local_paths(event->mimeData()) : QStringList();
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Q_EMIT files_dropped(paths);
}

void style_bms_drop_box(QLabel* label) {
    label->setText(BMS_DROP_BOX_TEXT);
    label->setAccessibleName(label->text());
    label->setAlignment(Qt::AlignCenter);
    // A raised box is Qt's ridge: a light line outside a dark one, 2 pixels in all.
    label->setFrameShape(QFrame::Box);
    label->setFrameShadow(QFrame::Raised);
    label->setLineWidth(1);
    label->setMidLineWidth(0);
    // The ground is fixed light, so the text is fixed dark: a dark desktop palette would
    // otherwise put light text on it.
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, QColor(BMS_DROP_BOX_BACKGROUND));
    pal.setColor(QPalette::WindowText, QColor(BMS_DROP_BOX_TEXT_COLOR));
    label->setPalette(pal);
    label->setBackgroundRole(QPalette::Window);
    label->setAutoFillBackground(true);

    // Sized in characters of the label's own font, as many "0"s wide as asked; the box grows
    // rather than clip its text where full-width glyphs need more than 40 of them.
    const QFontMetrics fm(label->font());
    const int frame = 2 * label->frameWidth();
    const int text_width = fm.boundingRect(QRect(), Qt::AlignCenter, label->text()).width();
    const int width =
        std::max(BMS_DROP_BOX_WIDTH_CHARS * fm.horizontalAdvance(QLatin1Char('0')), text_width);
    const int height = BMS_DROP_BOX_HEIGHT_LINES * fm.lineSpacing();
    label->setFixedSize(width + frame + 2 * label->margin(), height + frame + 2 * label->margin());
}

void style_hint_label(QLabel* label) {
    label->setText(DND_LABEL_TEXT);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(DND_LABEL_COLOR));
    label->setPalette(pal);
}

}  // namespace mde
