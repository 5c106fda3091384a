// Fuzzes the strict reader against the RapidJSON reader it replaced: both must accept the same
// texts with the same canonical bytes, and refuse the others with the same message.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/json_reader.h"
#include "json/json_writer.h"
#include "reference/reference_reader.h"

namespace {

template <typename Parse>
std::string outcome_of(Parse parse, std::string_view text) {
    try {
        return "ok: " + mde::to_json_text(parse(text));
    } catch (const mde::Error& e) {
        return std::string("refused: ") + e.what();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string strict =
        outcome_of([](std::string_view t) { return mde::parse_json(t); }, text);
    const std::string reference =
        outcome_of([](std::string_view t) { return mde::reference::parse_json(t); }, text);
    if (strict != reference) {
        std::fprintf(stderr, "the readers differ\nstrict:    %s\nreference: %s\n", strict.c_str(),
                     reference.c_str());
        std::abort();
    }
    return 0;
}
