// A one-line label that cuts a text too long for it with "…" instead of clipping it.
#pragma once

#include <QLabel>

namespace mde {

// text() stays the whole text; only the painting is cut to the label's width, and the label
// asks for no more width than the "…", so a long message never widens the window.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    // Plain text always: a message is shown as it reads, never as markup.
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    // The text as painted at the label's present width.
    QString shown_text() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace mde
