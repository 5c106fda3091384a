// The strict reader against the RapidJSON reader it replaced: same acceptance, same message at
// the same place, and on acceptance the same canonical bytes, over the conformance suite, the
// fixtures, and seeded mutations of valid documents.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QStringList>
#include <random>
#include <string>
#include <vector>

#include "database/document.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "reference/reference_reader.h"
#include "support/files.h"
#include "support/outcomes.h"

namespace mde {
namespace {

using test::outcome_of;
using test::read_bytes;
using test::test_data;

// The canonical bytes of a value, and of it as a document where it has the shape of one.
std::string canonical(const Value& v) {
    // Both readers must agree on the value and on whether it forms a document. The text is the
    // value's canonical form, then after "\n--\n" either the serialized document or the
    // FormatError message that refuses it.
    std::string text = to_json_text(v);
    try {
        const Document doc = document_from_value(Value(v));
        text += "\n--\n" + serialize_document(doc.data_ver, doc.entries, "\n");
    } catch (const FormatError& e) {
        text += "\n--\n" + std::string(e.what());
    }
    return text;
}

// Input shown in a failure: printable ASCII as it is, every other byte as \xNN; long texts cut.
std::string shown(const std::string& text) {
    // Bytes from 0x20 up to 0x7E are kept, and every other byte becomes \xNN, so a tab becomes
    // "\x09". The 8-byte buffer holds the four characters and the terminating NUL.
    std::string out;
    for (size_t i = 0; i < text.size() && i < 400; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    // Texts past 400 bytes are shown by their first 400 bytes and their full length.
    return text.size() > 400 ? out + "... (" + std::to_string(text.size()) + " bytes)" : out;
}

// Parses the same bytes with the strict and the reference reader and compares the two outcome
// strings. The input is printed on a mismatch.
void expect_same_from_memory(const std::string& text) {
    const std::string strict = outcome_of([&] { return canonical(parse_json(text)); });
    const std::string reference =
        outcome_of([&] { return canonical(reference::parse_json(text)); });
    EXPECT_EQ(strict, reference) << shown(text);
}

// Read as a file: the value, the keys named twice, the document and the verification read.
void expect_same_from_file(const std::string& text) {
    // Each call overwrites the same file in the current directory.
    const QString path = QStringLiteral("case.json");
    test::write_bytes(path, text);
    // The duplicate-key handler appends each repeat as its path segments, each prefixed with "/",
    // then " key;". A repeated top-level "a" therefore adds " a;". The repeats are kept even when
    // the read later fails, so both readers must report the same repeats in the same order.
    const auto read = [&](auto reader) {
        std::string heard;
        const std::string result = outcome_of([&] {
            const ParsedJson top =
                reader(path, [&](const std::vector<std::string>& where, std::string_view key) {
                    for (const std::string& p : where) heard.append("/").append(p);
                    heard.append(" ").append(key).append(";");
                });
            return canonical(top.value);
        });
        return result + "\nrepeated: " + heard;
    };
    EXPECT_EQ(
        read([](const QString& p, const DuplicateKeyHandler& h) { return read_json_value(p, h); }),
        read([](const QString& p, const DuplicateKeyHandler& h) {
            return reference::read_json_value(p, h);
        }))
        << shown(text);
    // verify_json_file returns nothing, so the comma yields an empty string. Only whether it
    // throws, and with what message, is compared.
    EXPECT_EQ(outcome_of([&] { return (verify_json_file(path), std::string()); }),
              outcome_of([&] { return (reference::verify_json_file(path), std::string()); }))
        << shown(text);
}

// The suite's files are taken in name order and read as raw bytes.
std::vector<std::string> suite_texts() {
    QDir dir(test_data(QStringLiteral("JSONTestSuite/test_parsing")));
    std::vector<std::string> texts;
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        texts.push_back(read_bytes(dir.filePath(name)));
    return texts;
}

// Each text is also placed as data_ver with empty data. A value that reads must then also survive
// the document path, and a fault is met at a later offset, inside an object.
TEST(StrictReader, AgreesOnTheConformanceSuiteBareAndAsADataVersion) {
    const std::vector<std::string> texts = suite_texts();
    ASSERT_FALSE(texts.empty());
    for (const std::string& t : texts) {
        expect_same_from_memory(t);
        expect_same_from_file(t);
        const std::string wrapped = "{\"data_ver\": " + t + ", \"data\": []}";
        expect_same_from_memory(wrapped);
        expect_same_from_file(wrapped);
    }
}

// The fixtures are every .json file under the test data except the conformance suite. "any" makes
// an empty search fail, not pass.
TEST(StrictReader, AgreesOnEveryFixture) {
    QDirIterator it(test_data(QString()), {QStringLiteral("*.json")}, QDir::Files,
                    QDirIterator::Subdirectories);
    bool any = false;
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QStringLiteral("JSONTestSuite"))) continue;
        SCOPED_TRACE(path.toStdString());
        expect_same_from_file(read_bytes(path));
        any = true;
    }
    EXPECT_TRUE(any);
}

