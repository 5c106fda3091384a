// Inputs kept from fuzzing the JSON reader: each must hold the fuzzer's properties for good.
#include <gtest/gtest.h>

#include <QDir>
#include <cmath>
#include <string>

#include "database/document.h"
#include "json/errors.h"
#include "json/json_reader.h"
#include "json/json_value.h"
#include "json/json_writer.h"
#include "support/files.h"

namespace mde {
namespace {

using test::read_bytes;
using test::test_data;

// What the fuzz target checks: a refusal carries a message, an accepted text reaches a fixed
// point of the canonical writer, also through the document's own serialisation.
void check_properties(const std::string& text) {
    Value value;
    try {
        value = parse_json(text);
    } catch (const ParseError& e) {
        EXPECT_NE(std::string(e.what()), "");
        return;
    }
    const std::string first = to_json_text(value);
    Value again;
    ASSERT_NO_THROW(again = parse_json(first)) << first;
    EXPECT_EQ(to_json_text(again), first);
    try {
        const Document doc = document_from_value(std::move(again));
        const std::string bytes = serialize_document(doc.data_ver, doc.entries, "\n");
        const Document back = document_from_value(parse_json(bytes));
        EXPECT_EQ(serialize_document(back.data_ver, back.entries, "\n"), bytes);
    } catch (const FormatError&) {
        // Not a database, or an entry without the forty keys: refused with a message.
    }
}

TEST(FuzzRegressions, EveryKeptInputHoldsTheProperties) {
    const QDir dir(test_data(QStringLiteral("fuzz_regressions")));
    const QStringList names = dir.entryList(QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        check_properties(read_bytes(dir.filePath(name)));
    }
}

// The exponent of a number too small for a double may not fit 64 bits either: it still
// underflows to zero, as a shorter one does, and its sign stays.
TEST(FuzzRegressions, HugeNegativeExponentsUnderflowToZero) {
    const char* const cases[] = {
        "1e-99999999999999999999999",        "0.0001e-9223372036854775808",
        "12.5e-9223372036854775807",         "-0.000e-9223372036854775809",
        "-7E-00000000000000000000000000400", "1e-400",
    };
    for (const char* number : cases) {
        SCOPED_TRACE(number);
        Value v;
        ASSERT_NO_THROW(v = parse_json(std::string("[") + number + "]"));
        ASSERT_TRUE(v.as_array()[0].is_double());
        const double d = v.as_array()[0].as_double();
        EXPECT_EQ(d, 0.0);
        EXPECT_EQ(std::signbit(d), number[0] == '-');
    }
}

}  // namespace
}  // namespace mde
