// The main window's frame: construction, menu, layout with its two views, status line and the
// deferred start-up step.
#include "editor/app.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <initializer_list>
#include <tuple>
#include <utility>

#include "database/key_table.h"
#include "database/song_id.h"
#include "editor/bms_drop.h"
#include "editor/dialogs.h"
#include "editor/elided_label.h"
#include "editor/entry_pane.h"
#include "editor/failure_texts.h"
#include "editor/form_field.h"
#include "editor/guarded.h"
#include "editor/json_drop.h"
#include "editor/settings.h"
#include "editor/song_list_model.h"
#include "editor/song_list_view.h"
#include "editor/wait_cursor.h"
#include "editor/window_button.h"
#include "editor/window_texts.h"
#include "json/errors.h"
#include "json/json_value.h"
#include "log/log.h"
#include "text/text.h"

namespace mde {

App::App(Dialogs& dialogs, const QString& file, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), start_file_(file) {
    setWindowTitle(APP_TITLE);
    status_var = STATUS_READY;

    _build_menu();
    _build_ui();
    _build_shortcuts();
    _set_tab_order();
    _connect_views();
    // Every control goes by its name in the system (its object name): tests and UI automation find
    // it as a user does, by what it is. The panes name their own.
    for (const auto& [object, name] : std::initializer_list<std::pair<QObject*, const char*>>{
             {act_open, "act_open"},
             {act_save, "act_save"},
             {act_quit, "act_quit"},
             {act_undo, "act_undo"},
             {act_redo, "act_redo"},
             {act_restore_backup, "act_restore_backup"},
             {btn_open_json, "btn_open_json"},
             {paned, "paned"},
             {list_pane_, "song_list_pane"},
             {status_label, "status_label"},
             {open_log_btn, "open_log_btn"}})
        object->setObjectName(QLatin1String(name));
    _fit_to_screen();
    auto* json_drop = new JsonDrop(this);
    json_drop->watch(this);
    // Queued: the drop's source (a file manager) is not kept waiting through the question.
    connect(
        json_drop, &JsonDrop::json_dropped, this,
        [this](const QString& path) { guarded([&] { on_drop_json(path); }); },
        Qt::QueuedConnection);
    QTimer::singleShot(STARTUP_DELAY_MS, this, guarded_slot(this, &App::_add_tooltips));
}

App::~App() {
    // Widgets are destroyed after this body: no focus or edit signal may reach a half-gone App.
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
    // The views go before the document they show.
    delete takeCentralWidget();
}

void App::_build_menu() {
    QMenu* file_menu = menuBar()->addMenu(MENU_FILE);
    file_menu->setTearOffEnabled(false);
    act_open = file_menu->addAction(MENU_OPEN);
    act_save = file_menu->addAction(MENU_SAVE);
    act_restore_backup = file_menu->addAction(MENU_RESTORE_BACKUP);
    connect(act_restore_backup, &QAction::triggered, this,
            guarded_slot(this, &App::cmd_restore_backup));
    file_menu->addSeparator();
    act_quit = file_menu->addAction(MENU_QUIT);
    // The menu shows each accelerator, and each works wherever the focus is in the window. Quit
    // takes the platform's keys where it has them (Windows has none: Control+Q there).
    const QList<QKeySequence> quit_keys = QKeySequence::keyBindings(QKeySequence::Quit);
    for (const auto& [action, keys, what] :
         std::initializer_list<std::tuple<QAction*, QList<QKeySequence>, QString>>{
             {act_open, {QKeySequence(Qt::CTRL | Qt::Key_O)}, KEYS_OPEN},
             {act_save, {QKeySequence(MENU_SAVE_ACCEL)}, KEYS_SAVE},
             {act_quit, quit_keys.isEmpty() ? QList{QKeySequence(Qt::CTRL | Qt::Key_Q)} : quit_keys,
              KEYS_QUIT}}) {
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setWhatsThis(what);
    }
    act_quit->setMenuRole(QAction::QuitRole);
    connect(act_open, &QAction::triggered, this, guarded_slot(this, &App::cmd_open));
    connect(act_save, &QAction::triggered, this, [this] { guarded([this] { cmd_save(); }); });
    connect(act_quit, &QAction::triggered, this, &QWidget::close);
    _build_edit_menu();
    _build_help_menu();
}

void App::_build_shortcuts() {
    // Plain shortcuts, not the menu items' own: the menu texts stay as they are.
    // Each says what it does for the shortcuts dialog.
    const auto add = [this](QWidget* owner, const QKeySequence& keys, Qt::ShortcutContext context,
                            const QString& what, auto handler) {
        auto* shortcut = new QShortcut(keys, owner);
        shortcut->setContext(context);
        shortcut->setWhatsThis(what);
        connect(shortcut, &QShortcut::activated, this, [handler] { guarded(handler); });
    };
    add(this, QKeySequence(Qt::CTRL | Qt::Key_N), Qt::WindowShortcut, KEYS_NEW,
        [this] { cmd_new(); });
    add(this, QKeySequence(Qt::CTRL | Qt::Key_F), Qt::WindowShortcut, KEYS_SEARCH, [this] {
        list_pane_->search_field()->setFocus(Qt::ShortcutFocusReason);
        list_pane_->search_field()->selectAll();
    });
    // Only on the list: in a field Delete deletes characters.
    add(list_pane_->view(), QKeySequence(Qt::Key_Delete), Qt::WidgetShortcut, KEYS_DELETE,
        [this] { cmd_delete(); });
}

void App::_set_tab_order() {
    // Top bar, list, the fields top to bottom, the button bar, the status bar's button.
    std::vector<QWidget*> order = {list_pane_->sort_selector(), list_pane_->search_field(),
                                   btn_open_json, list_pane_->view()};
    order.insert(order.end(), entry_pane_->fields().begin(), entry_pane_->fields().end());
    for (const char* name : {"btn_new", "btn_save_one", "btn_delete", "frame_bms_drop",
                             "btn_sort_id", "btn_save_json"})
        order.push_back(entry_pane_->findChild<QWidget*>(QLatin1String(name)));
    order.push_back(open_log_btn);
    for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void App::_build_ui() {
    list_pane_ = new SongListPane(document_);
    entry_pane_ = new EntryPane(history_, dialogs_, dialog_folders_);
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_build_top_bar());
    column->addWidget(_build_main_area(), 1);
    setCentralWidget(central);
    _build_status_bar();
}

QWidget* App::_build_top_bar() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(0);