// Edge cases written out: numbers, escapes, encodings, NUL and control bytes, nesting.
TEST(StrictReader, AgreesOnEdgeCases) {
    // digits400 is 400 digits long, a 9, 398 zeros and a 7. digits5000 is 5000 digits long. Both
    // are too long for a 64-bit integer.
    const std::string digits400 = "9" + std::string(398, '0') + "7";
    const std::string digits5000 = "1" + std::string(4998, '3') + "1";
    // clang-format off
    std::vector<std::string> texts = {
        "[" + digits400 + ", -" + digits5000 + ", 1e400, -1e400, 1e-400, 0." +
            std::string(500, '0') + "1]",
        "[1" + std::string(320, '0') + ".5e10]", "[1e" + std::string(30, '9') + "]",
        "[1e400, 1.e5]", "[1e400, \"x\" 1]", "[1e400 1]",
        "{\"a\": 1e400, \"a\": 2, \"b\": [1e999, tru]}", "[NaN, Infinity, -Infinity]", "[-NaN]",
        "[Inf]", "[-Inf]", "[NInf]", "[Infinit]", "[Infinity.5]", "[NaN.5]", "[NaNe1]", "[Nb]",
        // Spelt numbers with exponents past the double range (the first found by the fuzzer).
        "NaNe+999@aNE+]", "[NaNe999]", "[-Infinitye400]", "[Infe999, 1e400]", "[NaN.5e999]",
        "[NaNe-999]", "[NaN.e999]", "[Infinie999]", "[1e470,49999Infe0600]", "[1e400,5-1e400]",
        "[1e400,1e+Infe999]", "[1e400,\"a\"1e400]",
        "[IN]", "[-]", "[-x]", "[0123]", "[1.]", "[1e]", "[1e+]", "[.5]", "[\"\\udc00\"]",
        "\"\\udc00\"", "\"\\udc00", "[\"\\udc00\\u12\"]", "{\"\\udc00\": 1}", "[\"\\ud800\"]",
        "[\"\\ud800\\u0041\"]", "[\"\\ud800\\x\"]", "[\"\\ud83d\\ude00\"]",
        "[\"\\u00e9\\u0000\\/\\b\\f\\n\\r\\t\\\"\\\\\"]", "[\"\\u12G4\"]", "[\"\\", "[\"\\u12",
        "[\"\\q\"]", "[\"a\\udc00b\xFF\"]", "[\"\xC0\xAF\"]", "[\"\xE0\x80\x80\"]",
        "[\"\xED\xA0\x80\"]", "[\"\xF4\x90\x80\x80\"]", "[\"\xF0\x9F\x98\x80\"]", "[\"\xE6\x97\"]",
        "[\"\xE6\x97", "[\"\x80\"]", "[\"\xF5\x80\x80\x80\"]", "[\x80]", "\xEF\xBB\xBF[]",
        std::string("[\"a\0b\"]", 7), std::string("[1,\0 2]", 7), std::string("[1]\0", 4),
        std::string("\0", 1), "[\"\x1F\"]", "[\"\x7F\"]", "{\"a\" 1}", "{\"a\": 1,}", "{,}",
        "{1: 2}", "{\"a\": 1 \"b\": 2}", "[1 2]", "[1,]", "[,]", "]", "}", ",", ":", "", "   ",
        " \t\r\n 1 \n", "1 2", "nul", "nulx", "tru]", "falsy", "[true false]", "{\"a\": }",
        "{\"a\"}", "{\"a\":]", "[}", "{]", "[\"日本\", x]", "日本 x", "[1, 2", "{\"a\": \"tex",
    };
    // clang-format on
    for (const int depth : {999, 1000, 1001, 5000}) {
        // For each depth it adds balanced arrays, objects nested under the key "k", and arrays
        // left open. Depths on either side of 1000 and far past it test that both readers accept
        // or refuse at the same nesting.
        texts.push_back(std::string(size_t(depth), '[') + std::string(size_t(depth), ']'));
        std::string objects;
        for (int i = 0; i < depth; ++i) objects += "{\"k\":";
        texts.push_back(objects + "1" + std::string(size_t(depth), '}'));
        texts.push_back(std::string(size_t(depth), '['));
    }
    for (const std::string& t : texts) {
        expect_same_from_memory(t);
        expect_same_from_file(t);
    }
}

// A valid document with escapes, nested arrays, a 30-digit negative integer, null, booleans, a
// repeated song_id, NaN and non-ASCII text. It is the main base for the mutations.
const std::string TABLE =
    "{\"data_ver\": 32, \"data\": [\n"
    "  {\"song_id\": 1000, \"title\": \"曲\\u3042\\n\\\"x\\\"\", \"afp_data\": [\"\", \"x\", [1, "
    "-2.5e3]],"
    " \"volume\": 1.5e3, \"big\": -123456789012345678901234567890, \"n\": null, \"t\": true, "
    "\"f\": false},\n"
    "  {\"song_id\": 1001, \"title\": \"Ünïcödé 😀\", \"song_id\": \"7\", \"o\": {\"a\": {\"b\": "
    "[{}]}}, \"x\": NaN}\n"
    "]}";

