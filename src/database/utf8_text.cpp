// Stored UTF-8 text into QString with every character kept, a leading U+FEFF included.
#include <QStringDecoder>

#include "database/database.h"

namespace mde {

QString text_from_utf8(std::string_view utf8) {
    // QString::fromUtf8 treats a leading EF BB BF as a byte-order mark and drops it; in a
    // stored value it is a character like any other. Only such texts pay for a decoder.
    constexpr std::string_view BOM = "\xEF\xBB\xBF";
    if (!utf8.starts_with(BOM)) return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

}  // namespace mde
