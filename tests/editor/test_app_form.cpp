// The entry form: filling, collecting with validation, write-back on row changes and focus-out.
#include <QAccessible>
#include <QGridLayout>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <functional>
#include <stdexcept>

#include "database/document.h"
#include "database/key_table.h"
#include "editor/elided_label.h"
#include "editor/form_field.h"
#include "editor/form_fields.h"
#include "editor/song_filter.h"
#include "json/errors.h"
#include "json/json_value.h"
#include "support/app_fixture.h"
#include "support/files.h"
#include "text/text.h"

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
    void set(std::string_view key, const QString& text) { field(key)->setText(text); }
    QString shown(std::string_view key) { return field_text(key); }
    // The stored value of a key, null when the entry lacks it.
    static Value member(const Value& entry, std::string_view key) {
        const Value* v = entry.as_object().find(key);
        return v ? *v : Value();
    }
    QString collect_error() {
        try {
            access().collect_form();
        } catch (const Error& e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("(no failure)");
    }
    QString path;
};

TEST_F(FormTest, FieldsRowsWidthsAndAccessibleNames) {
    // Every key of the table has its own field, and the form holds no other.
    const QList<FormField*> in_form = child<QWidget>("form_frame")->findChildren<FormField*>();
    ASSERT_EQ(in_form.size(), 20);
    QSet<FormField*> by_key;
    for (const FormFieldSpec& spec : FORM_FIELDS) by_key.insert(field(spec.key));
    EXPECT_EQ(by_key, QSet<FormField*>(in_form.begin(), in_form.end()));
    EXPECT_THROW(field("afp_data"), std::out_of_range);
    const auto width = [&](std::string_view key) { return field(key)->width(); };
    const int digit = field("title")->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    EXPECT_EQ(width("title") - width("song_id"), digit * (48 - 12));
    EXPECT_EQ(width("title") - width("bga_filename"), digit * (48 - 32));
    EXPECT_EQ(width("volume") - width("DPL_level"), digit * 2);
    for (const FormFieldSpec& spec : FORM_FIELDS) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field(spec.key));
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), QLatin1StringView(spec.key));
    }
    // Rows 0-9 above the separator, the levels below it, in the table's order.
    int row = 0, column = 0, span = 0;
    const auto position = [&](QWidget* w) {
        child<QGridLayout>("form_grid")
            ->getItemPosition(child<QGridLayout>("form_grid")->indexOf(w), &row, &column, &span,
                              &span);
        return row;
    };
    EXPECT_EQ(position(field("song_id")), 0);
    EXPECT_EQ(position(field("bga_delay")), 9);
    EXPECT_EQ(position(field("SPB_level")), 11);
    EXPECT_EQ(position(field("DPL_level")), 20);
}

