// The canonical writer of any value, and the atomic replacement of a file's bytes.
#include "json/json_writer.h"

#include <string>

#include "fileio/file_identity.h"
#include "json/detail/writer.h"
#include "json/json_value.h"

namespace mde {

std::string to_json_text(const Value& value, int indent, std::string_view line_ending) {
    std::string out;
    Writer(out, indent, line_ending).value(value, 0);
    return out;
}

void write_file_atomically(const QString& path, std::string_view bytes) {
    if (has_other_links(path)) {
        InPlaceRewrite file(path, qint64(bytes.size()));
        file.write(bytes);
        file.finish();
        return;
    }
    Replacement file(path);
    file.open();
    if (!file.write(bytes)) file.fail();
    file.commit();
}

}  // namespace mde
