// The entry form: filling, collecting with validation, write-back on row changes and focus-out.
#include <QAccessible>
#include <QGridLayout>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <stdexcept>

#include "database/document.h"
#include "database/errors.h"
#include "database/json_value.h"
#include "database/key_table.h"
#include "editor/form_field.h"
#include "editor/form_fields.h"
#include "editor/song_filter.h"
#include "support/app_fixture.h"
#include "support/files.h"

namespace mde::test {

using namespace Qt::StringLiterals;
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
        path = write_raw_db(u"songs.json"_s, {Value(sparse), song(1002, "Beta"), Value(unknown)});
        start();
        open(path);
    }
    void set(std::string_view key, const QString& text) { app->field_widget(key)->setText(text); }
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
    // Every key of the table has its own field, and the form holds no other.
    const QList<FormField*> in_form = app->form_frame->findChildren<FormField*>();
    ASSERT_EQ(in_form.size(), 20);
    QSet<FormField*> by_key;
    for (const FormFieldSpec& spec : FORM_FIELDS) by_key.insert(app->field_widget(spec.key));
    EXPECT_EQ(by_key, QSet<FormField*>(in_form.begin(), in_form.end()));
    EXPECT_THROW(app->field_widget("afp_data"), std::out_of_range);
    const auto width = [&](std::string_view key) { return app->field_widget(key)->width(); };
    const int digit = app->field_widget("title")->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    EXPECT_EQ(width("title") - width("song_id"), digit * (48 - 12));
    EXPECT_EQ(width("title") - width("bga_filename"), digit * (48 - 32));
    EXPECT_EQ(width("volume") - width("DPL_level"), digit * 2);
    for (const FormFieldSpec& spec : FORM_FIELDS) {
        QAccessibleInterface* iface =
            QAccessible::queryAccessibleInterface(app->field_widget(spec.key));
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), QLatin1StringView(spec.key));
    }
    // Rows 0-9 above the separator, the levels below it, in the table's order.
    int row = 0, column = 0, span = 0;
    const auto position = [&](QWidget* w) {
        app->form_grid->getItemPosition(app->form_grid->indexOf(w), &row, &column, &span, &span);
        return row;
    };
    EXPECT_EQ(position(app->field_widget("song_id")), 0);
    EXPECT_EQ(position(app->field_widget("bga_delay")), 9);
    EXPECT_EQ(position(app->field_widget("SPB_level")), 11);
    EXPECT_EQ(position(app->field_widget("DPL_level")), 20);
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
        {"SPB_level", u"100"_s, {}, u"SPB_level は 0〜99 で入力してください"_s},
        {"DPL_level", u"-1"_s, {}, u"DPL_level は 0〜99 で入力してください"_s},
        {"SPN_level", u"0"_s, Value(0), u""_s},
        {"SPN_level", u"99"_s, Value(99), u""_s},
        {"volume", u""_s, Value(100), u""_s},
        {"font_idx", u""_s, Value(0), u""_s},
        {"song_id", u"  "_s, Value(0), u""_s},
        {"game_version", u"１２"_s, Value(12), u""_s},
        {"volume", u"１２\u3000"_s, Value(12), u""_s},
        {"bga_delay", u"-5"_s, Value(-5), u""_s},
        {"font_idx", u"1_000"_s, Value(1000), u""_s},
        {"song_id", u"abc"_s, {}, u"song_id は整数で入力してください"_s},
        {"game_version", u"1.5"_s, {}, u"game_version は整数で入力してください"_s},
        {"title", u"  "_s, Value("  "), u""_s},
        {"bga_filename", u"\u3000x"_s, Value("\u3000x"), u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.text.toStdString());
        app->fill_form(app->entries()[1]);
        set(c.key, c.text);
        if (c.value) {
            const Object record = app->collect_form();
            ASSERT_EQ(record.size(), KEY_ORDER.size());
            for (size_t i = 0; i < KEY_ORDER.size(); ++i)
                EXPECT_EQ(record[i].key().view(), KEY_ORDER[i]);
            EXPECT_EQ(*record.find(c.key), *c.value);
            EXPECT_EQ(*record.find("texture_title"), Value(0));
            EXPECT_EQ(*record.find("SPB_ident"), Value(48));
        } else {
            EXPECT_EQ(collect_error(), c.message);
        }
    }
    // The first failure in reading order is the one reported.
    set("DPB_level", u"100"_s);
    set("SPB_level", u"x"_s);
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
    set("SPA_level", u"abc"_s);
    click_row(1);
    EXPECT_TRUE(log_has("[WARN] 自動一時保存失敗: SPA_level は整数で入力してください"));
    EXPECT_EQ(app->entries()[0], before);
    EXPECT_EQ(shown("title"), QStringLiteral("Beta"));
    EXPECT_EQ(shown("SPA_level"), QStringLiteral("0"));
    EXPECT_TRUE(dialogs.calls.size() == 1u);  // only the open dialog: nothing shown
}

TEST_F(FormTest, NumericFieldWritesBackWhenItLosesTheFocus) {
    app->field_widget("volume")->setFocus();
    app->field_widget("volume")->selectAll();
    QTest::keyClicks(app->field_widget("volume"), u"55"_s);
    EXPECT_FALSE(app->entries()[0].as_object().contains("volume"));
    app->field_widget("title")->setFocus();  // a text field: no write-back of its own
    EXPECT_EQ(member(app->entries()[0], "volume"), Value(55));

    // A button takes the focus first, so the write-back runs before Save writes the file.
    app->field_widget("volume")->setFocus();
    app->field_widget("volume")->selectAll();
    QTest::keyClicks(app->field_widget("volume"), u"77"_s);
    QTest::mouseClick(app->btn_save_json, Qt::LeftButton);
    EXPECT_EQ(member(read_json(path).entries[0], "volume"), Value(77));
    ASSERT_TRUE(wait_until([this] { return app->selected_row() == 0; }));

    // Without a selected row nothing is written.
    app->listbox->clearSelection();
    const std::vector<Value> before = app->entries();
    app->field_widget("volume")->setFocus();
    app->field_widget("volume")->setText(QStringLiteral("12"));
    app->field_widget("title")->setFocus();
    EXPECT_EQ(app->entries(), before);
}

TEST_F(FormTest, JapaneseTextReachesTheEntry) {
    app->field_widget("title")->setFocus();
    app->field_widget("title")->selectAll();
    type_text(app->field_widget("title"), QStringLiteral("日本語"));
    QInputMethodEvent compose;
    compose.setCommitString(QStringLiteral("の曲"));
    QCoreApplication::sendEvent(app->field_widget("title"), &compose);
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
        path = write_db(u"texts.json"_s, {song(1000, bom + "Bom title", bom + "Bob"),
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
    app->field_widget("title")->setFocus();
    app->field_widget("title")->end(false);
    type_text(app->field_widget("title"), QStringLiteral("!"));
    EXPECT_TRUE(app->field_text("title").endsWith(QStringLiteral("end!")));
    app->search_var->setText(QString(40000, u'a'));
    EXPECT_EQ(app->search_var->text().size(), 40000);
}

}  // namespace
}  // namespace mde::test
