// `music-data bms FILE...`: one JSON line per chart with the title, genre and artist it holds.
#include <QString>
#include <cstdio>
#include <optional>
#include <string>

#include "bms/bms_header.h"
#include "cli/commands.h"
#include "log/log.h"

namespace mde::cli {
namespace {

// JSON's two-character escapes.
const char* short_escape(unsigned char c) {
    constexpr struct {
        unsigned char c;
        const char* esc;
    } ESCAPES[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"}, {'\f', "\\f"},
                   {'\n', "\\n"}, {'\r', "\\r"},  {'\t', "\\t"}};
    for (const auto& e : ESCAPES)
        if (e.c == c) return e.esc;
    return nullptr;
}

// A JSON string of UTF-8 text: only the quote, the backslash and control characters are
// escaped, everything else (non-ASCII included) is written as it is.
std::string json_string(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    std::string out;
    out.reserve(size_t(utf8.size()) + 2);
    out += '"';
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (const char* esc = short_escape(c)) {
            out += esc;
        } else if (c < 0x20) {
            char esc_u[8];
            std::snprintf(esc_u, sizeof esc_u, "\\u%04x", unsigned(c));
            out += esc_u;
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

std::string json_value(const std::optional<QString>& text) {
    return text ? json_string(*text) : std::string("null");
}

}  // namespace

int cmd_bms(const QStringList& args) {
    if (args.isEmpty()) {
        std::fputs("usage: music-data bms FILE...\n", stderr);
        return EXIT_USAGE;
    }
    bool failed = false;
    for (const QString& path : args) {
        const BmsReadResult result = read_bms_header(path);
        if (result.error) {
            failed = true;
            log(QString::fromUtf8(BMS_PARSE_FAILED) + *result.error);
        }
        const BmsHeader& h = result.header;
        const std::string line =
            "{\"path\": " + json_string(path) + ", \"title\": " + json_value(h.title) +
            ", \"genre\": " + json_value(h.genre) + ", \"artist\": " + json_value(h.artist) + "}\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    std::fflush(stdout);
    return failed ? EXIT_FAILED : EXIT_OK;
}

}  // namespace mde::cli
