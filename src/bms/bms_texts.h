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
// A read that failed without saying why.
inline constexpr QStringView BMS_CANNOT_READ_UNTOLD = u"cannot read %1";
// %2: the line's number, counted from 1.
inline constexpr QStringView BMS_LINE_NOT_UTF8 = u"%1: line %2 is not valid UTF-8";

}  // namespace mde