TEST_F(FormTest, FillShowsDefaultsForMissingKeys) {
    ASSERT_EQ(access()._current_index(), 0u);
    EXPECT_EQ(shown("song_id"), QStringLiteral("1000"));
    EXPECT_EQ(shown("title"), QStringLiteral("Alpha"));
    EXPECT_EQ(shown("volume"), QStringLiteral("100"));
    EXPECT_EQ(shown("DPL_level"), QStringLiteral("0"));
    EXPECT_TRUE(access()._dirty_flags().empty());  // filling is not an edit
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
        access().fill_form(access().entries()[1]);
        set(c.key, c.text);
        if (c.value) {
            const Object record = access().collect_form();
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

TEST_F(FormTest, MovingToAnotherRowLeavesAnUntouchedEntryAsStored) {
    const Value before = access().entries()[0];
    testing::internal::CaptureStdout();
    click_row(1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("on_select 呼ばれた\n"), std::string::npos);
    EXPECT_TRUE(log_has("[AUTO] idx=0 song_id=1000 自動一時保存"));
    // Nothing was typed: the missing keys stay missing.
    EXPECT_EQ(access().entries()[0], before);
    EXPECT_FALSE(access().document().modified());
    EXPECT_EQ(access()._current_index(), 1u);
    EXPECT_EQ(shown("title"), QStringLiteral("Beta"));

    // One field typed: that field is stored, the untouched missing ones stay missing, the
    // hidden ones the entry lacked are added with their defaults.
    click_row(0);
    set("SPN_level", u"7"_s);
    click_row(2);
    EXPECT_EQ(member(access().entries()[0], "SPN_level"), Value(7));
    EXPECT_FALSE(access().entries()[0].as_object().contains("volume"));
    EXPECT_FALSE(access().entries()[0].as_object().contains("DPL_level"));
    const Object& first = access().entries()[0].as_object();
    EXPECT_EQ(first[first.size() - 1].key().view(), "afp_data");
    EXPECT_TRUE(access().document().modified());

    set("title", u"Gamma!"_s);  // the unknown key keeps its place through the write-back
    click_row(0);
    const Object& third = access().entries()[2].as_object();
    EXPECT_EQ(third[5].key().view(), "comment");
    EXPECT_EQ(member(access().entries()[2], "comment"), Value("keep me"));
    EXPECT_EQ(member(access().entries()[2], "title"), Value("Gamma!"));
}

// A refused write-back keeps the edited song in the form and selected: a chosen row gets the
// error dialog, the program's first-row selection a status line.
TEST_F(FormTest, LettersInALevelKeepTheSongAndItsEdits) {
    click_row(1);
    const Value beta = access().entries()[1];
    set("title", u"Beta edited"_s);
    set("SPB_level", u"1O"_s);
    const QString reason = QStringLiteral("SPB_level は整数で入力してください");
    const auto kept = [&](const char* how) {
        SCOPED_TRACE(how);
        EXPECT_EQ(selected_row(), 1);
        EXPECT_EQ(access()._current_index(), 1u);
        EXPECT_EQ(shown("title"), QStringLiteral("Beta edited"));
        EXPECT_EQ(shown("SPB_level"), QStringLiteral("1O"));
        EXPECT_EQ(access().entries()[1], beta);
    };
    const struct {
        const char* how;
        std::function<void()> choose;
    } choices[] = {
        {"click", [&] { click_row(2); }},
        {"arrow key",
         [&] {
             listbox()->setFocus();
             QTest::keyClick(listbox(), Qt::Key_Down);
         }},
        {"type-ahead",
         [&] {
             listbox()->setFocus();
             QTest::keyClicks(listbox(), u"1005"_s);
         }},
    };
    for (const auto& c : choices) {
        dialogs.calls.clear();
        c.choose();
        // (Type-ahead may try once per key.)
        ASSERT_FALSE(dialogs.errors().empty()) << c.how;
        for (const DialogCall& error : dialogs.errors()) {
            EXPECT_EQ(error.title, QStringLiteral("エラー"));
            EXPECT_EQ(error.text, reason);
        }
        kept(c.how);
    }

    // The first-row selection after a rebuild (here a search text every song matches).
    dialogs.calls.clear();
    search_var()->setText(u"a"_s);
    ASSERT_TRUE(wait_until([&] { return status_text() == reason; }));
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(child<ElidedLabel>("status_label")->text(), reason);
    kept("first row");

    // Once the level passes, the edits reach their song.
    set("SPB_level", u"10"_s);
    click_row(0);
    EXPECT_EQ(member(access().entries()[1], "title"), Value("Beta edited"));
    EXPECT_EQ(member(access().entries()[1], "SPB_level"), Value(10));
    EXPECT_EQ(shown("title"), QStringLiteral("Alpha"));
}

// A rebuild whose first row is the form's own song (here a search text) selects that row
// without refilling the form: what is typed stays.
TEST_F(FormTest, TheFirstRowSelectionKeepsTheEditsOfItsOwnSong) {
    set("title", u"Alpha edited"_s);
    search_var()->setText(u"al"_s);
    ASSERT_TRUE(wait_until([this] { return selected_row() == 0; }));
    EXPECT_EQ(access()._current_index(), 0u);
    EXPECT_EQ(shown("title"), QStringLiteral("Alpha edited"));
    search_var()->clear();
    ASSERT_TRUE(wait_until([this] { return selected_row() == 0; }));
    click_row(1);
    EXPECT_EQ(member(access().entries()[0], "title"), Value("Alpha edited"));
}

TEST_F(FormTest, NumericFieldWritesBackWhenItLosesTheFocus) {
    field("volume")->setFocus();
    field("volume")->selectAll();
    QTest::keyClicks(field("volume"), u"55"_s);
    EXPECT_FALSE(access().entries()[0].as_object().contains("volume"));
    field("title")->setFocus();  // a text field: no write-back of its own
    EXPECT_EQ(member(access().entries()[0], "volume"), Value(55));

    // A button takes the focus first: the write-back runs before Save's own. (The entry lacks
    // DPL_level, which an untouched field leaves missing: typed, the key is added.)
    field("DPL_level")->setFocus();
    field("DPL_level")->selectAll();
    QTest::keyClicks(field("DPL_level"), u"3"_s);
    field("volume")->setFocus();
    EXPECT_EQ(member(access().entries()[0], "DPL_level"), Value(3));
    field("volume")->selectAll();
    QTest::keyClicks(field("volume"), u"77"_s);
    QTest::mouseClick(child<QPushButton>("btn_save_json"), Qt::LeftButton);
    EXPECT_TRUE(dialogs.errors().empty());
    EXPECT_EQ(member(read_json(path).entries[0], "volume"), Value(77));
    ASSERT_TRUE(wait_until([this] { return selected_row() == 0; }));

    // Without a stored song in the form (a new one after New) nothing is written.
    click("btn_new");
    const std::vector<Value> before = access().entries();
    field("volume")->setFocus();
    field("volume")->setText(QStringLiteral("12"));
    field("title")->setFocus();
    EXPECT_EQ(access().entries(), before);
}

TEST_F(FormTest, JapaneseTextReachesTheEntry) {
    field("title")->setFocus();
    field("title")->selectAll();
    type_text(field("title"), QStringLiteral("日本語"));
    QInputMethodEvent compose;
    compose.setCommitString(QStringLiteral("の曲"));
    QCoreApplication::sendEvent(field("title"), &compose);
    EXPECT_EQ(shown("title"), QStringLiteral("日本語の曲"));
    click_row(1);
    EXPECT_EQ(member(access().entries()[0], "title"), Value("日本語の曲"));
}

// Values the form shows as text but would collect otherwise: browsing past them changes
// nothing, and an update through the form keeps them where they were not typed over.
using UntouchedFieldsTest = AppTest;

Value odd_song(const Value& number, std::initializer_list<std::pair<std::string_view, Value>> set,
               std::initializer_list<std::string_view> drop = {}) {
    Object e = song(1, "odd").as_object();
    e.set("song_id", number);
    for (const auto& [key, value] : set) e.set(key, value);
    for (std::string_view key : drop) e.erase(key);
    return Value(std::move(e));
}

TEST_F(UntouchedFieldsTest, BrowsingChangesNothingAndSavesTheSameBytes) {
    const std::vector<Value> complete = {
        odd_song(Value("１８２８"), {{"game_version", Value(1002.9)},
                                     {"font_idx", Value(true)},
                                     {"SPB_level", Value(false)},
                                     {"bga_delay", Value()},
                                     {"title_ascii", Value(12)}}),
        odd_song(Value("2713"), {{"volume", Value(80.0)}, {"title", Value()}}),
        odd_song(Value(3000), {{"comment", Value("unknown")}}),
    };
    const std::vector<Value> sparse = {
        odd_song(Value(1000), {}, {"volume", "DPL_level", "afp_data"}),
        odd_song(Value(" 1001 "), {{"SPA_level", Value(2.5)}}, {"title"}),
    };
    start();
    for (const auto* entries : {&complete, &sparse}) {
        SCOPED_TRACE(entries == &complete ? "complete" : "sparse");
        const QString path = write_raw_db(u"odd.json"_s, *entries);
        dialogs.save_choices.push_back(SaveChoice::Discard);  // should anything be unsaved
        open(path);
        const Document input = read_json(path);  // its arena holds the entries' texts
        const std::vector<Value>& loaded = input.entries;
        listbox()->setFocus();
        for (size_t i = 1; i < entries->size(); ++i) QTest::keyClick(listbox(), Qt::Key_Down);
        for (size_t i = 1; i < entries->size(); ++i) QTest::keyClick(listbox(), Qt::Key_Up);
        EXPECT_TRUE(dialogs.errors().empty());
        const std::vector<std::string> lines = log_lines();
        EXPECT_GE(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.starts_with("[AUTO] "); }),
                  2);
        EXPECT_EQ(access().entries(), loaded);
        EXPECT_FALSE(access().has_unsaved_changes());
        if (entries == &complete) {
            QTest::keyClick(listbox(), Qt::Key_S, Qt::ControlModifier);
            EXPECT_TRUE(dialogs.errors().empty());
            EXPECT_EQ(read_bytes(path), serialize_document(Value(32), loaded, LINE_ENDING));
        }
    }
}

