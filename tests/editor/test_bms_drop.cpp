// Tests of the BMS drop targets: which dropped path each takes, synthetic drops, clicks and looks.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "editor/bms_drop.h"
#include "support/files.h"

namespace mde {
namespace {

// Resolves a committed file under the test data's bms_drop folder to an absolute path, so expected
// values compare equal to what the pickers return and to the local paths the label emits from file
// URLs built on it.
QString fixture(const char* name) {
    return QFileInfo(test::test_data(QString::fromUtf8("bms_drop/") + QString::fromUtf8(name)))
        .absoluteFilePath();
}
// Absolute path inside the current directory, where SetUp creates its extra paths; names such as
// gone.bms and clip.wav are never created, so they stand for missing files.
QString in_work_dir(const QString& name) { return QDir::current().absoluteFilePath(name); }

// Paths made in the test's working directory, beside the committed fixtures.
class BmsSelection : public ::testing::Test {
protected:
    // Makes a directory whose name ends in .bms and a real upper-case UPPER.BMS file, so one case
    // can show that the label passes over a directory but takes a .BMS file of any case.
    void SetUp() override {
        ASSERT_TRUE(QDir::current().mkpath(QStringLiteral("folder.bms")));
        test::write_bytes(in_work_dir(QStringLiteral("UPPER.BMS")), "#TITLE Upper\r\n");
    }
};

// Each case lists dropped paths in order with the expected pick of each picker, an empty string
// meaning no pick. The box takes the first name ending in .bms, .bme or .bml in any case, even a
// missing file or a directory; the label takes only .bms, skipping missing files and directories.
// For {full_header.BME, title_only.bms} the box stops at the .BME while the label passes it and
// returns title_only.bms.
TEST_F(BmsSelection, EachTargetTakesItsOwnFirstPath) {
    const QString missing = in_work_dir(QStringLiteral("gone.bms"));
    const QString dir = in_work_dir(QStringLiteral("folder.bms"));
    const QString upper = in_work_dir(QStringLiteral("UPPER.BMS"));
    struct Case {
        const char* what;
        QStringList paths;
        QString box;
        QString label;
    };
    const Case cases[] = {
        {"upper-case .BME: box only",
         {fixture("readme.txt"), fixture("full_header.BME")},
         fixture("full_header.BME"),
         {}},
        {"only the second of three is .bml",
         {fixture("readme.txt"), fixture("long_chart.bml"),
          in_work_dir(QStringLiteral("clip.wav"))},
         fixture("long_chart.bml"),
         {}},
        {"missing .bms: box tries it, label skips it", {missing}, missing, {}},
        {"label goes on past a missing file",
         {missing, fixture("title_only.bms")},
         missing,
         fixture("title_only.bms")},
        {"a directory named .bms is no chart for the label", {dir, upper}, dir, upper},
        {"label takes .bms after a .BME the box prefers",
         {fixture("full_header.BME"), fixture("title_only.bms")},
         fixture("full_header.BME"),
         fixture("title_only.bms")},
        {"suffix must end the name",
         {fixture("title_only.bms") + QStringLiteral(".txt"), QStringLiteral("bms")},
         {},
         {}},
        {"nothing dropped", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both pickers get the same list, so each case shows where their rules part.
        EXPECT_EQ(first_bms_for_box(c.paths), c.box);
        EXPECT_EQ(first_bms_for_label(c.paths), c.label);
    }
}

// The suffix test lower-cases the name; Unicode case folding would turn the trailing long s into
// an s and wrongly match .bms.
TEST(BmsSelectionCase, LowerCaseFormNotCaseFolding) {
    // U+017F (long s) folds to "s" but lower-cases to itself: not a .bms name.
    const QString long_s = QStringLiteral("chart.bm") + QChar(0x017F);
    EXPECT_EQ(first_bms_for_box({long_s}), QString());
    // A mixed-case .BmL is taken and returned exactly as given, not lower-cased; the path need not
    // exist on this machine.
    EXPECT_EQ(first_bms_for_box({QStringLiteral("C:/Songs/X.BmL")}),
              QStringLiteral("C:/Songs/X.BmL"));
}

// What a synthetic drag then drop delivered to the label.
struct DropResult {
    // Whether the label accepted the enter event, which decides if a real drag may go on.
    bool enter_accepted = false;
    bool move_accepted = false;
    // One entry per files_dropped emission, each the path list that emission carried.
    QList<QStringList> emitted;
};

// Drives the label with enter, move and drop events sent straight to it at a fixed point, without
// a real drag session, recording acceptance after each step and every emission the spy saw.
DropResult drag_and_drop(FileDropLabel& label, QMimeData& mime) {
    DropResult r;
    QSignalSpy spy(&label, &FileDropLabel::files_dropped);
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&label, &enter);
    r.enter_accepted = enter.isAccepted();
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&label, &move);
    r.move_accepted = move.isAccepted();
    // Sent even after a refusal: a drop that slips through must still deliver nothing.
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&label, &drop);
    // Each spy record holds the signal's arguments; only the first, the path list, is read.
    for (const QList<QVariant>& args : spy) r.emitted.append(args.at(0).toStringList());
    return r;
}

