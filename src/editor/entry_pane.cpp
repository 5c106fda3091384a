// The entry pane's construction: the form's fields and triggers, the button bar, the hint and
// next-free labels, and the bar's arrangement when the pane is narrow.
#include "editor/entry_pane.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "database/song_document.h"
#include "editor/bms_drop.h"
#include "editor/form_field.h"
#include "editor/guarded.h"
#include "editor/window_button.h"
#include "editor/window_texts.h"
#include "log/log.h"

namespace mde {

namespace {

constexpr int WIDE_FIELD_CHARS = 32;
constexpr int WIDE_FIELD_MIN_CHARS = 16;

QString key_text(std::string_view key) { return QString::fromLatin1(key); }

}  // namespace

EntryPane::EntryPane(SongHistory& history, Dialogs& dialogs, DialogFolders& folders,
                     QWidget* parent)
    : QWidget(parent),
      history_(history),
      document_(history.document()),
      dialogs_(dialogs),
      dialog_folders_(folders) {
    form_grid = new QGridLayout(this);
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

    for (const auto& [object, name] :
         std::initializer_list<std::pair<QObject*, const char*>>{{this, "form_frame"},
                                                                 {form_grid, "form_grid"},
                                                                 {btn_new, "btn_new"},
                                                                 {btn_save_one, "btn_save_one"},
                                                                 {btn_delete, "btn_delete"},
                                                                 {frame_bms_drop, "frame_bms_drop"},
                                                                 {btn_sort_id, "btn_sort_id"},
                                                                 {btn_save_json, "btn_save_json"},
                                                                 {dnd_label, "dnd_label"},
                                                                 {next_id_label, "next_id_label"}})
        object->setObjectName(QLatin1String(name));

    // The bound song is followed through the document's changes, never by its row.
    connect(&document_, &SongDocument::entries_reset, this, &EntryPane::_bind_nothing);
    connect(&document_, &SongDocument::entry_inserted, this, &EntryPane::_follow_inserted);
    connect(&document_, &SongDocument::entry_removed, this, &EntryPane::_follow_removed);
    connect(&document_, &SongDocument::entries_reordered, this, &EntryPane::_follow_reordered);
}

EntryPane::~EntryPane() {
    // Widgets are destroyed after this body: no focus or edit signal may reach a half-gone pane.
    for (QObject* child : findChildren<QWidget*>()) child->disconnect(this);
}

void EntryPane::_build_form() {
    for (size_t i = 0; i < FORM_FIELDS.size(); ++i)
        form_.attach(i, _add_labeled_entry(FORM_FIELDS[i], form_row_of(i)));

    auto* separator_box = new QWidget;
    auto* box = new QVBoxLayout(separator_box);
    box->setContentsMargins(0, 6, 0, 6);
    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    box->addWidget(separator);
    form_grid->addWidget(separator_box, FORM_SEPARATOR_ROW, 0, 1, 4);
}

FormField* EntryPane::_add_labeled_entry(const FormFieldSpec& spec, int row) {
    auto* caption = new QLabel(key_text(spec.label));
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption->setContentsMargins(0, 2, 6, 2);
    auto* field = new FormField;
    field->setObjectName(key_text(spec.key));
    // The wide text fields give way first when the window is small.
    field->set_width_chars(spec.width,
                           spec.width >= WIDE_FIELD_CHARS ? WIDE_FIELD_MIN_CHARS : spec.width);
    // The label is the field's buddy, so the field's accessible name is its key.
    caption->setBuddy(field);
    form_grid->addWidget(caption, row, 0, Qt::AlignRight);
    form_grid->addWidget(field, row, 1, Qt::AlignLeft);

    if (spec.numeric) {
        connect(field, &FormField::focus_left, this,
                [this](Qt::FocusReason reason) { guarded([&] { auto_save_current(reason); }); });
    } else {
        // textChanged covers typing, pasting, deleting and the program's changing writes;
        // set_field reports the writes that change nothing.
        connect(field, &QLineEdit::textChanged, this,
                [this] { guarded([this] { _on_var_changed(); }); });
    }
    return field;
}

QWidget* EntryPane::_build_button_bar() {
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
    // when the pane is too narrow for one row (see resizeEvent): the drop box stays whole.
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

    connect(btn_new, &QPushButton::clicked, this, guarded_slot(this, &EntryPane::cmd_new));
    connect(btn_save_one, &QPushButton::clicked, this,
            [this] { guarded([this] { cmd_save_one(); }); });
    connect(btn_delete, &QPushButton::clicked, this, &EntryPane::delete_requested);
    connect(btn_sort_id, &QPushButton::clicked, this, &EntryPane::sort_requested);
    connect(btn_save_json, &QPushButton::clicked, this, &EntryPane::save_requested);
    connect(frame_bms_drop, &FileDropLabel::clicked, this,
            guarded_slot(this, &EntryPane::_bms_pick_file));
    connect(frame_bms_drop, &FileDropLabel::files_dropped, this,
            [this](const QStringList& paths) { guarded([&] { _bms_handle_drop(paths); }); });
    return bar;
}

// Stacked, the two buttons are as high as the drop box beside them: the bar then drops its
// vertical padding, so that at the window's minimum height nothing below it is cut either.
void EntryPane::_stack_button_tail(bool stacked) {
    const auto direction = stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (button_tail_->direction() == direction) return;
    button_tail_->setDirection(direction);
    button_bar_->layout()->setContentsMargins(0, stacked ? 0 : 8, 0, stacked ? 0 : 8);
    button_bar_->layout()->invalidate();
    button_bar_->updateGeometry();
}

void EntryPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _stack_button_tail(width() < one_row_width_);
}

void EntryPane::enable_dnd_if_possible() {
    // Without drop support the label keeps its first text and nothing is logged.
    if (!TK_DND_AVAILABLE) return;
    dnd_label->set_drop_enabled(true);
    dnd_label->setText(DND_LABEL_ENABLED_TEXT);
    log(DND_ENABLED_LOG);
}

}  // namespace mde