TEST_F(UntouchedFieldsTest, SaveOneUpdatesOnlyWhatWasTyped) {
    const Value odd = odd_song(
        Value("１８２８"),
        {{"game_version", Value(1002.9)}, {"font_idx", Value()}, {"SPB_level", Value(true)}});
    const QString path = write_raw_db(u"odd.json"_s, {odd, song(2000, "other")});
    start();
    open(path);
    ASSERT_EQ(field_text("song_id"), QStringLiteral("１８２８"));
    EXPECT_EQ(field_text("game_version"), QStringLiteral("1002.9"));
    field("title")->setText(u"typed"_s);
    field("SPN_level")->setText(u"5"_s);
    click("btn_save_one");
    EXPECT_TRUE(dialogs.errors().empty());
    EXPECT_EQ(status_text(), QStringLiteral("1曲を更新しました"));
    Object want = odd.as_object();
    want.set("title", Value("typed"));
    want.set("SPN_level", Value(5));
    EXPECT_EQ(access().entries()[0], Value(want));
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
    EXPECT_EQ(field_text("title"), QStringLiteral("\uFEFFBom title"));
    EXPECT_EQ(field_text("artist"), QStringLiteral("\uFEFFBob"));
    // The untouched form written back leaves the entry as it was.
    const Value before = access().entries()[0];
    click_row(2);
    ASSERT_TRUE(log_has("[AUTO] idx=0 song_id=1000 自動一時保存"));
    EXPECT_EQ(access().entries()[0], before);
    // A title that is only the mark is not blank: Save one takes it.
    click_row(0);
    access().set_field("title", QStringLiteral("\uFEFF"));
    click("btn_save_one");
    EXPECT_TRUE(dialogs.errors().empty());
    EXPECT_EQ(member_text(access().entries()[0], "title"), QStringLiteral("\uFEFF"));
}

