// The entry form: filling, collecting with validation, write-back on row changes and focus-out.
#include <QAccessible>
#include <QGridLayout>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "database/document.h"
#include "database/errors.h"
#include "database/json_value.h"
#include "database/key_table.h"
#include "editor/form_field.h"
#include "editor/song_filter.h"
#include "support/app_fixture.h"
#include "support/files.h"

namespace mde::test {
namespace {

class FormTest : public AppTest {
protected:
    void SetUp() override {
        Object sparse = song(1000, "Alpha").as_object();
        sparse.erase("volume");
        sparse.erase("DPL_level");
        sparse.erase("afp_data");
        Object unknown;  // an unknown key between the known ones
        const Value gamma = song(1005, "Gamma");
        for (const auto& [key, value] : gamma.as_object()) {
            unknown.append(key, value);
            if (key.view() == "artist") unknown.append(Key("comment"), Value("keep me"));
        }
        path = write_raw_db("songs.json", {Value(sparse), song(1002, "Beta"), Value(unknown)});
        start();
        open(path);
    }
    void set(std::string_view key, const QString& text) { app->var_.at(std::string(key))->setText(text); }
    QString shown(std::string_view key) { return app->field_text(key); }
    // The stored value of a key, null when the entry lacks it.
    static Value member(const Value& entry, std::string_view key) {
        const Value* v = entry.as_object().find(key);
        return v ? *v : Value();
    }
    QString collect_error() {
        try {
            app->collect_form();
        } catch (const Error& e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("(no failure)");
    }
    QString path;
};

TEST_F(FormTest, FieldsRowsWidthsAndAccessibleNames) {
    ASSERT_EQ(app->var_.size(), 20u);
    ASSERT_EQ(app->level_entries.size(), 10u);
    EXPECT_EQ(app->e_title, app->var_.at("title"));
    EXPECT_EQ(app->level_entries.at("SPB_level"), app->var_.at("SPB_level"));
    const int digit = app->e_title->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    EXPECT_EQ(app->e_title->width() - app->e_song_id->width(), digit * (48 - 12));
    EXPECT_EQ(app->e_title->width() - app->e_bga_filename->width(), digit * (48 - 32));
    EXPECT_EQ(app->e_volume->width() - app->level_entries.at("DPL_level")->width(), digit * 2);
    for (const auto& [key, field] : app->var_) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromStdString(key));
    }
    // Rows 0-9 above the separator, the levels below it, in the table's order.
    int row = 0, column = 0, span = 0;
    const auto position = [&](QWidget* w) {
        app->form_grid->getItemPosition(app->form_grid->indexOf(w), &row, &column, &span, &span);
        return row;
    };
    EXPECT_EQ(position(app->e_song_id), 0);
    EXPECT_EQ(position(app->e_bga_delay), 9);
    EXPECT_EQ(position(app->level_entries.at("SPB_level")), 11);
    EXPECT_EQ(position(app->level_entries.at("DPL_level")), 20);
}

TEST_F(FormTest, FillShowsDefaultsForMissingKeys) {
    ASSERT_EQ(app->_current_index, 0u);
    EXPECT_EQ(shown("song_id"), QStringLiteral("1000"));
    EXPECT_EQ(shown("title"), QStringLiteral("Alpha"));
    EXPECT_EQ(shown("volume"), QStringLiteral("100"));
    EXPECT_EQ(shown("DPL_level"), QStringLiteral("0"));
    EXPECT_TRUE(app->_dirty_flags().empty());  // filling is not an edit
}

TEST_F(FormTest, CollectReadsIntegersWithDefaultsAndRanges) {
    struct Case {
        std::string_view key;
        QString text;
        std::optional<Value> value;  // nullopt: collect fails with message
        QString message;
    } cases[] = {
        {"SPB_level", "100", {}, "SPB_level は 0〜99 で入力してください"},
        {"DPL_level", "-1", {}, "DPL_level は 0〜99 で入力してください"},
        {"SPN_level", "0", Value(0), ""},
        {"SPN_level", "99", Value(99), ""},
        {"volume", "", Value(100), ""},
        {"font_idx", "", Value(0), ""},
        {"song_id", "  ", Value(0), ""},
        {"game_version", "１２", Value(12), ""},
        {"volume", "１２\u3000", Value(12), ""},
        {"bga_delay", "-5", Value(-5), ""},
        {"font_idx", "1_000", Value(1000), ""},
        {"song_id", "abc", {}, "song_id は整数で入力してください"},
        {"game_version", "1.5", {}, "game_version は整数で入力してください"},
        {"title", "  ", Value("  "), ""},
        {"bga_filename", "\u3000x", Value("\u3000x"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.text.toStdString());
        app->fill_form(app->entries()[1]);
        set(c.key, c.text);
        if (c.value) {
            const Object record = app->collect_form();
            ASSERT_EQ(record.size(), KEY_ORDER.size());
            for (size_t i = 0; i < KEY_ORDER.size(); ++i) EXPECT_EQ(record[i].key().view(), KEY_ORDER[i]);
            EXPECT_EQ(*record.find(c.key), *c.value);
            EXPECT_EQ(*record.find("texture_title"), Value(0));
            EXPECT_EQ(*record.find("SPB_ident"), Value(48));
        } else {
            EXPECT_EQ(collect_error(), c.message);
        }
    }
    // The first failure in reading order is the one reported.
    set("DPB_level", "100");
    set("SPB_level", "x");
    EXPECT_EQ(collect_error(), QStringLiteral("SPB_level は整数で入力してください"));
}

TEST_F(FormTest, MovingToAnotherRowWritesBackWithoutTyping) {
    testing::internal::CaptureStdout();
    click_row(1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("on_select 呼ばれた\n"), std::string::npos);
    EXPECT_TRUE(log_has("[AUTO] idx=0 song_id=1000 自動一時保存"));
    const Object& first = app->entries()[0].as_object();
    EXPECT_EQ(member(app->entries()[0], "volume"), Value(100));  // missing known keys appended
    EXPECT_EQ(member(app->entries()[0], "DPL_level"), Value(0));
    EXPECT_EQ(first[first.size() - 1].key().view(), "afp_data");
    EXPECT_EQ(app->_current_index, 1u);
    EXPECT_EQ(shown("title"), QStringLiteral("Beta"));

    click_row(2);  // the unknown key keeps its place through the write-back
    click_row(0);
    const Object& third = app->entries()[2].as_object();
    EXPECT_EQ(third[5].key().view(), "comment");
    EXPECT_EQ(member(app->entries()[2], "comment"), Value("keep me"));
}

TEST_F(FormTest, LettersInALevelWarnAndTheFormMovesOn) {
    const Value before = app->entries()[0];
    set("SPA_level", "abc");
    click_row(1);
    EXPECT_TRUE(log_has("[WARN] 自動一時保存失敗: SPA_level は整数で入力してください"));
    EXPECT_EQ(app->entries()[0], before);
    EXPECT_EQ(shown("title"), QStringLiteral("Beta"));
    EXPECT_EQ(shown("SPA_level"), QStringLiteral("0"));
    EXPECT_TRUE(dialogs.calls.size() == 1u);  // only the open dialog: nothing shown
}

TEST_F(FormTest, NumericFieldWritesBackWhenItLosesTheFocus) {
    app->e_volume->setFocus();
    app->e_volume->selectAll();
    QTest::keyClicks(app->e_volume, "55");
    EXPECT_FALSE(app->entries()[0].as_object().contains("volume"));
    app->e_title->setFocus();  // a text field: no write-back of its own
    EXPECT_EQ(member(app->entries()[0], "volume"), Value(55));

    // A button takes the focus first, so the write-back runs before Save writes the file.
    app->e_volume->setFocus();
    app->e_volume->selectAll();
    QTest::keyClicks(app->e_volume, "77");
    QTest::mouseClick(app->btn_save_json, Qt::LeftButton);
    EXPECT_EQ(member(read_json(path).entries[0], "volume"), Value(77));
    ASSERT_TRUE(wait_until([this] { return app->selected_row() == 0; }));

    // Without a selected row nothing is written.
    app->listbox->clearSelection();
    const std::vector<Value> before = app->entries();
    app->e_volume->setFocus();
    app->e_volume->setText(QStringLiteral("12"));
    app->e_title->setFocus();
    EXPECT_EQ(app->entries(), before);
}

TEST_F(FormTest, JapaneseTextReachesTheEntry) {
    app->e_title->setFocus();
    app->e_title->selectAll();
    type_text(app->e_title, QStringLiteral("日本語"));
    QInputMethodEvent compose;
    compose.setCommitString(QStringLiteral("の曲"));
    QCoreApplication::sendEvent(app->e_title, &compose);
    EXPECT_EQ(shown("title"), QStringLiteral("日本語の曲"));
    click_row(1);
    EXPECT_EQ(member(app->entries()[0], "title"), Value("日本語の曲"));
}


// Stored texts reach the list, the form and the search whole, and come back unchanged.
class StoredTextTest : public AppTest {
protected:
    void SetUp() override {
        const std::string bom = "\xEF\xBB\xBF";
        long_title = std::string(40000, 'a') + "end";
        path = write_db("texts.json", {song(1000, bom + "Bom title", bom + "Bob"),
                                       song(1001, long_title), song(1002, "plain")});
        start();
        open(path);
    }
    std::string long_title;
    QString path;
};

TEST_F(StoredTextTest, ALeadingByteOrderMarkStaysInTheListAndTheForm) {
    EXPECT_EQ(rows()[0], QStringLiteral("1000  \uFEFFBom title"));
    EXPECT_EQ(app->field_text("title"), QStringLiteral("\uFEFFBom title"));
    EXPECT_EQ(app->field_text("artist"), QStringLiteral("\uFEFFBob"));
    // The untouched form written back leaves the entry as it was.
    const Value before = app->entries()[0];
    click_row(2);
    ASSERT_TRUE(log_has("[AUTO] idx=0 song_id=1000 自動一時保存"));
    EXPECT_EQ(app->entries()[0], before);
    // A title that is only the mark is not blank: Save one takes it.
    click_row(0);
    app->set_field("title", QStringLiteral("\uFEFF"));
    app->cmd_save_one();
    EXPECT_TRUE(dialogs.errors().empty());
    EXPECT_EQ(member_text(app->entries()[0], "title"), QStringLiteral("\uFEFF"));
}

TEST_F(StoredTextTest, SearchSeesTheByteOrderMark) {
    app->search_var->setText(QStringLiteral("\uFEFF"));
    EXPECT_EQ(rows(), std::vector<QString>{QStringLiteral("1000  \uFEFFBom title")});
    app->search_var->setText(QStringLiteral("1000 \uFEFFbom"));
    EXPECT_EQ(rows(), std::vector<QString>{QStringLiteral("1000  \uFEFFBom title")});
    app->search_var->setText(QStringLiteral("title \uFEFFbob"));
    EXPECT_EQ(rows(), std::vector<QString>{QStringLiteral("1000  \uFEFFBom title")});
}

TEST_F(StoredTextTest, LongTextsAreShownAndWrittenBackWhole) {
    click_row(1);
    EXPECT_EQ(app->field_text("title").size(), qsizetype(long_title.size()));
    const Value before = app->entries()[1];
    click_row(2);
    ASSERT_TRUE(log_has("[AUTO] idx=1 song_id=1001 自動一時保存"));
    EXPECT_EQ(app->entries()[1], before);
    // Typing at the end of a long text is not refused either.
    click_row(1);
    app->e_title->setFocus();
    app->e_title->end(false);
    type_text(app->e_title, QStringLiteral("!"));
    EXPECT_TRUE(app->field_text("title").endsWith(QStringLiteral("end!")));
    app->search_var->setText(QString(40000, u'a'));
    EXPECT_EQ(app->search_var->text().size(), 40000);
}

}  // namespace
}  // namespace mde::test
