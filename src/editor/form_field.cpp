// Focus-out notification of a form field; numeric fields write the form back on it.
#include "editor/form_field.h"

#include <QFocusEvent>
#include <limits>

namespace mde {

FormField::FormField(QWidget* parent) : QLineEdit(parent) { remove_length_limit(this); }

void FormField::set_width_chars(int chars, int min_chars) {
    preferred_width_ = line_edit_width(this, chars);
    minimum_width_ = line_edit_width(this, std::min(chars, min_chars));
    if (preferred_width_ == minimum_width_) {
        setFixedWidth(preferred_width_);
        return;
    }
    setMinimumWidth(minimum_width_);
    setMaximumWidth(preferred_width_);
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    updateGeometry();
}

QSize FormField::sizeHint() const {
    QSize size = QLineEdit::sizeHint();
    if (preferred_width_ > 0) size.setWidth(preferred_width_);
    return size;
}

QSize FormField::minimumSizeHint() const {
    QSize size = QLineEdit::minimumSizeHint();
    if (minimum_width_ > 0) size.setWidth(minimum_width_);
    return size;
}

void FormField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    Q_EMIT focus_left(event->reason());
}

int line_edit_width(const QLineEdit* edit, int chars) {
    const QFontMetrics fm = edit->fontMetrics();
    // QLineEdit's own size hint is 17 'x' plus the frame and margins: keep the overhead.
    const int overhead =
        edit->QLineEdit::sizeHint().width() - fm.horizontalAdvance(QLatin1Char('x')) * 17;
    return fm.horizontalAdvance(QLatin1Char('0')) * chars + overhead;
}

void remove_length_limit(QLineEdit* edit) { edit->setMaxLength(std::numeric_limits<int>::max()); }

}  // namespace mde