QUrl file_url(const QString& path) { return QUrl::fromLocalFile(path); }

// The label emits every local path in drop order, readme.txt included; choosing a chart is left to
// the pickers. Here the box gets the .bml, the second path, and the label nothing, since a .BME is
// not .bms.
TEST(FileDropLabelTest, DeliversLocalPathsInOrder) {
    FileDropLabel label;
    label.set_drop_enabled(true);
    const QStringList three = {fixture("readme.txt"), fixture("long_chart.bml"),
                               fixture("full_header.BME")};
    QMimeData mime;
    mime.setUrls({file_url(three[0]), file_url(three[1]), file_url(three[2])});
    const DropResult r = drag_and_drop(label, mime);
    EXPECT_TRUE(r.enter_accepted);
    EXPECT_TRUE(r.move_accepted);
    ASSERT_EQ(r.emitted.size(), 1);
    EXPECT_EQ(r.emitted[0], three);
    EXPECT_EQ(first_bms_for_box(r.emitted[0]), fixture("long_chart.bml"));
    EXPECT_EQ(first_bms_for_label(r.emitted[0]), QString());
}

// One local URL is enough for the drag to be accepted; the two remote URLs are removed, leaving a
// one-path list.
TEST(FileDropLabelTest, RemoteUrlsAreLeftOutOfAMixedDrop) {
    FileDropLabel label;
    label.set_drop_enabled(true);
    QMimeData mime;
    mime.setUrls({QUrl(QStringLiteral("https://example.org/remote.bms")),
                  file_url(fixture("title_only.bms")),
                  QUrl(QStringLiteral("ftp://example.org/other.bms"))});
    const DropResult r = drag_and_drop(label, mime);
    EXPECT_TRUE(r.enter_accepted);
    ASSERT_EQ(r.emitted.size(), 1);
    EXPECT_EQ(r.emitted[0], QStringList{fixture("title_only.bms")});
}

TEST(FileDropLabelTest, RefusesDragsWithoutLocalFiles) {
    struct Case {
        const char* what;
        std::function<void(QMimeData&)> fill;
    };
    const Case cases[] = {
        {"plain text naming a file", [](QMimeData& m) { m.setText(fixture("title_only.bms")); }},
        {"remote URLs only",
         [](QMimeData& m) { m.setUrls({QUrl(QStringLiteral("https://example.org/a.bms"))}); }},
        {"no data at all", [](QMimeData&) {}},
    };
    // A fresh label and mime per case, so no acceptance or emission carries over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileDropLabel label;
        label.set_drop_enabled(true);
        QMimeData mime;
        c.fill(mime);
        const DropResult r = drag_and_drop(label, mime);
        // Refused at enter and at move, and the drop sent anyway still emits nothing.
        EXPECT_FALSE(r.enter_accepted);
        EXPECT_FALSE(r.move_accepted);
        EXPECT_TRUE(r.emitted.isEmpty());
    }
}

// Drops start disabled, and acceptDrops follows set_drop_enabled both ways; the same mime is
// reused for all three drags.
TEST(FileDropLabelTest, TakesNoDropsUntilEnabledAndAfterDisabled) {
    FileDropLabel label;
    EXPECT_FALSE(label.drop_enabled());
    EXPECT_FALSE(label.acceptDrops());
    QMimeData mime;
    mime.setUrls({file_url(fixture("title_only.bms"))});
    DropResult r = drag_and_drop(label, mime);
    EXPECT_FALSE(r.enter_accepted);
    EXPECT_TRUE(r.emitted.isEmpty());

    label.set_drop_enabled(true);
    EXPECT_TRUE(label.acceptDrops());
    r = drag_and_drop(label, mime);
    EXPECT_TRUE(r.enter_accepted);
    EXPECT_EQ(r.emitted.size(), 1);

    label.set_drop_enabled(false);
    EXPECT_FALSE(label.acceptDrops());
    r = drag_and_drop(label, mime);
    EXPECT_FALSE(r.enter_accepted);
    EXPECT_TRUE(r.emitted.isEmpty());
}

