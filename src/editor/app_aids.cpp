// The window's aids: tooltips (from the deferred start-up step) and the log viewer behind the
// status bar's button.
#include <QPushButton>
#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "database/key_table.h"
#include "editor/app.h"
#include "editor/bms_drop.h"
#include "editor/entry_pane.h"
#include "editor/form_field.h"
#include "editor/tooltip_helper.h"
#include "log/log.h"

namespace mde {

void App::_attach_tooltips() {
    for (const FormFieldSpec& spec : FORM_FIELDS) {
        const QString key = QString::fromLatin1(spec.key);
        new TooltipHelper(entry_pane_->field_widget(spec.key),
                          spec.tooltip.isNull() ? level_tooltip(key) : spec.tooltip.toString());
    }
    // The buttons by their names, wherever in the window they stand.
    for (const auto& [name, text] : BUTTON_TOOLTIPS) {
        auto* widget = findChild<QWidget*>(QString::fromLatin1(name));
        if (!widget) throw std::logic_error("no widget for the tooltip of " + std::string(name));
        new TooltipHelper(widget, text);
    }
}

void App::set_log_openers(DesktopOpen desktop_open, RunProgram run_program) {
    log_desktop_open_ = std::move(desktop_open);
    log_run_program_ = std::move(run_program);
}

void App::_open_log() { open_log(log_desktop_open_, log_run_program_); }

}  // namespace mde
