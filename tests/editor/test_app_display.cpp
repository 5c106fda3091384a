// What the window shows of long texts: fields from their beginning, cut list rows that keep
// their dirty mark, a cut status message, and rows with room for accents.
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QUrl>

#include "editor/bms_drop.h"
#include "editor/elided_label.h"
#include "editor/form_field.h"
#include "editor/song_list_model.h"
#include "editor/song_list_view.h"
#include "support/app_fixture.h"

namespace mde::test {

using namespace Qt::StringLiterals;
namespace {

const std::string LONG_TITLE =
    "ÉTUDE pour l'Été, édition spéciale avec un titre beaucoup trop long pour la liste";

class DisplayTest : public AppTest {
protected:
    void SetUp() override {
        start();
        open(write_db(u"songs.json"_s,
                      {song(1000, LONG_TITLE, std::string(60, 'a')), song(1001, "Short")}));
    }
    SongListView* list() const { return static_cast<SongListView*>(listbox()); }
};

TEST_F(DisplayTest, AFilledFieldShowsTheBeginningOfItsText) {
    const auto all_at_start = [this](const char* when) {
        for (const char* key : {"song_id", "title", "title_ascii", "genre", "artist"}) {
            EXPECT_EQ(field(key)->cursorPosition(), 0) << when << ": " << key;
        }
    };
    all_at_start("filled from the first row");
    // Filled again from another song, and by a program write of the same text, with the
    // cursor elsewhere before.
    field("title")->end(false);
    click_row(1);
    all_at_start("filled from the second row");
    field("title")->end(false);
    access().set_field("title", field_text("title"));
    EXPECT_EQ(field("title")->cursorPosition(), 0);
    access().set_field("artist", QString::fromStdString(LONG_TITLE));
    EXPECT_EQ(field("artist")->cursorPosition(), 0);
}

TEST_F(DisplayTest, ACutRowKeepsItsDirtyMarkInSight) {
    ASSERT_EQ(selected_row(), 0);
    // A program write gives the selected song its mark, as typing does.
    access().set_field("genre", u"Trance"_s);
    ASSERT_TRUE(rows()[0].endsWith(DIRTY_MARK)) << rows()[0].toStdString();
    const QString shown = list()->shown_text(0);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026) + DIRTY_MARK)) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(u"1000  ÉTUDE"_s)) << shown.toStdString();
    const int row_width = list()->visualRect(list_model()->index(0)).width();
    EXPECT_LT(list()->fontMetrics().horizontalAdvance(shown), row_width);
    // A row without a mark and one that fits are left to the style as they are.
    EXPECT_EQ(list()->shown_text(1), rows()[1]);
    access().document().clear_dirty();
    EXPECT_EQ(list()->shown_text(0), rows()[0]);
}

TEST_F(DisplayTest, TheStatusLineCutsALongMessageWithAnEllipsis) {
    auto* label = qobject_cast<ElidedLabel*>(child<ElidedLabel>("status_label"));
    ASSERT_NE(label, nullptr);
    const int window_width = app->width();
    const QString message = QString::fromStdString(LONG_TITLE).repeated(4);
    access().status(message);
    QCoreApplication::processEvents();
    EXPECT_EQ(label->text(), message);
    EXPECT_TRUE(label->shown_text().endsWith(QChar(0x2026))) << label->shown_text().toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->shown_text()),
              label->contentsRect().width());
    EXPECT_EQ(app->width(), window_width);
    EXPECT_LT(app->minimumSizeHint().width(), 1000);
    access().status(u"保存しました"_s);
    EXPECT_EQ(label->shown_text(), u"保存しました"_s);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

// Each drop target of the window highlights only for a drag of files it would take.
TEST_F(DisplayTest, TheDropTargetsHighlightOnlyForChartsTheyTake) {
    const QString upper = write_text(u"chart.BME"_s, "#TITLE Upper\r\n");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(upper)});
    const auto highlighted_on_enter = [&](FileDropLabel* target) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        const bool on = target->drag_highlighted();
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(target, &leave);
        return on;
    };
    EXPECT_TRUE(highlighted_on_enter(child<FileDropLabel>("frame_bms_drop")));
    EXPECT_FALSE(highlighted_on_enter(child<FileDropLabel>("dnd_label")));  // it takes ".bms" only
    mime.setUrls({QUrl::fromLocalFile(write_text(u"chart.bms"_s, "#TITLE Lower\r\n"))});
    EXPECT_TRUE(highlighted_on_enter(child<FileDropLabel>("dnd_label")));
}

// The style centres a line of the font's height in each row; marks above capitals and the
// lowest descenders must stay inside the row, in the font a Japanese desktop gets.
TEST_F(DisplayTest, RowsLeaveRoomForAccentsAboveCapitals) {
    std::vector<QFont> fonts = {listbox()->font()};
    for (const char* family : {"IPAPGothic", "IPAGothic"})
        if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
            fonts.emplace_back(QString::fromLatin1(family), 9);
    for (const QFont& font : fonts) {
        SCOPED_TRACE(font.family().toStdString());
        listbox()->setFont(font);
        QCoreApplication::processEvents();
        const QFontMetrics fm(font);
        const QRect row = listbox()->visualRect(list_model()->index(0));
        const int baseline = row.top() + (row.height() - fm.height()) / 2 + fm.ascent();
        const QRect ink = fm.tightBoundingRect(u"ÅÉÊÇgjpy"_s).translated(0, baseline);
        EXPECT_GE(ink.top(), row.top()) << "row " << row.height() << " px";
        EXPECT_LE(ink.bottom(), row.bottom()) << "row " << row.height() << " px";
    }
}

}  // namespace
}  // namespace mde::test