// The highlight shows from the enter of a drag the target would take to its leave or drop,
// painted as a frame in the selection colour.
TEST(FileDropLabelTest, HighlightsWhileADragItWouldTakeIsOver) {
    const struct {
        const char* what;
        // Decides whether the drag would be taken; nullptr takes a drag carrying any local file.
        FileDropLabel::PathPicker picker;
        QStringList paths;
        // With drops disabled nothing highlights, even for a chart the picker would take.
        bool enabled;
        bool highlighted;
    } cases[] = {
        {"box, a chart among others",
         first_bms_for_box,
         {fixture("readme.txt"), fixture("long_chart.bml")},
         true,
         true},
        {"label, a .bms", first_bms_for_label, {fixture("title_only.bms")}, true, true},
        {"label, only charts it passes over",
         first_bms_for_label,
         {fixture("readme.txt"), fixture("full_header.BME")},
         true,
         false},
        {"box, no chart", first_bms_for_box, {fixture("readme.txt")}, true, false},
        {"no picker, any file", nullptr, {fixture("readme.txt")}, true, true},
        {"drops not enabled", first_bms_for_box, {fixture("title_only.bms")}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileDropLabel label;
        label.resize(120, 40);
        label.set_drop_enabled(c.enabled);
        label.set_path_picker(c.picker);
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& p : c.paths) urls.append(file_url(p));
        mime.setUrls(urls);
        const QColor highlight = label.palette().color(QPalette::Highlight);
        // Renders the label now and samples the left frame at mid-height of the 120 by 40 label,
        // where the highlight frame is drawn.
        const auto frame_pixel = [&] { return QColor(label.grab().toImage().pixel(1, 20)); };

        const QPoint at(5, 5);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&label, &enter);
        EXPECT_EQ(label.drag_highlighted(), c.highlighted);
        EXPECT_EQ(frame_pixel() == highlight, c.highlighted);
        // A leave clears the highlight whether or not the enter set it, and the frame returns to
        // its plain colour.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(&label, &leave);
        EXPECT_FALSE(label.drag_highlighted());
        EXPECT_NE(frame_pixel(), highlight);

        QDragEnterEvent again(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&label, &again);
        EXPECT_EQ(label.drag_highlighted(), c.highlighted);
        // The drop also ends the highlight, as a leave does, whether it delivers paths or not.
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&label, &drop);
        EXPECT_FALSE(label.drag_highlighted());
    }
}

// Only the left button counts; right and middle clicks emit nothing.
TEST(FileDropLabelTest, LeftPressIsAClick) {
    FileDropLabel label;
    label.resize(100, 40);
    QSignalSpy clicks(&label, &FileDropLabel::clicked);
    QTest::mouseClick(&label, Qt::RightButton);
    QTest::mouseClick(&label, Qt::MiddleButton);
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    // A click is reported on the press, as a button-press binding would.
    QTest::mousePress(&label, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 2);
    QTest::mouseRelease(&label, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 2);
}

// The styled box has fixed text, a raised two-pixel box frame, a grey ground and a fixed size:
// four line spacings plus both frame widths high, so a line spacing of 17 gives 4 × 17 + 4 = 72,
// and at least forty digit widths plus frame wide.
TEST(DropLooks, DropBoxIsATwoLineRidgedBoxOfFortyByFour) {
    FileDropLabel box;
    style_bms_drop_box(&box);
    EXPECT_EQ(box.text(), QString::fromUtf8("🎵 ここに .bms / .bme / .bml をドラッグ＆ドロップ") +
                              QLatin1Char('\n') + QString::fromUtf8("（またはクリックで選択）"));
    EXPECT_EQ(box.frameShape(), QFrame::Box);
    EXPECT_EQ(box.frameShadow(), QFrame::Raised);
    EXPECT_EQ(box.frameWidth(), 2);
    EXPECT_TRUE(box.autoFillBackground());
    EXPECT_EQ(box.palette().color(box.backgroundRole()), QColor(0xf0, 0xf0, 0xf0));

    const QFontMetrics fm(box.font());
    const int frame = 2 * box.frameWidth();
    EXPECT_EQ(box.height(), 4 * fm.lineSpacing() + frame);
    EXPECT_GE(box.width(), 40 * fm.horizontalAdvance(QLatin1Char('0')) + frame);
    // The two centred lines of text must fit in the box, so none of its text is clipped.
    EXPECT_GE(box.contentsRect().width(),
              fm.boundingRect(QRect(), Qt::AlignCenter, box.text()).width());
    // Minimum equals maximum, so layouts can neither squeeze nor stretch the box.
    EXPECT_EQ(box.minimumSize(), box.maximumSize());

    // A ridge: light outer line, dark inner line on the left edge, the ground inside.
    const QImage img = box.grab().toImage();
    // A raised two-pixel box frame paints a light outer line and a dark inner line; the mid-row of
    // the left edge shows both.
    const int mid = img.height() / 2;
    EXPECT_EQ(img.pixel(0, mid), box.palette().color(QPalette::Light).rgb());
    EXPECT_EQ(img.pixel(1, mid), box.palette().color(QPalette::Dark).rgb());
    // Just inside the frame the auto-filled ground shows its fixed grey.
    EXPECT_EQ(img.pixel(3, 3), qRgb(0xf0, 0xf0, 0xf0));
}

