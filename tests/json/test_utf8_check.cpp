// Texts are checked for well-formed UTF-8 by the handlers, and that reading agrees with the strict
// one.
#include <gtest/gtest.h>

#include <QString>
#include <random>
#include <string>
#include <vector>

#include "json/errors.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "reference/reference_reader.h"
#include "support/files.h"
#include "support/outcomes.h"
#include "text/utf8.h"

namespace mde {
namespace {

// Qt's decoder as the reference: well-formed bytes, and only those, come back unchanged.
bool qt_says_utf8(const std::string& bytes) {
    const QByteArray raw(bytes.data(), qsizetype(bytes.size()));
    return QString::fromUtf8(raw).toUtf8() == raw;
}

// Tests all 65536 two-byte pairs, plus three- and four-byte sequences built from the boundary
// bytes, against Qt. Each sequence is placed inside a text at several offsets and also cut off at
// the end of the text.
TEST(Utf8Check, AgreesWithQtOnEveryShortSequenceAtEveryOffset) {
    // Every byte value at the boundaries where sequences change meaning.
    const std::vector<int> edges = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                    0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
                                    0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    std::vector<std::string> sequences;
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) sequences.push_back({char(a), char(b)});
    for (int a : edges)
        for (int b : edges)
            for (int c : edges) {
                sequences.push_back({char(a), char(b), char(c)});
                // Drawing the fourth byte from only four values keeps the total to 25 × 25 × 25 ×
                // 5 = 78125 sequences.
                for (int d : {0x80, 0xBF, 0x41, 0xC0})
                    sequences.push_back({char(a), char(b), char(c), char(d)});
            }
    int disagreements = 0, well_formed = 0;
    for (const std::string& seq : sequences) {
        // A prefix moves the sequence through the eight-byte ASCII steps.
        for (size_t prefix : {1, 6, 7, 8, 9, 15}) {
            // The "tail" puts ASCII after the sequence, so an incomplete sequence is followed by
            // more text here rather than by the end, which the cut case below covers.
            const std::string text = std::string(prefix, 'a') + seq + "tail";
            const bool expected = qt_says_utf8(text);
            // Counting well-formed texts guards against a reference that rejects everything, which
            // would let a checker that also rejects everything pass.
            well_formed += expected;
            // Only the first nine disagreements are reported, to keep the output short, but the
            // final count still fails the test.
            if (is_utf8(text.data(), text.size()) != expected && ++disagreements < 10)
                ADD_FAILURE() << "bytes " << QByteArray::fromStdString(seq).toHex().toStdString()
                              << " after " << prefix << ": Qt says " << expected;
            // Cut short at the end of the text.
            const std::string cut = std::string(prefix, 'a') + seq;
            EXPECT_EQ(is_utf8(cut.data(), cut.size()), qt_says_utf8(cut));
        }
    }
    EXPECT_EQ(disagreements, 0);
    EXPECT_GT(well_formed, 0);
    // An empty text counts as well-formed.
    EXPECT_TRUE(is_utf8("", 0));
    EXPECT_TRUE(is_utf8("\xF4\x8F\xBF\xBF", 4));   // U+10FFFF
    EXPECT_FALSE(is_utf8("\xF4\x90\x80\x80", 4));  // past U+10FFFF
    EXPECT_FALSE(is_utf8("\xED\xA0\x80", 3));      // a surrogate
    EXPECT_FALSE(is_utf8("\xC0\xAF", 2));          // overlong
}

// What a reading gives: the canonical text of the value, or the refusal.
template <typename Read>
std::string outcome(Read read, const std::string& text) {
    // Turns any Error into a "refused: " string, so that two readers' results compare as plain
    // strings, with accepted values in canonical text.
    try {
        return "value " + to_json_text(read(text));
    } catch (const Error& e) {
        return std::string("refused: ") + e.what();
    }
}

// The hand-written texts put bad bytes in keys, in values, at the end, after escapes and next to a
// second fault, in both orders. The message compared later is therefore the one reported first. A
// fixed seed of 14 makes the 3000 random edits of the record the same on every run.
std::vector<std::string> faulty_texts() {
    std::vector<std::string> texts = {
        "[\"a\xFF\"]",
        "{\"k\xC3\": 1}",
        "{\"k\": \"\xE3\x81\"}",
        "[\"\xE3\x81",
        "[\"\xFF",
        "[\"\\u00e9\xC0\xAF\"]",
        "[\"\xED\xA0\x80\"]",
        "[\"\\udc00\"]",
        "[\"ok\", \"\xF4\x90\x80\x80\"]",
        "{\"a\": \"\xE6\x9B\xB2\", \"a\": \"\xF0\x9F\x8E\xB5\"}",
        "[\"\xE6\x9B\xB2\" 1]",
        "[\"\x01\xFF\"]",
        "[1e400, \"\xFF\"]",
        "[\"\xFF\", 1e400]",
        "{\"\xFF\": 1e400}",
        "[\"\xEF\xBB\xBF\"]",
    };
    const std::string table =
        "{\"data_ver\": 32, \"data\": [{\"song_id\": 1000, \"title\": \"曲\\u3042\xE2\x98\x86\","
        " \"artist\": \"ＴＡＫＵ\", \"afp_data\": [\"\", \"x\"], \"big\": "
        "-1234567890123456789012}]}";
    std::mt19937 random(14);
    for (int i = 0; i < 3000; ++i)
        texts.push_back(test::with_random_edits(
            table, random, "\x80\xBF\xC0\xC3\xE0\xE3\xED\xF0\xF4\xF5\xFF\"\\u"));
    return texts;
}

// parse_json must give exactly the strict reference reader's value or refusal message for every
// text. The two thresholds confirm that the texts exercise both outcomes: more than 1000 refusals
// and more than 200 acceptances.
TEST(Utf8Check, TheUsualReadingAgreesWithTheStrictOneOnEveryText) {
    int refused = 0, accepted = 0;
    for (const std::string& text : faulty_texts()) {
        const std::string strict = outcome(reference::parse_json_library_checked, text);
        EXPECT_EQ(outcome(parse_json, text), strict)
            << QByteArray::fromStdString(text).toHex().toStdString();
        (strict.starts_with("refused") ? refused : accepted)++;
    }
    EXPECT_GT(refused, 1000);
    EXPECT_GT(accepted, 200);
}

// Reading the same bytes from a file must give the strict reader's words with "case.json: "
// inserted at index 9, just after "refused: ". In the end-of-input message, the 8 characters of
// "the text" are replaced by "the file". Only the first 300 texts are used.
TEST(Utf8Check, FilesAreRefusedWithTheStrictReadingsWords) {
    const QString path = QStringLiteral("case.json");
    const std::vector<std::string> texts = faulty_texts();
    for (size_t i = 0; i < 300; ++i) {
        const std::string& text = texts[i];
        std::string expected = outcome(reference::parse_json_library_checked, text);
        if (expected.starts_with("refused: ")) {
            expected.insert(9, "case.json: ");
            const size_t cut = expected.find("the text ends");
            if (cut != std::string::npos) expected.replace(cut, 8, "the file");
        }
        test::write_bytes(path, text);
        const auto read_file = [&](const std::string&) {
            const ParsedJson read = read_json_value(path);
            return Value(read.value);  // an owned copy, outliving the reading's arena
        };
        EXPECT_EQ(outcome(read_file, text), expected)
            << QByteArray::fromStdString(text).toHex().toStdString();
    }
}

}  // namespace
}  // namespace mde