TEST_F(StoredTextTest, SearchSeesTheByteOrderMark) {
    search_var()->setText(QStringLiteral("\uFEFF"));
    EXPECT_EQ(rows(), std::vector<QString>{QStringLiteral("1000  \uFEFFBom title")});
    search_var()->setText(QStringLiteral("1000 \uFEFFbom"));
    EXPECT_EQ(rows(), std::vector<QString>{QStringLiteral("1000  \uFEFFBom title")});
    search_var()->setText(QStringLiteral("title \uFEFFbob"));
    EXPECT_EQ(rows(), std::vector<QString>{QStringLiteral("1000  \uFEFFBom title")});
}

TEST_F(StoredTextTest, LongTextsAreShownAndWrittenBackWhole) {
    click_row(1);
    EXPECT_EQ(field_text("title").size(), qsizetype(long_title.size()));
    const Value before = access().entries()[1];
    click_row(2);
    ASSERT_TRUE(log_has("[AUTO] idx=1 song_id=1001 自動一時保存"));
    EXPECT_EQ(access().entries()[1], before);
    // Typing at the end of a long text is not refused either.
    click_row(1);
    field("title")->setFocus();
    field("title")->end(false);
    type_text(field("title"), QStringLiteral("!"));
    EXPECT_TRUE(field_text("title").endsWith(QStringLiteral("end!")));
    search_var()->setText(QString(40000, u'a'));
    EXPECT_EQ(search_var()->text().size(), 40000);
}

}  // namespace
}  // namespace mde::test
