// Tests of the Shift_JIS decoder: every byte pair against the standard table, and the drop rules.
#include "bms/shift_jis.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <string>

#include "support/files.h"

namespace mde {

using namespace Qt::StringLiterals;
namespace {

std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += char(v);
    return s;
}

QString chars(std::u16string_view s) { return QString::fromUtf16(s.data(), s.size()); }

bool is_lead(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEA); }

// tests/data/bms/jisx0208_pairs.txt is written by the table's generator straight from Python's
// codec: per lead byte, the character of each trail byte 0x40..0xFC, U+FFFD for none.
TEST(ShiftJis, EveryPairOfEveryLeadByteMatchesTheStandardTable) {
    QFile file(test::test_data(u"bms/jisx0208_pairs.txt"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 42);

    int characters = 0;
    for (const QString& line : lines) {
        bool ok = false;
        const int lead = line.left(2).toInt(&ok, 16);
        ASSERT_TRUE(ok && is_lead(lead)) << line.left(2).toStdString();
        const QString row = line.mid(3);
        ASSERT_EQ(row.size(), 0xFC - 0x40 + 1);
        for (int trail = 0; trail < 0x100; ++trail) {
            const QString got = decode_shift_jis(bytes({lead, trail}));
            const bool in_row = trail >= 0x40 && trail <= 0xFC;
            const QChar want = in_row ? row[trail - 0x40] : QChar(0xFFFD);
            if (want != QChar(0xFFFD)) {
                ++characters;
                EXPECT_EQ(got, QString(want)) << std::hex << lead << ' ' << trail;
            } else {
                // No character: the lead byte alone is lost.
                EXPECT_EQ(got, decode_shift_jis(bytes({trail})))
                    << std::hex << lead << ' ' << trail;
            }
        }
    }
    EXPECT_EQ(characters, 6879);  // JIS X 0208's size: the listing is whole
}

TEST(ShiftJis, BytesThatLeadNoPairNeverJoinTheNext) {
    for (int first = 0x80; first < 0x100; ++first) {
        if (is_lead(first)) continue;
        for (int second = 0; second < 0x100; ++second) {
            EXPECT_EQ(decode_shift_jis(bytes({first, second})),
                      decode_shift_jis(bytes({first})) + decode_shift_jis(bytes({second})))
                << std::hex << first << ' ' << second;
        }
    }
}

TEST(ShiftJis, SingleBytes) {
    for (int b = 0; b < 0x100; ++b) {
        const QString got = decode_shift_jis(bytes({b}));
        if (b < 0x80)
            EXPECT_EQ(got, QString(QChar(b))) << b;
        else if (b >= 0xA1 && b <= 0xDF)
            EXPECT_EQ(got, QString(QChar(0xFF61 + b - 0xA1))) << b;
        else
            EXPECT_EQ(got, QString()) << b;  // unused bytes, and a lead byte at the end
    }
    EXPECT_EQ(decode_shift_jis("\x5C\x7E"), QStringLiteral("\\~"));
    EXPECT_EQ(decode_shift_jis("\xA1\xB1\xDF"), chars(u"｡ｱﾟ"));
}

// Where the standard table and code page 932 differ, the standard one is used.
TEST(ShiftJis, StandardCodesWhereCodePage932Differs) {
    const struct {
        int lead, trail;
        char16_t want;
    } cases[] = {
        {0x81, 0x60, 0x301C}, {0x81, 0x61, 0x2016}, {0x81, 0x7C, 0x2212}, {0x81, 0x91, 0x00A2},
        {0x81, 0x92, 0x00A3}, {0x81, 0xCA, 0x00AC}, {0x81, 0x5F, 0xFF3C},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_shift_jis(bytes({c.lead, c.trail})), QString(QChar(c.want)))
            << std::hex << c.lead << c.trail;
}

TEST(ShiftJis, UndecodableBytesAreDroppedOneAtATime) {
    const struct {
        std::string in;
        std::u16string_view want;
    } cases[] = {
        {"\x87\x40", u"@"},  // Windows extension ①: lead lost, 0x40 stands alone
        {"\x87\x40\x87\x41", u"@A"},
        {"\xED\x40\xFA\x40", u"@@"},  // NEC and IBM extension rows
        {"A\x81", u"A"},              // lead byte at the end
        {"\x81\n", u"\n"},            // a line ending is no trail byte
        {"\x81\x7F", u"\x7F"},
        {"\x85\x81\x40", u"\u3000"},  // empty row: its successor leads the next pair
        {"\x81\x81\x40", u"＝@"},
        {"\x80\xA0\xFD\xFE\xFFx", u"x"},
        {"\xEF\xBB\xBF#", u"ｻｿ#"},  // a UTF-8 byte-order mark
        {"\x82\x4E\xDF", u"Nﾟ"},    // 0x824E is empty, 0xDF is katakana
        {"abcdefg\x81\x60"
         "ABCDEFGH\x87"
         "01234567\xB1",
         u"abcdefg〜ABCDEFGH01234567ｱ"},  // ASCII runs
    };
    for (const auto& c : cases) EXPECT_EQ(decode_shift_jis(c.in), chars(c.want)) << c.in;
}

TEST(ShiftJis, ChunkBoundariesChangeNothing) {
    const std::string text = test::read_bytes(test::test_data(u"bms/bmsjs__jp.sjis"_s)) +
                             "\x81\x60\x87\x40\xB1" +
                             test::read_bytes(test::test_data(u"bms/lvf__sjis.txt"_s)) + "\x81";
    const QString whole = decode_shift_jis(text);
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        ShiftJisDecoder decoder;
        QString out;
        decoder.decode(std::string_view(text).substr(0, cut), out);
        decoder.decode(std::string_view(text).substr(cut), out);
        decoder.finish();
        EXPECT_EQ(out, whole) << cut;
    }
    ShiftJisDecoder bytewise;
    QString out;
    for (char c : text) bytewise.decode(std::string_view(&c, 1), out);
    bytewise.finish();
    EXPECT_EQ(out, whole);
}

