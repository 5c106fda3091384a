// The main window's frame: construction, menu, layout, status line and the deferred start-up step.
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
#include <utility>

#include "database/key_table.h"
#include "database/song_id.h"
#include "editor/bms_drop.h"
#include "editor/dialogs.h"
#include "editor/elided_label.h"
#include "editor/failure_texts.h"
#include "editor/form_field.h"
#include "editor/guarded.h"
#include "editor/settings.h"
#include "editor/song_list_model.h"
#include "editor/song_list_view.h"
#include "editor/wait_cursor.h"
#include "editor/window_texts.h"
#include "json/errors.h"
#include "json/json_value.h"
#include "log/log.h"
#include "text/text.h"

namespace mde {

namespace {

constexpr int LIST_MIN_CHARS = 22;

QPushButton* make_button(const QString& text) {
    auto* button = new QPushButton(text);
    button->setAccessibleName(text);
    // Clicking must take the focus (as on Windows and Linux by default, not on macOS): a
    // numeric field then writes the form back before the button's command runs.
    button->setFocusPolicy(Qt::StrongFocus);
    // Return and Enter press a focused button as Space does (outside a dialog Qt leaves them
    // to Space alone).
    button->setAutoDefault(true);
    return button;
}

}  // namespace

App::App(Dialogs& dialogs, QWidget* parent) : QMainWindow(parent), dialogs_(dialogs) {
    setWindowTitle(APP_TITLE);
    resize(1200, 720);
    setMinimumSize(1000, 640);
    status_var = STATUS_READY;

    first_row_timer_ = new QTimer(this);
    first_row_timer_->setSingleShot(true);
    first_row_timer_->setInterval(FIRST_ROW_DELAY_MS);
    connect(first_row_timer_, &QTimer::timeout, this, guarded_slot(this, &App::_select_first_row));

    _build_menu();
    _build_ui();
    _build_shortcuts();
    _set_tab_order();
    // Every control goes by its name in the system (its object name): tests and UI automation find
    // it as a user does, by what it is.
    for (const auto& [object, name] :
         std::initializer_list<std::pair<QObject*, const char*>>{{act_open, "act_open"},
                                                                 {act_save, "act_save"},
                                                                 {act_quit, "act_quit"},
                                                                 {sort_combo, "sort_combo"},
                                                                 {search_var, "search_var"},
                                                                 {btn_open_json, "btn_open_json"},
                                                                 {paned, "paned"},
                                                                 {listbox, "listbox"},
                                                                 {list_model, "list_model"},
                                                                 {form_frame, "form_frame"},
                                                                 {form_grid, "form_grid"},
                                                                 {btn_new, "btn_new"},
                                                                 {btn_save_one, "btn_save_one"},
                                                                 {btn_delete, "btn_delete"},
                                                                 {frame_bms_drop, "frame_bms_drop"},
                                                                 {btn_sort_id, "btn_sort_id"},
                                                                 {btn_save_json, "btn_save_json"},
                                                                 {dnd_label, "dnd_label"},
                                                                 {next_id_label, "next_id_label"},
                                                                 {status_label, "status_label"},
                                                                 {open_log_btn, "open_log_btn"}})
        object->setObjectName(QLatin1String(name));
    QTimer::singleShot(STARTUP_DELAY_MS, this, guarded_slot(this, &App::_add_tooltips));
}

App::~App() {
    // Widgets are destroyed after this body: no focus or edit signal may reach a half-gone App.
    first_row_timer_->stop();
    for (QObject* child : findChildren<QWidget*>()) child->disconnect(this);
    listbox->selectionModel()->disconnect(this);
}

void App::_build_menu() {
    QMenu* file_menu = menuBar()->addMenu(MENU_FILE);
    file_menu->setTearOffEnabled(false);
    act_open = file_menu->addAction(MENU_OPEN);
    act_save = file_menu->addAction(MENU_SAVE);
    // The menu shows the accelerator, and the shortcut works wherever the focus is in the window.
    act_save->setShortcut(QKeySequence(MENU_SAVE_ACCEL));
    act_save->setShortcutContext(Qt::WindowShortcut);
    file_menu->addSeparator();
    act_quit = file_menu->addAction(MENU_QUIT);
    connect(act_open, &QAction::triggered, this, guarded_slot(this, &App::cmd_open));
    connect(act_save, &QAction::triggered, this, guarded_slot(this, &App::cmd_save));
    connect(act_quit, &QAction::triggered, this, &QWidget::close);
}

void App::_build_shortcuts() {
    // Plain shortcuts, not the menu items' own: the menu texts stay as they are.
    const auto add = [this](QWidget* owner, const QKeySequence& keys, Qt::ShortcutContext context,
                            auto handler) {
        auto* shortcut = new QShortcut(keys, owner);
        shortcut->setContext(context);
        connect(shortcut, &QShortcut::activated, this, [handler] { guarded(handler); });
    };
    add(this, QKeySequence(Qt::CTRL | Qt::Key_O), Qt::WindowShortcut, [this] { cmd_open(); });
    add(this, QKeySequence(Qt::CTRL | Qt::Key_N), Qt::WindowShortcut, [this] { cmd_new(); });
    add(this, QKeySequence(Qt::CTRL | Qt::Key_F), Qt::WindowShortcut, [this] {
        search_var->setFocus(Qt::ShortcutFocusReason);
        search_var->selectAll();
    });
    // Only on the list: in a field Delete deletes characters.
    add(listbox, QKeySequence(Qt::Key_Delete), Qt::WidgetShortcut, [this] { cmd_delete(); });
}

void App::_set_tab_order() {
    // Top bar, list, the fields top to bottom, the button bar, the status bar's button.
    std::vector<QWidget*> order = {sort_combo, search_var, btn_open_json, listbox};
    order.insert(order.end(), form_.fields().begin(), form_.fields().end());
    for (QWidget* w :
         std::initializer_list<QWidget*>{btn_new, btn_save_one, btn_delete, frame_bms_drop,
                                         btn_sort_id, btn_save_json, open_log_btn})
        order.push_back(w);
    for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void App::_build_ui() {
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

    auto* sort_label = new QLabel(LABEL_SORT);
    sort_combo = new QComboBox;
    for (std::string_view key : SORT_KEYS) sort_combo->addItem(QString::fromLatin1(key));
    sort_combo->setEditable(false);
    sort_combo->setCurrentText(QString::fromStdString(sort_key));
    sort_combo->setMinimumContentsLength(18);
    sort_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    sort_combo->setAccessibleName(LABEL_SORT);
    sort_label->setBuddy(sort_combo);

    auto* search_label = new QLabel(LABEL_SEARCH);
    search_var = new QLineEdit;
    search_var->setFixedWidth(line_edit_width(search_var, 40));
    remove_length_limit(search_var);
    search_var->setAccessibleName(LABEL_SEARCH);
    search_label->setBuddy(search_var);

    btn_open_json = make_button(BTN_OPEN_JSON);

    row->addWidget(sort_label);
    row->addSpacing(6);
    row->addWidget(sort_combo);
    row->addSpacing(6);
    row->addSpacing(16);
    row->addWidget(search_label);
    row->addSpacing(2);
    row->addWidget(search_var);
    row->addStretch(1);
    row->addWidget(btn_open_json);

    connect(sort_combo, &QComboBox::activated, this, guarded_slot(this, &App::_on_sort_chosen));
    connect(search_var, &QLineEdit::textChanged, this,
            [this] { guarded([this] { refresh_list(); }); });
    connect(btn_open_json, &QPushButton::clicked, this, guarded_slot(this, &App::cmd_open));
    return bar;
}

QWidget* App::_build_main_area() {
    auto* area = new QWidget;
    auto* box = new QHBoxLayout(area);
    box->setContentsMargins(8, 4, 8, 4);

    paned = new QSplitter(Qt::Horizontal);
    paned->setChildrenCollapsible(false);

    listbox = new SongListView;
    list_model = new SongListModel(song_table_, this);
    listbox->setModel(list_model);
    listbox->setUniformItemSizes(true);
    listbox->setSelectionMode(QAbstractItemView::SingleSelection);
    listbox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listbox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    listbox->setAccessibleName(SONG_LIST_NAME);
    // At the window's minimum size the list keeps room for a row's number and the start of its
    // title; the form's wide fields give way first.
    listbox->setMinimumWidth(
        LIST_MIN_CHARS * listbox->fontMetrics().horizontalAdvance(QLatin1Char('0')) +
        listbox->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * listbox->frameWidth());
    connect(listbox->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            guarded_slot(this, &App::_on_list_selection_changed));

    form_frame = new QWidget;
    form_grid = new QGridLayout(form_frame);
    form_grid->setContentsMargins(0, 0, 0, 0);
    form_grid->setHorizontalSpacing(0);
    form_grid->setVerticalSpacing(0);
    _build_form();
    form_grid->addWidget(_build_button_bar(), 21, 0, 1, 4);
    // A drop target only once the deferred start-up step has enabled it.
    dnd_label = new FileDropLabel;
    style_hint_label(dnd_label);
    dnd_label->set_path_picker(first_bms_for_label);
    dnd_label->setContentsMargins(0, 6, 0, 6);
    connect(dnd_label, &FileDropLabel::files_dropped, this,
            [this](const QStringList& paths) { guarded([&] { on_drop_files(paths); }); });
    form_grid->addWidget(dnd_label, 22, 0, 1, 4, Qt::AlignLeft);
    next_id_label = new QLabel(NEXT_ID_NONE);
    form_grid->addWidget(next_id_label, 23, 0, 1, 4, Qt::AlignLeft);
    // Like an unweighted grid the content keeps its natural size at the top left.
    form_grid->setRowStretch(24, 1);
    form_grid->setColumnStretch(3, 1);

    form_frame->installEventFilter(this);
    paned->addWidget(listbox);
    paned->addWidget(form_frame);
    paned->setStretchFactor(0, 1);
    paned->setStretchFactor(1, 2);
    box->addWidget(paned);
    return area;
}

QWidget* App::_build_button_bar() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(0);

    btn_new = make_button(BTN_NEW);
    btn_save_one = make_button(BTN_SAVE_ONE);
    // Save one checks the form itself: a click must not first end a numeric field's editing,
    // whose write-back would store what Save one then refuses. Tab still reaches it.
    btn_save_one->setFocusPolicy(Qt::TabFocus);
    btn_delete = make_button(BTN_DELETE);
    btn_sort_id = make_button(BTN_SORT_ID);
    btn_save_json = make_button(BTN_SAVE_JSON);

    frame_bms_drop = new FileDropLabel;
    style_bms_drop_box(frame_bms_drop);
    frame_bms_drop->set_drop_enabled(TK_DND_AVAILABLE);
    frame_bms_drop->set_path_picker(first_bms_for_box);
    frame_bms_drop->set_clickable(true);

    const auto add = [row](QWidget* w, int padding) {
        row->addSpacing(padding);
        row->addWidget(w);
        row->addSpacing(padding);
    };
    add(btn_new, 4);
    add(btn_save_one, 4);
    add(btn_delete, 4);
    add(frame_bms_drop, 16);
    // The last two buttons stand side by side, or one above the other beside the drop box
    // when the pane is too narrow for one row (see eventFilter): the drop box stays whole.
    button_tail_ = new QBoxLayout(QBoxLayout::LeftToRight);
    button_tail_->setContentsMargins(4, 0, 4, 0);
    button_tail_->setSpacing(8);
    button_tail_->addWidget(btn_sort_id);
    button_tail_->addWidget(btn_save_json);
    row->addLayout(button_tail_);
    row->addStretch(1);
    // Where the window is short, other rows give way: the drop box is never cut.
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    button_bar_ = bar;
    one_row_width_ = bar->sizeHint().width();
    // The pane may narrow down to the bar's width in the stacked arrangement.
    _stack_button_tail(true);
    bar->setMinimumWidth(bar->minimumSizeHint().width());
    _stack_button_tail(false);

    connect(btn_new, &QPushButton::clicked, this, guarded_slot(this, &App::cmd_new));
    connect(btn_save_one, &QPushButton::clicked, this, guarded_slot(this, &App::cmd_save_one));
    connect(btn_delete, &QPushButton::clicked, this, guarded_slot(this, &App::cmd_delete));
    connect(btn_sort_id, &QPushButton::clicked, this, guarded_slot(this, &App::cmd_sort_by_id));
    connect(btn_save_json, &QPushButton::clicked, this, guarded_slot(this, &App::cmd_save));
    connect(frame_bms_drop, &FileDropLabel::clicked, this,
            guarded_slot(this, &App::_bms_pick_file));
    connect(frame_bms_drop, &FileDropLabel::files_dropped, this,
            [this](const QStringList& paths) { guarded([&] { _bms_handle_drop(paths); }); });
    return bar;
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

// Stacked, the two buttons are as high as the drop box beside them: the bar then drops its
// vertical padding, so that at the window's minimum height nothing below it is cut either.
void App::_stack_button_tail(bool stacked) {
    const auto direction = stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (button_tail_->direction() == direction) return;
    button_tail_->setDirection(direction);
    button_bar_->layout()->setContentsMargins(0, stacked ? 0 : 8, 0, stacked ? 0 : 8);
    button_bar_->layout()->invalidate();
    button_bar_->updateGeometry();
}

bool App::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_frame && event->type() == QEvent::Resize)
        _stack_button_tail(form_frame->width() < one_row_width_);
    return QMainWindow::eventFilter(watched, event);
}

void App::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (split_ratio_applied_) return;
    split_ratio_applied_ = true;
    // The panes start at their natural widths and share what is left over in the ratio 1 : 2.
    const int total = paned->width() - paned->handleWidth();
    const int left = listbox->sizeHint().width();
    const int right = form_frame->sizeHint().width();
    const int extra = std::max(0, total - left - right);
    paned->setSizes({left + extra / 3, right + extra - extra / 3});
}

void App::status(const QString& text) {
    status_var = text;
    status_label->setText(text);
    log(LOG_STATUS + text);
}

void App::update_next_id_label() {
    // A table whose largest number is the largest integer has no next one; the label says so
    // instead of failing a Load or Delete that has already changed the document.
    try {
        next_id_label->setText(NEXT_ID_LABEL.arg(QString::number(suggest_next_id(entries()))));
    } catch (const ConversionError&) {
        next_id_label->setText(NEXT_ID_NONE);
    }
}

void App::_add_tooltips() {
    _attach_tooltips();
    enable_dnd_if_possible();
    _reopen_last_json();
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
