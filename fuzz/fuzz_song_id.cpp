// Fuzzes the song-id text rule: no input may crash it, and an accepted text round-trips.
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "database/song_id.h"
#include "json/errors.h"
#include "json/json_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<std::int64_t> n = mde::parse_int_text(text);
    if (n) {
        // The plain decimal form of an accepted number must read back as the same number.
        if (mde::parse_int_text(QString::number(*n)) != n) abort();
    }
    try {
        (void)mde::to_int(mde::Value(text.toStdString()));
    } catch (const mde::ConversionError&) {
    }
    return 0;
}
