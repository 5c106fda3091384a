// The verification read's handler: the document's shape checked while the reader streams the
// file by. Internal: only the verification reads include it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "json/arena.h"
#include "json/detail/read_handlers.h"
#include "json/json_reader.h"
#include "json/json_value.h"

// Internal linkage, as the handlers it sits beside.
namespace mde {
namespace {

// The verification read's handler: every rule the builder applies to the text, and the
// database's shape, with nothing kept.
class Validator {
public:
    bool Null() { return value(false); }
    bool Bool(bool) { return value(false); }
    bool RawNumber(const char* str, std::uint32_t len, bool) {
        Value v;
        if (!number_value(str, len, scratch_, v, error_)) return false;
        return value(false);
    }
    bool String(const char*, std::uint32_t, bool) { return value(false); }
    bool StartObject() {
        if (!enter()) return false;
        if (depth_ == 0) top_is_object_ = true;
        ++depth_;
        return true;
    }
    bool Key(const char* str, std::uint32_t len, bool) {
        if (depth_ == 1) {
            key_ = std::string_view(str, len) == "data"       ? TopKey::Data
                   : std::string_view(str, len) == "data_ver" ? TopKey::DataVer
                                                              : TopKey::Other;
        }
        return true;
    }
    bool EndObject(std::uint32_t) {
        --depth_;
        return value(false);
    }
    bool StartArray() {
        if (!enter()) return false;
        ++depth_;
        return true;
    }
    bool EndArray(std::uint32_t) {
        --depth_;
        return value(true);
    }

    const HandlerRefusal& error() const { return error_; }
    bool shape_ok() const { return top_is_object_ && has_data_ver_ && data_is_array_; }

private:
    enum class TopKey { Other, Data, DataVer };

    // A value just ended at depth_; at the top object's level it is the one its key names (a
    // later duplicate replaces an earlier one).
    bool value(bool was_array) {
        if (depth_ != 1) return true;
        if (key_ == TopKey::DataVer) has_data_ver_ = true;
        if (key_ == TopKey::Data) data_is_array_ = was_array;
        return true;
    }
    bool enter() {
        if (depth_ >= MAX_JSON_DEPTH) {
            error_ = {ErrorKind::NestingTooDeep, {}, nesting_refusal()};
            return false;
        }
        return true;
    }

    Arena scratch_;  // only a big integer's text lands here
    HandlerRefusal error_;
    int depth_ = 0;
    TopKey key_ = TopKey::Other;
    bool top_is_object_ = false;
    bool has_data_ver_ = false;
    bool data_is_array_ = false;
};

}  // namespace
}  // namespace mde
