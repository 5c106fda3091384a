// The window's aids attached by the deferred start-up step: tooltips and the hint label's drops.
#include "editor/app.h"

namespace mde {

void App::_attach_tooltips() {}

void App::enable_dnd_if_possible() {}

}  // namespace mde
