// Fuzzes the JSON reader: it agrees with the strict reading, and every accepted text reaches a
// fixed point of the canonical writer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "database/document.h"
#include "json/errors.h"
#include "json/json_reader.h"
#include "json/json_value.h"
#include "json/json_writer.h"
#include "reference/reference_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The usual reading (texts checked by the handlers) and the strict one agree on everything.
    std::string strict_refusal;
    mde::Value strict;
    try {
        strict = mde::reference::parse_json_library_checked(text);
    } catch (const mde::Error& e) {
        strict_refusal = e.what();
    }
    mde::Value value;
    try {
        value = mde::parse_json(text);
    } catch (const mde::Error& e) {
        if (e.what() != strict_refusal) {
            fprintf(stderr, "refused with \"%s\", strictly \"%s\"\n", e.what(),
                    strict_refusal.c_str());
            abort();
        }
        return 0;  // refused with a message: fine
    }
    if (!strict_refusal.empty() || !(strict == value)) {
        fprintf(stderr, "accepted, strictly %s\n",
                strict_refusal.empty() ? "another value" : strict_refusal.c_str());
        abort();
    }
    // Accepted: writing, reading back and writing again must give the same bytes.
    const std::string first = mde::to_json_text(value);
    mde::Value again;
    try {
        again = mde::parse_json(first);
    } catch (const mde::Error& e) {
        fprintf(stderr, "canonical output refused: %s\n", e.what());
        abort();
    }
    if (mde::to_json_text(again) != first) {
        fprintf(stderr, "canonical form is not a fixed point\n");
        abort();
    }
    // The document path too: shape check and serialisation either work or fail with a message.
    try {
        mde::Document doc = mde::document_from_value(std::move(again));
        const std::string bytes = mde::serialize_document(doc.data_ver, doc.entries, "\n");
        const mde::Document back = mde::document_from_value(mde::parse_json(bytes));
        if (mde::serialize_document(back.data_ver, back.entries, "\n") != bytes) abort();
    } catch (const mde::Error&) {
    }
    return 0;
}