    // The list pane's search field and sort selector stand in the window's top bar.
    auto* sort_label = new QLabel(LABEL_SORT);
    sort_label->setBuddy(list_pane_->sort_selector());
    auto* search_label = new QLabel(LABEL_SEARCH);
    search_label->setBuddy(list_pane_->search_field());
    btn_open_json = make_button(BTN_OPEN_JSON);

    row->addWidget(sort_label);
    row->addSpacing(6);
    row->addWidget(list_pane_->sort_selector());
    row->addSpacing(6);
    row->addSpacing(16);
    row->addWidget(search_label);
    row->addSpacing(2);
    row->addWidget(list_pane_->search_field());
    row->addStretch(1);
    row->addWidget(btn_open_json);

    connect(btn_open_json, &QPushButton::clicked, this, guarded_slot(this, &App::cmd_open));
    return bar;
}

QWidget* App::_build_main_area() {
    auto* area = new QWidget;
    auto* box = new QHBoxLayout(area);
    box->setContentsMargins(8, 4, 8, 4);

    paned = new QSplitter(Qt::Horizontal);
    paned->setChildrenCollapsible(false);
    paned->addWidget(list_pane_);
    paned->addWidget(entry_pane_);
    paned->setStretchFactor(0, 1);
    paned->setStretchFactor(1, 2);
    box->addWidget(paned);
    return area;
}

// The views talk through the window: a chosen row asks the form to leave, a rebuild asks what
// the form holds, the entry pane's stored songs and commands reach the list and the file.
void App::_connect_views() {
    connect(list_pane_, &SongListPane::row_chosen, this,
            [this](size_t pos, bool automatic) { guarded([&] { on_select(pos, automatic); }); });
    connect(list_pane_, &SongListPane::rebuilt, this,
            [this] { guarded([this] { _after_rebuild(); }); });
    connect(entry_pane_, &EntryPane::status_changed, this, &App::status);
    connect(entry_pane_, &EntryPane::song_stored, this,
            [this](qint64 song_id, bool) { guarded([&] { after_save_refresh_select(song_id); }); });
    connect(entry_pane_, &EntryPane::draft_added, this, [this] {
        guarded([this] {
            refresh_list(true);
            update_next_id_label();
        });
    });
    connect(entry_pane_, &EntryPane::draft_started, this,
            [this] { list_pane_->show_entry(std::nullopt); });
    connect(entry_pane_, &EntryPane::delete_requested, this, guarded_slot(this, &App::cmd_delete));
    connect(entry_pane_, &EntryPane::sort_requested, this,
            guarded_slot(this, &App::cmd_sort_by_id));
    connect(entry_pane_, &EntryPane::save_requested, this,
            [this] { guarded([this] { cmd_save(); }); });
}

void App::_build_status_bar() {
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    status_label = new ElidedLabel(status_var);
    status_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    status_label->setContentsMargins(8, 4, 8, 4);
    open_log_btn = make_button(BTN_OPEN_LOG);
    bar->addWidget(status_label, 1);
    auto* log_button_box = new QWidget;
    auto* box = new QHBoxLayout(log_button_box);
    box->setContentsMargins(8, 0, 8, 0);
    box->addWidget(open_log_btn);
    bar->addPermanentWidget(log_button_box);
    connect(open_log_btn, &QPushButton::clicked, this, guarded_slot(this, &App::_open_log));
}

void App::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (split_ratio_applied_) return;
    split_ratio_applied_ = true;
    // The panes start at their natural widths and share what is left over in the ratio 1 : 2.
    const int total = paned->width() - paned->handleWidth();
    const int left = list_pane_->sizeHint().width();
    const int right = entry_pane_->sizeHint().width();
    const int extra = std::max(0, total - left - right);
    paned->setSizes({left + extra / 3, right + extra - extra / 3});
}

void App::status(const QString& text) {
    status_var = text;
    status_label->setText(text);
    log(LOG_STATUS + text);
}

void App::update_next_id_label() { entry_pane_->update_next_id_label(); }

void App::_add_tooltips() {
    _attach_tooltips();
    entry_pane_->enable_dnd_if_possible();
    if (start_file_.isEmpty())
        _reopen_last_json();
    else
        _open_chosen(start_file_);
    log(LOG_STARTED);
}

void App::_reopen_last_json() {
    const Object cfg = load_config();
    const Value* last = cfg.find("last_json");
    if (!last || !last->is_string() || last->as_string().empty()) return;
    const QString path = text_from_utf8(last->as_string());
    if (!QFileInfo::exists(path)) return;
    try {
        const WaitCursor busy;
        load_json(path);
    } catch (const std::exception& e) {
        dialogs_.error(this, TITLE_ERROR, MSG_LOAD_FAILED + u'\n' + window_reason(e));
    }
}

}  // namespace mde
