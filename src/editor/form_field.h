// A form field that reports when it loses the keyboard focus, and widths in characters.
#pragma once

#include <QLineEdit>

namespace mde {

class FormField : public QLineEdit {
    Q_OBJECT

public:
    // Without Qt's default limit of 32,767 characters: a longer stored text is shown whole
    // and written back whole.
    explicit FormField(QWidget* parent = nullptr);

    // The field is `chars` characters wide when there is room and narrows down to
    // `min_chars` when the window is small (equal numbers: a fixed width).
    void set_width_chars(int chars, int min_chars);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // reason: why the focus went (a dialog or another window taking it, a click, Tab).
    void focus_left(Qt::FocusReason reason);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    int preferred_width_ = -1;
    int minimum_width_ = -1;
};

// The width of a line edit that shows `chars` average digits of its font.
int line_edit_width(const QLineEdit* edit, int chars);

// No length limit for a line edit (Qt's default cuts at 32,767 characters).
void remove_length_limit(QLineEdit* edit);

}  // namespace mde
