// The desktop's ways with the window: a .json file dropped onto it, the help menu, and a window
// that fits the screen it starts on.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

#include "editor/app.h"
#include "editor/guarded.h"
#include "editor/help_dialogs.h"
#include "editor/window_texts.h"

namespace mde {

namespace {

// The sizes the window is built for; a smaller screen gets less.
constexpr QSize START_SIZE(1200, 720);
constexpr QSize MINIMUM_SIZE(1000, 640);

}  // namespace

void App::on_drop_json(const QString& path) {
    if (!_confirm_unsaved()) return;
    _open_chosen(dialog_folders_.chose_database(path));
}

void App::_build_help_menu() {
    QMenu* help_menu = menuBar()->addMenu(MENU_HELP);
    help_menu->setTearOffEnabled(false);
    act_shortcuts = help_menu->addAction(MENU_SHORTCUTS);
    act_about = help_menu->addAction(MENU_ABOUT);
    act_about->setMenuRole(QAction::AboutRole);
    act_shortcuts->setObjectName(QStringLiteral("act_shortcuts"));
    act_about->setObjectName(QStringLiteral("act_about"));
    connect(act_shortcuts, &QAction::triggered, this,
            [this] { guarded([this] { show_shortcuts(this); }); });
    connect(act_about, &QAction::triggered, this,
            [this] { guarded([this] { show_about(this); }); });
}

void App::_fit_to_screen() {
    // The frame around the contents is the platform's to say, once the window exists (Windows
    // knows it then; an X11 window manager tells it later and keeps a new window on the screen).
    create();
    const QMargins frame = windowHandle()->frameMargins();
    const QSize room = windowHandle()->screen()->availableGeometry().size().shrunkBy(frame);
    setMinimumSize(MINIMUM_SIZE.boundedTo(room));
    resize(START_SIZE.boundedTo(room));
    // A window as large as the area starts at its corner, not cascaded past its edge.
    if (START_SIZE.width() > room.width() || START_SIZE.height() > room.height())
        move(windowHandle()->screen()->availableGeometry().topLeft());
}

}  // namespace mde
