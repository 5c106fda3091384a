// Tests of the Shift_JIS decoder: every byte pair against the standard table and the vendor rows,
// and the drop rules.
#include "bms/shift_jis.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <map>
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

bool is_standard_lead(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEA); }
bool is_vendor_lead(int b) {
    return b == 0x87 || b == 0xED || b == 0xEE || (b >= 0xFA && b <= 0xFC);
}
bool is_lead(int b) { return is_standard_lead(b) || is_vendor_lead(b); }

constexpr QChar NO_CHAR(0xFFFD);

// A listing written by a table's generator straight from Python's codec: per lead byte, the
// character of each trail byte 0x40..0xFC, U+FFFD for none.
std::map<int, QString> pairs_listing(const QString& name, bool (*lead_kind)(int)) {
    std::map<int, QString> rows;
    QFile file(test::test_data(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int lead = line.left(2).toInt(&ok, 16);
        EXPECT_TRUE(ok && lead_kind(lead)) << line.left(2).toStdString();
        EXPECT_EQ(line.mid(3).size(), 0xFC - 0x40 + 1) << lead;
        rows[lead] = line.mid(3);
    }
    return rows;
}

QChar listed(const std::map<int, QString>& rows, int lead, int trail) {
    const auto row = rows.find(lead);
    if (row == rows.end() || trail < 0x40 || trail > 0xFC) return NO_CHAR;
    return row->second[trail - 0x40];
}

// tests/data/bms/jisx0208_pairs.txt comes from the standard table (Python's shift_jis codec),
// cp932_vendor_pairs.txt from code page 932's vendor rows (Python's cp932 codec). A pair the
// standard table has keeps its character; the vendor rows fill only what it lacks.
TEST(ShiftJis, EveryPairMatchesTheStandardTableThenTheVendorRows) {
    const auto standard = pairs_listing(u"bms/jisx0208_pairs.txt"_s, is_standard_lead);
    const auto vendor = pairs_listing(u"bms/cp932_vendor_pairs.txt"_s, is_vendor_lead);
    ASSERT_EQ(standard.size(), 42u);
    ASSERT_EQ(vendor.size(), 6u);

    int standard_characters = 0, vendor_characters = 0;
    for (int lead = 0x80; lead < 0x100; ++lead) {
        if (!is_lead(lead)) continue;
        for (int trail = 0; trail < 0x100; ++trail) {
            const QString got = decode_shift_jis(bytes({lead, trail}));
            const QChar from_standard = listed(standard, lead, trail);
            const QChar from_vendor = listed(vendor, lead, trail);
            EXPECT_FALSE(from_standard != NO_CHAR && from_vendor != NO_CHAR)
                << "listed twice: " << std::hex << lead << ' ' << trail;
            if (from_standard != NO_CHAR) {
                ++standard_characters;
                EXPECT_EQ(got, QString(from_standard)) << std::hex << lead << ' ' << trail;
            } else if (from_vendor != NO_CHAR) {
                ++vendor_characters;
                EXPECT_EQ(got, QString(from_vendor)) << std::hex << lead << ' ' << trail;
            } else {
                // No character: the lead byte alone is lost.
                EXPECT_EQ(got, decode_shift_jis(bytes({trail})))
                    << std::hex << lead << ' ' << trail;
            }
        }
    }
    EXPECT_EQ(standard_characters, 6879);  // JIS X 0208's size: the listing is whole
    EXPECT_EQ(vendor_characters, 845);     // code page 932's vendor rows: 83 + 374 + 388
}

// The bytes outside both tables, the user-defined area 0xF0..0xF9 among them, hold no text.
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

// The characters of Windows' rows that titles and names use, spelled as Windows writes them
// and, where code page 932 has a second code for the same character, in that one too.
TEST(ShiftJis, VendorCharactersDecodeAsWindowsDoes) {
    const struct {
        std::string in;
        std::u16string_view want;
    } cases[] = {
        {"\x87\x40\x87\x53", u"①⑳"},
        {"\x87\x54\x87\x55\x87\x5D", u"ⅠⅡⅩ"},
        {"\x87\x8A\x87\x7E\x87\x82", u"㈱㍻№"},
        {"\xFB\xFC\xEE\xE0", u"髙髙"},  // IBM extension, NEC-selected IBM extension
        {"\xFA\xB1\xED\x95", u"﨑﨑"},
        {"\xFA\x40\xFA\x49\xEE\xEF", u"ⅰⅹⅰ"},
        {"\xFA\x54\xEE\xF9", u"\uFFE2\uFFE2"},  // ￢; 0x81CA keeps U+00AC
        {"\xFA\x58", u"㈱"},
        {"\xFC\x4B", u"黑"},  // the last code of all
        {"\x89\xC4\x8D\xD5\x82\xE8\x81\x60\x87\x55\x87\x40", u"夏祭り〜Ⅱ①"},
        {"\x87\x8A\xFB\xFC\x8B\xB4", u"㈱髙橋"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_shift_jis(c.in), chars(c.want)) << c.in;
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
        {"\x87\x40", u"①"},  // a vendor row
        {"\x87\x40\x87\x41", u"①②"},
        {"\xED\x40\xFA\x40", u"纊ⅰ"},  // NEC-selected IBM and IBM extension rows
        {"\x87\xB1", u"ｱ"},            // the empty end of NEC's row
        {"\xEE\xED\x40", u"纊"},       // a gap in a vendor row: its successor leads
        {"\xFC\x4C", u"L"},            // past the last vendor code
        {"\xF0\x40\xF9\xFC", u"@"},    // the user-defined area holds no text
        {"A\x81", u"A"},               // lead byte at the end
        {"\x81\n", u"\n"},             // a line ending is no trail byte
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
                             "\x81\x60\x87\x40\xB1\xFB\xFC\xEE" +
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
