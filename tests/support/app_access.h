// The window tests' and benchmarks' one way inside App: reads of state a user sees only
// indirectly, and the steps no control of the window runs by itself.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/song_document.h"
#include "editor/app.h"
#include "editor/log_viewer.h"
#include "json/json_value.h"

namespace mde::test {

// Everything a user does goes through the window's controls (found by their object names) and
// the Dialogs interface; this is for the rest.
class AppAccess {
public:
    explicit AppAccess(App& app) : app_(app) {}

    // ---- Reads ----
    const std::vector<Value>& entries() const { return app_.entries(); }
    const QString& json_path() const { return app_.json_path(); }
    const Value& data_ver() const { return app_.data_ver(); }
    // The stored song the form is bound to (none for a new song or nothing).
    std::optional<size_t> _current_index() const { return app_._current_index(); }
    const std::set<std::int64_t>& _dirty_flags() const { return app_._dirty_flags(); }
    bool has_unsaved_changes() const { return app_.has_unsaved_changes(); }

    // ---- Setup and steps without a control of their own ----
    // A document put together in place, without a file.
    SongDocument& document() const { return app_.document(); }
    void set_json_path(const QString& path) const { app_.set_json_path(path); }
    void load_json(const QString& path) const { app_.load_json(path); }  // throws
    void refresh_list() const { app_.refresh_list(); }
    void fill_form(const Value& entry) const { app_.fill_form(entry); }
    Object collect_form() const { return app_.collect_form(); }  // throws Error
    // A program write of a field, reported to the change tracking even when nothing changes.
    void set_field(std::string_view key, const QString& text) const { app_.set_field(key, text); }
    void status(const QString& text) const { app_.status(text); }
    // The log viewer's two steps, watched instead of run.
    void set_log_openers(DesktopOpen desktop_open, RunProgram run_program) const {
        app_.set_log_openers(std::move(desktop_open), std::move(run_program));
    }

private:
    App& app_;
};

}  // namespace mde::test