TEST(DropLooks, DropBoxTextStaysDarkUnderADarkPalette) {
    // The application palette is restored after each pass so later tests start from the original.
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    // The box keeps black text on its grey ground whether the dark palette is set before it is
    // styled or after.
    for (bool dark_first : {true, false}) {
        SCOPED_TRACE(dark_first ? "dark palette before the box" : "dark palette after the box");
        if (dark_first) QApplication::setPalette(dark);
        FileDropLabel box;
        style_bms_drop_box(&box);
        if (!dark_first) QApplication::setPalette(dark);
        EXPECT_EQ(box.palette().color(QPalette::WindowText), QColor(Qt::black));
        EXPECT_EQ(box.palette().color(box.backgroundRole()), QColor(0xf0, 0xf0, 0xf0));
        QApplication::setPalette(saved);
    }
}

// Tab reaches a clickable box, Enter, keypad Enter and Space press it; a plain label stays out.
TEST(FileDropLabelTest, AClickableBoxIsPressedFromTheKeyboard) {
    FileDropLabel box;
    style_bms_drop_box(&box);
    // Styled but not clickable, the box cannot be reached with Tab.
    EXPECT_EQ(box.focusPolicy() & Qt::TabFocus, 0);
    box.set_clickable(true);
    EXPECT_EQ(box.focusPolicy(), Qt::StrongFocus);
    QSignalSpy clicks(&box, &FileDropLabel::clicked);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool presses;
    } keys[] = {
        {Qt::Key_Return, {}, true},
        {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Space, {}, true},
        {Qt::Key_A, {}, false},
        {Qt::Key_Space, Qt::ControlModifier, false},
    };
    // Running total of presses expected so far; a letter and Control+Space must not add to it.
    int expected = 0;
    for (const auto& k : keys) {
        QTest::keyClick(&box, k.key, k.modifiers);
        expected += k.presses ? 1 : 0;
        EXPECT_EQ(clicks.count(), expected) << k.key;
    }
    // Turning clicking off drops the focus policy to NoFocus and stops keys from pressing, even
    // when sent straight to the box.
    box.set_clickable(false);
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), expected);
    EXPECT_EQ(box.focusPolicy(), Qt::NoFocus);
}

// Clickable, the box reports itself to assistive tools as a button named by its own text, while a
// plain label does not.
TEST(FileDropLabelTest, AClickableBoxIsAButtonNamedByItsText) {
    FileDropLabel box;
    style_bms_drop_box(&box);
    FileDropLabel plain;
    plain.setText(QStringLiteral("plain"));
    box.set_clickable(true);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&box);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), box.text());
    QAccessibleInterface* plain_iface = QAccessible::queryAccessibleInterface(&plain);
    ASSERT_NE(plain_iface, nullptr);
    EXPECT_NE(plain_iface->role(), QAccessible::Button);

    // The press action offered to assistive tools emits the same clicked signal as a mouse press,
    // once per press.
    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QSignalSpy clicks(&box, &FileDropLabel::clicked);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks.count(), 1);
}

// The hint label starts grey, left-aligned, with drops off and its first text;
// DND_LABEL_ENABLED_TEXT is the text the window shows on it after its start-up step.
TEST(DropLooks, HintLabelIsGreyWithItsFirstText) {
    FileDropLabel hint;
    style_hint_label(&hint);
    EXPECT_EQ(hint.text(),
              QString::fromUtf8("ここに .bms をドラッグ＆ドロップ可（tkdndがある場合）"));
    EXPECT_EQ(hint.palette().color(QPalette::WindowText), QColor(0x66, 0x66, 0x66));
    EXPECT_TRUE(hint.alignment() & Qt::AlignLeft);
    EXPECT_FALSE(hint.drop_enabled());
    EXPECT_EQ(DND_LABEL_ENABLED_TEXT,
              QString::fromUtf8("ここに .bms をドラッグ＆ドロップ（有効）"));
}

}  // namespace
}  // namespace mde