TEST(ShiftJis, LeadByteWaitingAtTheEndIsDroppedByFinish) {
    ShiftJisDecoder decoder;
    QString out;
    decoder.decode("a\x81", out);
    EXPECT_TRUE(decoder.has_pending_lead());
    decoder.finish();
    EXPECT_FALSE(decoder.has_pending_lead());
    decoder.decode("\x40", out);  // a new input: 0x40 no longer pairs with the dropped lead
    EXPECT_EQ(out, QStringLiteral("a@"));
}

// The same poem saved as Shift_JIS and as UTF-8: Qt's UTF-8 decoder is the reference.
TEST(ShiftJis, RealSamplesMatchTheirUtf8Text) {
    const QString sjis =
        decode_shift_jis(test::read_bytes(test::test_data(u"bms/bmsjs__jp.sjis"_s)));
    const std::string utf8 = test::read_bytes(test::test_data(u"bms/bmsjs__jp.utf8bom"_s));
    ASSERT_EQ(utf8.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(sjis, QString::fromUtf8(utf8.substr(3)));
    EXPECT_TRUE(sjis.startsWith(chars(u"色は匂へど\n散りぬるを\n")));

    EXPECT_EQ(
        decode_shift_jis(test::read_bytes(test::test_data(u"bms/bmsjs__jp-ambiguous.sjis"_s))),
        chars(u"隣町の蜃気楼"));
    EXPECT_TRUE(decode_shift_jis(test::read_bytes(test::test_data(u"bms/lvf__sjis.txt"_s)))
                    .startsWith(chars(u"SUBTITLE 赤い人\nLorem ipsum")));
    // The UTF-8 file read as Shift_JIS: the byte-order mark turns into two katakana.
    EXPECT_TRUE(decode_shift_jis(utf8).startsWith(chars(u"ｻｿ")));
}

}  // namespace
}  // namespace mde
