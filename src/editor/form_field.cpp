// Focus-out notification of a form field; numeric fields write the form back on it.
#include "editor/form_field.h"

namespace mde {

void FormField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    Q_EMIT focus_left();
}

int line_edit_width(const QLineEdit* edit, int chars) {
    const QFontMetrics fm = edit->fontMetrics();
    // QLineEdit's own size hint is 17 'x' plus the frame and margins: keep the overhead.
    const int overhead = edit->sizeHint().width() - fm.horizontalAdvance(QLatin1Char('x')) * 17;
    return fm.horizontalAdvance(QLatin1Char('0')) * chars + overhead;
}

}  // namespace mde
