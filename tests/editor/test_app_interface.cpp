// What of the window a caller reaches: its construction and what every main window offers. Its
// commands, state and controls are its own; users reach them through the controls and the
// dialogs, tests also through AppAccess.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QString>
#include <type_traits>

#include "editor/app.h"
#include "editor/dialogs.h"

namespace mde::test {
namespace {

// Every member App once showed to all callers.
#define MDE_APP_OWN_MEMBERS(X)   \
    X(cmd_open)                  \
    X(load_json)                 \
    X(cmd_save)                  \
    X(_open_chosen)              \
    X(on_drop_json)              \
    X(refresh_list)              \
    X(cmd_sort_by_id)            \
    X(on_select)                 \
    X(fill_form)                 \
    X(collect_form)              \
    X(auto_save_current)         \
    X(_on_var_changed)           \
    X(cmd_new)                   \
    X(cmd_save_one)              \
    X(after_save_refresh_select) \
    X(cmd_delete)                \
    X(_bms_pick_file)            \
    X(_bms_handle_drop)          \
    X(_bms_apply_file)           \
    X(on_drop_files)             \
    X(apply_bms)                 \
    X(set_log_openers)           \
    X(has_unsaved_changes)       \
    X(status)                    \
    X(update_next_id_label)      \
    X(selected_entry)            \
    X(selected_row)              \
    X(set_field)                 \
    X(field_text)                \
    X(field_widget)              \
    X(json_path)                 \
    X(set_json_path)             \
    X(data_ver)                  \
    X(song_table)                \
    X(document)                  \
    X(list_pane_)                \
    X(entry_pane_)               \
    X(entries)                   \
    X(filtered_indices)          \
    X(sort_key)                  \
    X(status_var)                \
    X(_autosave_enabled)         \
    X(_current_index)            \
    X(_dirty_flags)              \
    X(act_open)                  \
    X(act_save)                  \
    X(act_quit)                  \
    X(act_shortcuts)             \
    X(act_about)                 \
    X(sort_combo)                \
    X(search_var)                \
    X(btn_open_json)             \
    X(paned)                     \
    X(listbox)                   \
    X(list_model)                \
    X(form_frame)                \
    X(form_grid)                 \
    X(btn_new)                   \
    X(btn_save_one)              \
    X(btn_delete)                \
    X(frame_bms_drop)            \
    X(btn_sort_id)               \
    X(btn_save_json)             \
    X(dnd_label)                 \
    X(next_id_label)             \
    X(status_label)              \
    X(open_log_btn)

// Whether code outside the class may name the member (a private one fails the requirement).
#define MDE_REACHES(member)               \
    template <class T>                    \
    concept reaches_##member = requires { \
        &T::member;                       \
    };
MDE_APP_OWN_MEMBERS(MDE_REACHES)
#undef MDE_REACHES

TEST(AppInterface, CommandsStateAndControlsAreTheWindowsOwn) {
#define MDE_EXPECT_OWN(member) EXPECT_FALSE(reaches_##member<App>) << #member;
    MDE_APP_OWN_MEMBERS(MDE_EXPECT_OWN)
#undef MDE_EXPECT_OWN
}

// What main needs: the window made on the dialogs, shown and run as any main window.
TEST(AppInterface, MainConstructsItOnTheDialogsAsAMainWindow) {
    EXPECT_TRUE((std::is_constructible_v<App, Dialogs&>));
    // With the command line's FILE, a table to open instead of the last one.
    EXPECT_TRUE((std::is_constructible_v<App, Dialogs&, const QString&>));
    EXPECT_TRUE((std::is_convertible_v<App*, QMainWindow*>));
    EXPECT_FALSE((std::is_default_constructible_v<App>));
}

}  // namespace
}  // namespace mde::test
