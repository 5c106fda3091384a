// A chart's header as a song's members.
#include "database/chart_entry.h"

#include "database/merges.h"

namespace mde {

// Each header field is optional and a member is set only when the header holds it, so a chart
// without a genre leaves genre to the default entry.
Object chart_fields(const BmsHeader& header, ChartTitle title) {
    Object fields;
    if (header.title) {
        const Value text(header.title->toStdString());
        fields.set("title", text);
        // The same text goes into title_ascii only for the window's import.
        if (title == ChartTitle::AlsoTitleAscii) fields.set("title_ascii", text);
    }
    if (header.genre) fields.set("genre", Value(header.genre->toStdString()));
    if (header.artist) fields.set("artist", Value(header.artist->toStdString()));
    return fields;
}

Object entry_from_chart(const BmsHeader& header, std::int64_t song_id, ChartTitle title) {
    Object record;
    record.set("song_id", Value(song_id));
    // song_id is set first, then the chart's members; merge_with_defaults supplies every key the
    // record still lacks.
    for (const auto& [key, value] : chart_fields(header, title)) record.set(key, value);
    return merge_with_defaults(record);
}

}  // namespace mde
