// Reading title, genre and artist from a bmson chart (a JSON file with an info object), and
// from any chart by its name.
#pragma once

#include <QString>
#include <QtGlobal>

#include "bms/bms_header.h"

namespace mde {

// A bmson chart is read whole into values (about ten times its size in memory); real ones
// stay far below this.
inline constexpr qint64 BMSON_MAX_BYTES = qint64(32) << 20;

// The info object's title, genre and artist (each absent, or text without surrounding white
// space). Never throws; result.error says why the chart could not be read.
BmsReadResult read_bmson(const QString& path);

// The header of a chart: a bmson file's info object, or a BMS text chart's header lines in the
// given encoding. Never throws.
BmsReadResult read_chart(const QString& path, BmsEncoding encoding);

}  // namespace mde
