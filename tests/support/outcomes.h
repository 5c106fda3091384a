// What a reading did, as one comparable text, and seeded byte edits of a text for the readers'
// tests.
#pragma once

#include <random>
#include <string>
#include <string_view>
#include <type_traits>

#include "json/errors.h"

namespace mde::test {

// What a call throws, as "type: message"; on return "ok", or "ok: " and the text it returned.
template <typename Call>
std::string outcome_of(Call&& call) {
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Call&>>) {
            call();
            return "ok";
        } else {
            return "ok: " + call();
        }
    } catch (const FormatError& e) {
        return std::string("format: ") + e.what();
    } catch (const ParseError& e) {
        return std::string("parse: ") + e.what();
    } catch (const IoError& e) {
        return std::string("io: ") + e.what();
    }
}

// One to three edits at random places: a byte of the alphabet written over one, put before one,
// or a byte taken out. The same seed gives the same texts on every platform.
inline std::string with_random_edits(std::string text, std::mt19937& random,
                                     std::string_view alphabet) {
    for (int edits = 1 + int(random() % 3); edits > 0; --edits) {
        const size_t at = random() % text.size();
        const char c = alphabet[random() % alphabet.size()];
        switch (random() % 3) {
            case 0:
                text[at] = c;
                break;
            case 1:
                text.insert(at, 1, c);
                break;
            default:
                text.erase(at, 1);
        }
    }
    return text;
}

}  // namespace mde::test
