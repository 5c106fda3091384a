// Chart file names matched by one case rule.
#include "bms/chart_names.h"

#include <QLatin1String>
#include <algorithm>

namespace mde {
namespace {

bool ends_with(const QString& lower, std::string_view suffix) {
    return lower.endsWith(QLatin1String(suffix.data(), qsizetype(suffix.size())));
}

}  // namespace

// Only the path is lower-cased; the suffix is compared as given, so it matches only when written
// in lower case.
bool has_chart_suffix(const QString& path, std::string_view suffix) {
    return ends_with(path.toLower(), suffix);
}

bool is_bms_name(const QString& path) {
    // Lower-cased once, then compared against each suffix in BMS_SUFFIXES.
    const QString lower = path.toLower();
    return std::any_of(BMS_SUFFIXES.begin(), BMS_SUFFIXES.end(),
                       [&](std::string_view s) { return ends_with(lower, s); });
}

bool is_bmson_name(const QString& path) { return has_chart_suffix(path, BMSON_SUFFIX); }

}  // namespace mde
