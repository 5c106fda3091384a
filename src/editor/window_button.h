// The window's push buttons: named for assistive technology, taking the focus on a click.
#pragma once

#include <QString>

class QPushButton;

namespace mde {

QPushButton* make_button(const QString& text);

}  // namespace mde
