// Tests of the BMS header reader: line rules, keyword matching, early stop, failures, real charts.
#include "bms/bms_header.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstring>
#include <string>

#include "log/log.h"
#include "support/files.h"

namespace mde {
namespace {

using std::nullopt;
using Text = std::optional<QString>;

// QString::fromUtf16 with an explicit size works on a view that need not end in a zero.
QString chars(std::u16string_view s) { return QString::fromUtf16(s.data(), s.size()); }
// An expected value: a UTF-16 literal or nullopt for absent.
struct Want {
    Text value;
    // The two implicit constructors let a case table write either u"..." or nullopt for each of
    // the three fields.
    Want(std::nullopt_t) {}
    Want(const char16_t* s) : value(QString::fromUtf16(s)) {}
};

BmsHeader header(Want title, Want genre, Want artist) {
    return BmsHeader{std::move(title.value), std::move(genre.value), std::move(artist.value)};
}

// An absent value and an empty string are told apart in the message: absent versus "".
std::string describe(const Text& t) { return t ? '"' + t->toStdString() + '"' : "absent"; }

void expect_header(const BmsHeader& got, const BmsHeader& want, const std::string& where) {
    EXPECT_EQ(describe(got.title), describe(want.title)) << where << " (title)";
    EXPECT_EQ(describe(got.genre), describe(want.genre)) << where << " (genre)";
    EXPECT_EQ(describe(got.artist), describe(want.artist)) << where << " (artist)";
}

// Every call overwrites chart.bms in the working directory, so cases in a loop never see each
// other's bytes.
BmsReadResult read_bytes_as_chart(const std::string& bytes) {
    test::write_bytes(QStringLiteral("chart.bms"), bytes);
    return read_bms_header(QStringLiteral("chart.bms"));
}

std::string repeat(std::string_view line, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += line;
    return s;
}

class BmsHeaderTest : public ::testing::Test {
protected:
    // The log file is removed before each test, so the tests that read it or check that it is
    // absent see only their own run.
    void SetUp() override { QFile::remove(LOG_FILE); }
};

struct ChartCase {
    const char* name;
    std::string bytes;
    BmsHeader want;
};

TEST_F(BmsHeaderTest, ChartsGiveTheirValues) {
    // Taken together, these cases set out the reader's rules. Only an ASCII space after the
    // keyword starts a value. A later line of the same keyword replaces the earlier one, but a
    // blank value neither sets nor clears it. 0x81 0x40 is Shift_JIS's ideographic space and is
    // trimmed. A UTF-8 BOM read as Shift_JIS becomes characters in front of '#'. Exactly 500 lines
    // are read, empty lines and CR-only lines included, and CR LF counts as one ending.
    const ChartCase cases[] = {
        {"lower-case keyword", "#title My Song\n", header(u"My Song", nullopt, nullopt)},
        {"all three, any order", "#ARTIST a\n#GENRE g\n#TITLE t\n", header(u"t", u"g", u"a")},
        {"second genre wins", "#GENRE first\n#GENRE second\n#TITLE t\n#ARTIST a\n",
         header(u"t", u"second", u"a")},
        {"complete: later lines unread", "#GENRE g\n#TITLE t\n#ARTIST a\n#GENRE late\n#TITLE x\n",
         header(u"t", u"g", u"a")},
        {"other commands", "#SUBTITLE s\n#ARTIST2 a2\n#SUBARTIST sa\n#GENRES x\n#PLAYER 1\n",
         header(nullopt, nullopt, nullopt)},
        {"keyword needs its space",
         "#TITLE\n#TITLEfoo\n#TITLE\tTabbed\n#GENRE\t g\n#ARTIST\xE3\x80\x80x\n",
         header(nullopt, nullopt, nullopt)},
        {"blank value is no value", "#TITLE    \n#GENRE \x81\x40\n#TITLE kept\n#TITLE  \t \n",
         header(u"kept", nullopt, nullopt)},
        {"wave dash", "#TITLE A\x81\x60Z\n", header(u"A〜Z", nullopt, nullopt)},
        {"JIS X 0208 text", "#TITLE \x90\xd4\x82\xa2\x90l\n#ARTIST \x83\x5e\x83\x8d\x83\x45\n",
         header(u"赤い人", nullopt, u"タロウ")},
        {"Windows extension bytes", "#TITLE No\x87\x40\x87\x41\n#ARTIST \x87\x8A\xFB\xFC\n",
         header(u"No①②", nullopt, u"㈱髙")},
        {"UTF-8 BOM hides the first line", "\xEF\xBB\xBF#TITLE t\n#GENRE g\n",
         header(nullopt, u"g", nullopt)},
        {"CR only", "#TITLE t\r#GENRE g\r#ARTIST a\r", header(u"t", u"g", u"a")},
        {"mixed endings", "#TITLE t\r\n#GENRE g\r#ARTIST a\n", header(u"t", u"g", u"a")},
        {"no final ending", "#BPM 120\n#ARTIST last", header(nullopt, nullopt, u"last")},
        {"ideographic spaces trimmed", "\x81\x40#TITLE \x81\x40 x y \x81\x40\t\n",
         header(u"x y", nullopt, nullopt)},
        {"inner white space kept", "#GENRE a\t\x81\x40 b\n",
         header(nullopt, u"a\t\u3000 b", nullopt)},
        {"indented keyword", "  \t#ARTIST  someone  \r\n", header(nullopt, nullopt, u"someone")},
        {"empty file", "", header(nullopt, nullopt, nullopt)},
        {"500th line counts", repeat("#WAV01 kick.wav\n", 499) + "#ARTIST a\n",
         header(nullopt, nullopt, u"a")},
        {"501st line is not read", repeat("#WAV01 kick.wav\n", 500) + "#ARTIST a\n",
         header(nullopt, nullopt, nullopt)},
        {"empty lines count", repeat("\n", 500) + "#ARTIST a\n", header(nullopt, nullopt, nullopt)},
        {"CR LF is one line", repeat("x\r\n", 499) + "#ARTIST a\r\n",
         header(nullopt, nullopt, u"a")},
        {"CR LF lines, 501st", repeat("x\r\n", 500) + "#ARTIST a\r\n",
         header(nullopt, nullopt, nullopt)},
        {"CR lines, 500th", repeat("\r", 499) + "#ARTIST a", header(nullopt, nullopt, u"a")},
        {"CR lines, 501st", repeat("\r", 500) + "#ARTIST a", header(nullopt, nullopt, nullopt)},
    };
    // Each case is read with the default encoding, and none may report an error.
    for (const ChartCase& c : cases) {
        const BmsReadResult r = read_bytes_as_chart(c.bytes);
        EXPECT_FALSE(r.error) << c.name;
        expect_header(r.header, c.want, c.name);
    }
}

TEST_F(BmsHeaderTest, EveryWhiteSpaceCharacterIsTrimmed) {
    // The same 29 code points as is_space's set. Each one is put before the line, between the
    // keyword's space and the value, and after the value, and the value must come out as "x".
    const char16_t spaces[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,   0x1E,
                               0x1F,   0x20,   0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002,
                               0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A,
                               0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    for (const char16_t s : spaces) {
        const QString sp(QChar{s});
        BmsHeader h;
        apply_bms_header_line(QString(sp + QStringLiteral("#TITLE ") + sp + u'x' + sp), h);
        EXPECT_EQ(describe(h.title), "\"x\"") << std::hex << unsigned(s);
    }
    // U+200B, U+FEFF and U+180E are not white space here. Around a value they are kept, and in
    // front of '#' they stop the keyword from matching.
    for (const char16_t other : {char16_t(0x200B), char16_t(0xFEFF), char16_t(0x180E)}) {
        const QString o(QChar{other});
        BmsHeader h;
        apply_bms_header_line(QString(QStringLiteral("#TITLE ") + o + u'x' + o), h);
        EXPECT_EQ(h.title, o + u'x' + o) << std::hex << unsigned(other);
        apply_bms_header_line(QString(o + QStringLiteral("#GENRE g")), h);
        EXPECT_FALSE(h.genre) << std::hex << unsigned(other);
    }
}

// The keyword is matched on the line's full Unicode upper-case form, but the value starts
// after the keyword's length counted in the original line.
TEST_F(BmsHeaderTest, KeywordMatchesThroughUnicodeUpperCase) {
    const struct {
        std::u16string_view line;
        Want title, artist;
    } cases[] = {
        {u"#tıtle dotless", u"dotless", nullopt},  // U+0131 upper-cases to I
        {u"#Title Mixed", u"Mixed", nullopt},
        {u"#ＴＩＴＬＥ full-width", nullopt, nullopt},  // full-width letters stay full-width
        {u"#ARTIﬅ xy", nullopt, u"y"},                  // U+FB05 becomes "ST": 8 code points in
        {u"#ARTIﬅ x", nullopt, nullopt},                // nothing left after the keyword
        {u"#TITLE ß", u"ß", nullopt},                   // the value keeps its own case
    };
    for (const auto& c : cases) {
        BmsHeader h;
        // Trace for "#ARTIﬅ xy", which is nine code units. Its upper-case form "#ARTIST XY" starts
        // with "#ARTIST ", so it matches. The keyword's eight units are then skipped in the
        // original line, which takes "#ARTIﬅ x" and leaves "y" as the value.
        apply_bms_header_line(c.line, h);
        EXPECT_EQ(describe(h.title), describe(c.title.value)) << chars(c.line).toStdString();
        EXPECT_EQ(describe(h.artist), describe(c.artist.value)) << chars(c.line).toStdString();
    }
}

TEST_F(BmsHeaderTest, StopsReadingOnceAllThreeAreFound) {
    std::string chart = "#PLAYER 1\r\n#GENRE g\r\n#TITLE t\r\n#ARTIST a\r\n#GENRE late\r\n";
    while (chart.size() < 250 * 1024) chart += "#00111:01010101010101010101010101010101\r\n";
    const BmsReadResult r = read_bytes_as_chart(chart);
    expect_header(r.header, header(u"t", u"g", u"a"), "250 KB chart");
    // Reading stops at the ARTIST line, so only four lines are counted and only one chunk is read
    // from the file.
    EXPECT_EQ(r.lines_read, 4);
    EXPECT_EQ(r.bytes_read, BMS_READ_CHUNK);

    // Without an artist the 500-line limit ends the read instead, and the late genre counts.
    chart.replace(chart.find("#ARTIST"), 7, "#ARTIS_");
    const BmsReadResult partial = read_bytes_as_chart(chart);
    EXPECT_EQ(partial.lines_read, BMS_MAX_LINES);
    EXPECT_LT(partial.bytes_read, qint64(chart.size()));
    EXPECT_EQ(describe(partial.header.genre), "\"late\"");
}

// Lines and characters split by the read size come out whole.
TEST_F(BmsHeaderTest, ChunkBoundariesInsideLinesAndCharacters) {
    // Shifts from -3 to 3 move the chunk boundary across the CR LF pair and across the Shift_JIS
    // lead and trail bytes. With shift 0, CR is the first chunk's last byte and LF the second's
    // first. In t, 0x81 opens the second chunk at shift 0 and ends the first at shift -1.
    const qint64 chunk = BMS_READ_CHUNK;
    for (qint64 shift = -3; shift <= 3; ++shift) {
        // A CR LF pair and a two-byte character each straddle the boundary.
        std::string s(size_t(chunk - 1 + shift), 'x');
        s += "\r\n#TITLE \x81\x60\n";
        const BmsReadResult a = read_bytes_as_chart(s);
        // Two lines, the x run and the title. A CR LF pair split by the boundary must not count as
        // an extra empty line.
        EXPECT_EQ(a.lines_read, 2) << shift;
        EXPECT_EQ(describe(a.header.title), "\"〜\"") << shift;

        std::string t(size_t(chunk - 8 + shift), 'x');
        t += "\n#GENRE \x81\x60\x81\x60 end\r";
        const BmsReadResult b = read_bytes_as_chart(t);
        EXPECT_EQ(describe(b.header.genre), "\"〜〜 end\"") << shift;
    }
}

// parse_bms_header swallows the failure: it gives an empty header and writes one warning to the
// log.
TEST_F(BmsHeaderTest, MissingFileLogsOneWarningAndGivesNothing) {
    const QString path = QStringLiteral("no such chart.bms");
    const BmsHeader h = parse_bms_header(path);
    expect_header(h, BmsHeader{}, "missing file");

    const QStringList lines =
        QString::fromUtf8(test::read_bytes(LOG_FILE))
            .split(QString::fromStdString(test::platform_lines("\n")), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    const QString want = BMS_PARSE_FAILED + QStringLiteral("cannot open no such chart.bms: ") +
                         test::missing_file_reason();
    // Twenty characters are skipped: the nineteen of the timestamp plus its space.
    EXPECT_EQ(lines[0].mid(20), want);  // after "yyyy-MM-dd HH:mm:ss "

    const BmsReadResult r = read_bms_header(path);
    ASSERT_TRUE(r.error);
    // read_bms_header returns the same reason without the BMS_PARSE_FAILED prefix.
    EXPECT_EQ(*r.error, want.mid(BMS_PARSE_FAILED.size()));
}

// A chart's name is put into the wording as it is, even where it looks like a placeholder.
TEST_F(BmsHeaderTest, FailuresNameTheChartAsItIsNamed) {
    // The file names hold %1 and %2. The expected errors show them kept literally, not replaced by
    // later arguments of the wording.
    const struct {
        const char* name;
        QString file;
        const char* bytes;  // none: the file is missing
        QString error;
    } cases[] = {
        {"not UTF-8", QStringLiteral("a%1.bms"), "#TITLE \xFF\n",
         QStringLiteral("a%1.bms: line 1 is not valid UTF-8")},
        {"not UTF-8, second line", QStringLiteral("b%2 %1.bms"), "#TITLE t\n\xFF",
         QStringLiteral("b%2 %1.bms: line 2 is not valid UTF-8")},
        {"missing", QStringLiteral("c%1.bms"), nullptr,
         QStringLiteral("cannot open c%1.bms: ") + test::missing_file_reason()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bytes) test::write_bytes(c.file, c.bytes);
        // With the encoding forced to UTF-8, a bad byte fails the read. The error names the first
        // line holding one, counted from 1.
        const BmsReadResult r = read_bms_header(c.file, BmsEncoding::Utf8);
        EXPECT_EQ(r.error.value_or(QString()), c.error);
    }
}

TEST_F(BmsHeaderTest, DirectoryIsAFailureNamingIt) {
    // A directory with a chart's name cannot be opened as a file, which gives the "cannot open"
    // wording.
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("charts.bms")));
    const BmsReadResult r = read_bms_header(QStringLiteral("charts.bms"));
    ASSERT_TRUE(r.error);
    // Qt's own reason on this platform; on Linux it is Qt's text, not the system's.
    QFile as_file(QStringLiteral("charts.bms"));
    EXPECT_FALSE(as_file.open(QIODevice::ReadOnly));
    EXPECT_EQ(*r.error, QStringLiteral("cannot open charts.bms: ") + as_file.errorString());
#ifdef Q_OS_LINUX
    EXPECT_EQ(as_file.errorString(), QStringLiteral("file to open is a directory"));
#endif
    expect_header(r.header, BmsHeader{}, "directory");
}

#ifdef Q_OS_LINUX
// Opens like a file, but reading its first page fails.
TEST_F(BmsHeaderTest, ReadFailureIsLoggedNamingTheFile) {
    // The path opens, but its first read fails, so the "cannot read" wording is what reaches the
    // log.
    const BmsHeader h = parse_bms_header(QStringLiteral("/proc/self/mem"));
    expect_header(h, BmsHeader{}, "read failure");
    const std::string log_text = test::read_bytes(LOG_FILE);
    EXPECT_NE(log_text.find(" [WARN] BMS parse failed: cannot read /proc/self/mem: "),
              std::string::npos)
        << log_text;
}
#endif

TEST_F(BmsHeaderTest, RealCharts) {
    const struct {
        const char* file;
        BmsHeader want;
    } cases[] = {
        {"lvf__5k.bms", header(u"title", nullopt, nullopt)},
        // UTF-8 read as Shift_JIS: ザ・ワールド becomes mojibake, its last lead byte meets the CR.
        {"lvf__5k_世界.bms", header(u"繧ｶ繝ｻ繝ｯ繝ｼ繝ｫ繝", nullopt, nullopt)},
        {"lvf__9k_mixed_channels.pms",
         header(u"Calamity Fortune[9 THOUGHTLESS]", u"EMOTIONAL HARDCORE TECHNO",
                u"ZUN remixed by LeaF")},
        {"bmsrs__dive_withblank.bme",
         header(u"FREEDOM DiVE [Test]", u"HAPPY HARDCORE", u"xi / obj: kznr")},
        {"lvf__sjis.txt", header(nullopt, nullopt, nullopt)},
        {"bmsjs__jp.sjis", header(nullopt, nullopt, nullopt)},
        {"bmsjs__jp.utf8bom", header(nullopt, nullopt, nullopt)},
    };
    for (const auto& c : cases) {
        const BmsReadResult r =
            read_bms_header(test::test_data(QStringLiteral("bms/") + QString::fromUtf8(c.file)));
        EXPECT_FALSE(r.error) << c.file;
        expect_header(r.header, c.want, c.file);
    }
    // SetUp removed the log, so any warning from these charts would have created it again.
    EXPECT_FALSE(QFile::exists(LOG_FILE));  // nothing failed, nothing logged
}

TEST_F(BmsHeaderTest, EncodingsUtf8AndAuto) {
    const std::string sjis_title = "#TITLE \x90\x46\x82\xcd\r\n";  // 色は
    const std::string utf8_title = "#TITLE \xe8\x89\xb2\xe3\x81\xaf\r\n";
    const struct {
        const char* name;
        std::string bytes;
        BmsEncoding asked;
        BmsEncoding used;
        Want title;
        bool fails;
    } cases[] = {
        {"UTF-8 read strictly", utf8_title, BmsEncoding::Utf8, BmsEncoding::Utf8, u"色は", false},
        {"a BOM is dropped", "\xEF\xBB\xBF" + utf8_title, BmsEncoding::Utf8, BmsEncoding::Utf8,
         u"色は", false},
        {"a bad byte ends the chart, earlier lines kept", "#ARTIST a\n" + sjis_title + "#GENRE g\n",
         BmsEncoding::Utf8, BmsEncoding::Utf8, nullopt, true},
        {"a bad byte after a complete header is never read",
         "#TITLE t\n#GENRE g\n#ARTIST a\n\xff\n", BmsEncoding::Utf8, BmsEncoding::Utf8, u"t",
         false},
        {"auto: valid non-ASCII is UTF-8", utf8_title, BmsEncoding::Auto, BmsEncoding::Utf8,
         u"色は", false},
        {"auto: invalid UTF-8 is Shift_JIS", sjis_title, BmsEncoding::Auto, BmsEncoding::ShiftJis,
         u"色は", false},
        {"auto: ASCII only is Shift_JIS", "#TITLE abc\r\n", BmsEncoding::Auto,
         BmsEncoding::ShiftJis, u"abc", false},
        {"auto: a BOM over ASCII is UTF-8", "\xEF\xBB\xBF#TITLE abc\n", BmsEncoding::Auto,
         BmsEncoding::Utf8, u"abc", false},
        // Past the 500 lines the reader looks at, a Shift_JIS byte decides nothing.
        {"auto: only the lines read count", utf8_title + repeat("\n", 499) + sjis_title,
         BmsEncoding::Auto, BmsEncoding::Utf8, u"色は", false},
        {"auto: a Shift_JIS line among the 500 makes it Shift_JIS",
         sjis_title + repeat("\n", 498) + "#GENRE \xe8\x89\xb2\n", BmsEncoding::Auto,
         BmsEncoding::ShiftJis, u"色は", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::write_bytes(QStringLiteral("chart.bms"), c.bytes);
        const BmsReadResult r = read_bms_header(QStringLiteral("chart.bms"), c.asked);
        EXPECT_EQ(r.encoding, c.used);
        EXPECT_EQ(describe(r.header.title), describe(c.title.value));
        EXPECT_EQ(r.error.has_value(), c.fails);
    }
    test::write_bytes(QStringLiteral("chart.bms"), "#ARTIST a\n" + sjis_title);
    const BmsReadResult bad = read_bms_header(QStringLiteral("chart.bms"), BmsEncoding::Utf8);
    EXPECT_EQ(describe(bad.header.artist), "\"a\"");
    EXPECT_EQ(bad.error.value_or(QString()),
              QStringLiteral("chart.bms: line 2 is not valid UTF-8"));
    // The same reading as the default for every chart that is not UTF-8 with non-ASCII text.
    for (const std::string& bytes : {sjis_title, std::string("#TITLE x\r#GENRE y\r\n#ARTIST z")}) {
        test::write_bytes(QStringLiteral("chart.bms"), bytes);
        expect_header(read_bms_header(QStringLiteral("chart.bms"), BmsEncoding::Auto).header,
                      read_bms_header(QStringLiteral("chart.bms")).header, bytes);
    }
}

}  // namespace
}  // namespace mde

namespace mde {
namespace {

// The length tests below are run once under each of these three encodings.
const BmsEncoding ALL_ENCODINGS[] = {BmsEncoding::ShiftJis, BmsEncoding::Utf8, BmsEncoding::Auto};

BmsReadResult read_chart_as(const std::string& bytes, BmsEncoding encoding) {
    test::write_bytes(QStringLiteral("chart.bms"), bytes);
    return read_bms_header(QStringLiteral("chart.bms"), encoding);
}

// A line of any length counts as one line; only its first BMS_MAX_LINE_BYTES bytes are kept.
TEST_F(BmsHeaderTest, ALongLineIsCutAndCountsAsOneLine) {
    // Sixteen megabytes is far beyond both BMS_MAX_LINE_BYTES and one read chunk.
    const std::string long_x(16u << 20, 'x');  // 16 MB
    // BMS_MAX_LINE_BYTES bounds the whole line, so "#ARTIST " takes 8 of those bytes and the value
    // keeps the rest.
    const QString kept(qsizetype(BMS_MAX_LINE_BYTES - 8), u'x');
    for (const BmsEncoding e : ALL_ENCODINGS) {
        SCOPED_TRACE(int(e));
        const BmsReadResult r =
            read_chart_as("#GENRE g\r\n#ARTIST " + long_x + "\r\n#TITLE t\r\n", e);
        EXPECT_FALSE(r.error);
        EXPECT_EQ(r.lines_read, 3);
        EXPECT_EQ(describe(r.header.title), "\"t\"");
        EXPECT_EQ(describe(r.header.genre), "\"g\"");
        EXPECT_EQ(r.header.artist, kept);

        // One line without any ending: nothing found, nothing wrong.
        const BmsReadResult one = read_chart_as(long_x, e);
        EXPECT_FALSE(one.error);
        EXPECT_EQ(one.lines_read, 1);
        expect_header(one.header, BmsHeader{}, "one line");
    }
}

// Long lines take their place among the 500: the artist on line 500 is read, on 501 not.
TEST_F(BmsHeaderTest, TheLineLimitCountsLongLinesAsLines) {
    // Lines of '#' alone are no command, so they only take up places in the count.
    const std::string long_line = std::string(BMS_MAX_LINE_BYTES + 1000, '#') + "\n";
    for (const BmsEncoding e : ALL_ENCODINGS) {
        SCOPED_TRACE(int(e));
        for (const int artist_line : {BMS_MAX_LINES, BMS_MAX_LINES + 1}) {
            const BmsReadResult r = read_chart_as(
                repeat(long_line, 3) + repeat("#\n", artist_line - 4) + "#ARTIST a\n", e);
            // The artist alone never completes the header, so all 500 lines are read either way.
            EXPECT_EQ(r.lines_read, BMS_MAX_LINES);
            EXPECT_EQ(describe(r.header.artist), artist_line == BMS_MAX_LINES ? "\"a\"" : "absent");
        }
    }
}

// Past the bound the bytes still count as the line's: invalid UTF-8 there fails the strict
// reading and makes the choice Shift_JIS; a character the bound cuts through is left out.
TEST_F(BmsHeaderTest, WhatStandsBehindTheBoundStillCounts) {
    // "#TITLE " is 7 bytes, so the x run ends past the bound and the 0xFF byte lies wholly beyond
    // what is kept.
    const std::string past = "#TITLE " + std::string(BMS_MAX_LINE_BYTES, 'x') + "\xff\n";
    const BmsReadResult strict = read_chart_as(past, BmsEncoding::Utf8);
    ASSERT_TRUE(strict.error);
    EXPECT_EQ(*strict.error, QStringLiteral("chart.bms: line 1 is not valid UTF-8"));
    // The same byte past the bound still makes detection choose Shift_JIS, even with valid UTF-8
    // on the next line.
    EXPECT_EQ(read_chart_as(past + "\xe3\x81\x82\n", BmsEncoding::Auto).encoding,
              BmsEncoding::ShiftJis);

    // 7 + (BMS_MAX_LINE_BYTES - 8) bytes put the three-byte character's first byte at
    // BMS_MAX_LINE_BYTES - 1. The bound therefore cuts it after one byte. It is valid UTF-8, so
    // detection still picks UTF-8, and the partial character is left out of the title.
    const std::string cut = "#TITLE " + std::string(BMS_MAX_LINE_BYTES - 8, 'x') + "\xe3\x81\x82\n";
    const BmsReadResult r = read_chart_as(cut, BmsEncoding::Auto);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.encoding, BmsEncoding::Utf8);
    EXPECT_EQ(r.header.title, QString(qsizetype(BMS_MAX_LINE_BYTES - 8), u'x'));
}

}  // namespace
}  // namespace mde
