// The one rule by which a chart's header becomes a song: what the window's import puts into the
// form and what the tool's add appends.
#pragma once

#include <cstdint>

#include "bms/bms_header.h"
#include "json/json_value.h"

namespace mde {

// Where a chart's title goes besides title: the window's import also writes it into
// title_ascii (the form's half-width title, to be corrected by hand); the tool's add leaves
// title_ascii at its default.
enum class ChartTitle { TitleOnly, AlsoTitleAscii };

// The members the header gives a song, only for the values it holds, in canonical order:
// title (and title_ascii), genre, artist.
Object chart_fields(const BmsHeader& header, ChartTitle title);

// A new song: song_id, the chart's members, every other key from the default entry.
Object entry_from_chart(const BmsHeader& header, std::int64_t song_id, ChartTitle title);

}  // namespace mde
