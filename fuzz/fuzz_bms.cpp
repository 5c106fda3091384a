// Fuzzes the Shift_JIS decoder (whole and chunked must agree) and the BMS header reader.
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bms/bms_header.h"
#include "bms/shift_jis.h"
#include "log/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    static const QString path = dir.path() + QStringLiteral("/chart.bms");
    static const bool quiet = (mde::set_log_sink([](std::string_view) {}), true);
    (void)quiet;

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QString whole = mde::decode_shift_jis(bytes);
    // Decoding in pieces of any size gives the same text as decoding at once.
    const size_t piece = size ? 1 + data[0] % 7 : 1;
    mde::ShiftJisDecoder decoder;
    QString pieces;
    for (size_t at = 0; at < size; at += piece) decoder.decode(bytes.substr(at, piece), pieces);
    decoder.finish();
    if (pieces != whole) abort();

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    const mde::BmsReadResult result = mde::read_bms_header(path);
    for (const auto* value : {&result.header.title, &result.header.genre, &result.header.artist}) {
        // A value is never empty and never starts or ends with white space.
        if (*value &&
            ((*value)->isEmpty() || (*value)->front().isSpace() || (*value)->back().isSpace()))
            abort();
    }
    return 0;
}
