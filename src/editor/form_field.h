// A form field that reports when it loses the keyboard focus, and widths in characters.
#pragma once

#include <QLineEdit>

namespace mde {

class FormField : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

Q_SIGNALS:
    void focus_left();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

// The width of a line edit that shows `chars` average digits of its font.
int line_edit_width(const QLineEdit* edit, int chars);

}  // namespace mde
