// The BMS reader's failure wordings, each once: %1 is the chart's name as messages show it
// (with the platform's separators), %2 what went wrong.
#pragma once

#include <QString>
#include <QStringView>

namespace mde {

// Logged, followed by the reason naming the chart.
inline const QString BMS_PARSE_FAILED = QStringLiteral("[WARN] BMS parse failed: ");

inline constexpr QStringView BMS_CANNOT_OPEN = u"cannot open %1: %2";
inline constexpr QStringView BMS_CANNOT_READ = u"cannot read %1: %2";
// A bmson chart without what its header is read from: %1 the chart.
inline constexpr QStringView BMSON_NO_INFO = u"%1: a bmson chart needs an info object";
// %2: the member of info.
inline constexpr QStringView BMSON_NOT_TEXT = u"%1: info.%2 is not a text";
// %2: the chart's size in bytes, %3 the limit in MiB.
inline constexpr QStringView BMSON_TOO_LARGE =
    u"%1: %2 bytes, more than the %3 MiB a bmson chart is read up to";
// A read that failed without saying why.
inline constexpr QStringView BMS_CANNOT_READ_UNTOLD = u"cannot read %1";
// %2: the line's number, counted from 1.
inline constexpr QStringView BMS_LINE_NOT_UTF8 = u"%1: line %2 is not valid UTF-8";

}  // namespace mde