// Bytes and pieces of text that make or break JSON where they land.
const std::vector<std::string> PIECES = {
    "{",
    "}",
    "[",
    "]",
    "\"",
    ",",
    ":",
    "0",
    "-",
    ".",
    "e",
    "+",
    "1e400",
    "NaN",
    "-Infinity",
    "Inf",
    "\\",
    "\\u",
    "\\ud800",
    "\\udc00",
    "\\u00e9",
    std::string(1, '\0'),
    "\x01",
    "\t",
    "\n",
    " ",
    "\xED\xA0\x80",
    "\xC0\xAF",
    "\xF4\x90\x80\x80",
    "\xE6\x97",
    "\x80",
    "\xFF",
    "null",
    "tru",
    "9",
    std::string(400, '7'),
    "\"k\": 1, ",
    "[[[[",
    "]]]]",
};

// Makes 1 to 3 edits at random places. An edit replaces a byte, flips one bit, inserts a piece,
// erases 1 to 4 bytes or truncates. It stops early once the text is empty, which a truncation at
// place 0 causes.
std::string mutated(std::string t, std::mt19937& random) {
    for (int edits = 1 + int(random() % 3); edits > 0 && !t.empty(); --edits) {
        const size_t at = random() % t.size();
        switch (random() % 5) {
            case 0:
                t[at] = char(random() % 256);
                break;
            case 1:
                t[at] = char(t[at] ^ (1 << (random() % 8)));
                break;
            case 2:
                t.insert(at, PIECES[random() % PIECES.size()]);
                break;
            case 3:
                t.erase(at, 1 + random() % 4);
                break;
            default:
                t.resize(at);
                break;
        }
    }
    return t;
}

TEST(StrictReader, AgreesOnSeededMutationsOfValidDocuments) {
    // A fixed seed makes every run produce the same mutations.
    std::mt19937 random(20261216);
    const std::vector<std::string> bases = {TABLE, "[1, \"two\", {\"three\": [3.0, true]}]",
                                            "\"text\"", "-12.5e-3"};
    for (const std::string& base : bases) expect_same_from_memory(base);
    // Tries every prefix of TABLE, from the empty text up to one byte short of the whole.
    for (size_t cut = 0; cut < TABLE.size(); ++cut) expect_same_from_memory(TABLE.substr(0, cut));
    // 3000 mutations are read from memory, and 300 more of TABLE pass through the file readers as
    // well.
    for (int i = 0; i < 3000; ++i)
        expect_same_from_memory(mutated(bases[random() % bases.size()], random));
    for (int i = 0; i < 300; ++i) expect_same_from_file(mutated(TABLE, random));
}

// A file of several read buffers, with characters, escapes and numbers across the boundaries,
// strings and numbers longer than a buffer, and faults placed near the boundaries.
TEST(StrictReader, AgreesOnFilesLargerThanTheReadBuffer) {
    // Entries are appended until the text passes 900000 bytes. Three blocks of 2^18 make only
    // 786432 bytes, so the text reaches into a fourth block.
    std::string big = "{\"data_ver\": 1, \"data\": [";
    for (int i = 0; big.size() < 900000; ++i) {
        if (i) big += ",\n";
        big += "{\"song_id\": " + std::to_string(i) + ", \"title\": \"曲名\\u00e9" +
               std::to_string(i) + "\", \"n\": [1.25, -" + std::to_string(i * 7919) + "e2, null]}";
    }
    big += "]}";
    expect_same_from_file(big);
    std::mt19937 random(7);
    constexpr size_t BLOCK = size_t(1) << 18;
    for (int i = 0; i < 24; ++i) {
        std::string t = big;
        // The piece is inserted from 8 bytes before to 7 bytes after the first, second or third
        // multiple of BLOCK. Picking 2 and then 3 gives 524288 - 8 + 3 = 524283.
        const size_t near = BLOCK * (1 + random() % 3) - 8 + random() % 16;
        t.insert(near, PIECES[random() % PIECES.size()]);
        expect_same_from_file(t);
    }
    const std::string long_text(BLOCK + 1000, 'a');
    expect_same_from_file("{\"data_ver\": \"" + long_text + "\\n" + long_text +
                          "\", \"data\": []}");
    expect_same_from_file("{\"data_ver\": \"" + long_text + "\xE6\x97\xA5" + long_text +
                          "\", \"data\": []}");
    expect_same_from_file("{\"data_ver\": " + std::string(BLOCK * 2, '8') + ", \"data\": []}");
    expect_same_from_file("{\"data_ver\": \"" + long_text + "\\u12");
}

}  // namespace
}  // namespace mde
