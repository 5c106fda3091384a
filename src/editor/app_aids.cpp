// The window's aids: tooltips and the hint label's drops (both from the deferred start-up step)
// and the log viewer behind the status bar's button.
#include <QPushButton>
#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "database/key_table.h"
#include "editor/app.h"
#include "editor/bms_drop.h"
#include "editor/form_field.h"
#include "editor/tooltip_helper.h"
#include "log/log.h"

namespace mde {

void App::_attach_tooltips() {
    for (const FormFieldSpec& spec : FORM_FIELDS) {
        const QString key = QString::fromLatin1(spec.key);
        new TooltipHelper(field_widget(spec.key),
                          spec.tooltip.isNull() ? level_tooltip(key) : spec.tooltip.toString());
    }

    const std::pair<std::string_view, QWidget*> widgets[] = {
        {"btn_new", btn_new},
        {"btn_save_one", btn_save_one},
        {"btn_delete", btn_delete},
        {"open_log_btn", open_log_btn},
        {"frame_bms_drop", frame_bms_drop},
        {"btn_sort_id", btn_sort_id},
    };
    for (const auto& [name, text] : BUTTON_TOOLTIPS) {
        const auto* it = std::find_if(std::begin(widgets), std::end(widgets),
                                      [name = name](const auto& w) { return w.first == name; });
        if (it == std::end(widgets))
            throw std::logic_error("no widget for the tooltip of " + std::string(name));
        new TooltipHelper(it->second, text);
    }
}

void App::enable_dnd_if_possible() {
    // Without drop support the label keeps its first text and nothing is logged.
    if (!TK_DND_AVAILABLE) return;
    dnd_label->set_drop_enabled(true);
    dnd_label->setText(DND_LABEL_ENABLED_TEXT);
    log(DND_ENABLED_LOG);
}

void App::set_log_openers(DesktopOpen desktop_open, RunProgram run_program) {
    log_desktop_open_ = std::move(desktop_open);
    log_run_program_ = std::move(run_program);
}

void App::_open_log() { open_log(log_desktop_open_, log_run_program_); }

}  // namespace mde
