// The bmson reader: the info object of a JSON chart.
#include "bms/bmson.h"

#include <QDir>
#include <QFileInfo>
#include <exception>
#include <optional>

#include "bms/bms_texts.h"
#include "bms/chart_names.h"
#include "json/errors.h"
#include "json/json_reader.h"
#include "json/json_value.h"
#include "text/text.h"

namespace mde {
namespace {

// A bmson member as a header value: absent, or text without surrounding white space.
std::optional<QString> info_text(const Object& info, const char* key, const QString& path) {
    const Value* v = info.find(key);
    // A missing member and a JSON null both give an absent value; any other type that is not a
    // string throws, naming the chart and the member.
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string())
        throw Error(
            BMSON_NOT_TEXT.arg(QDir::toNativeSeparators(path), QLatin1String(key)).toStdString());
    const QString text =
        trimmed(QString::fromUtf8(v->as_string().data(), qsizetype(v->as_string().size())));
    // Text that is empty after trimming also counts as absent, so a value, when present, is
    // non-empty and has no surrounding white space.
    if (text.isEmpty()) return std::nullopt;
    return text;
}

}  // namespace

BmsReadResult read_bmson(const QString& path) {
    BmsReadResult result;
    result.encoding = BmsEncoding::Utf8;
    try {
        // The size is checked before anything is parsed, because the whole file becomes values;
        // e.g. a 40 MiB chart is refused, and the message gives the limit as 32 (BMSON_MAX_BYTES
        // >> 20).
        if (const qint64 size = QFileInfo(path).size(); size > BMSON_MAX_BYTES)
            throw Error(BMSON_TOO_LARGE
                            .arg(QDir::toNativeSeparators(path), QString::number(size),
                                 QString::number(BMSON_MAX_BYTES >> 20))
                            .toStdString());
        const Value top = read_json_value(path);
        // A top level that is not an object is refused with the same message as a missing or
        // non-object info.
        const Value* info = top.is_object() ? top.as_object().find("info") : nullptr;
        if (!info || !info->is_object())
            throw Error(BMSON_NO_INFO.arg(QDir::toNativeSeparators(path)).toStdString());
        const Object& members = info->as_object();
        result.header.title = info_text(members, "title", path);
        result.header.genre = info_text(members, "genre", path);
        result.header.artist = info_text(members, "artist", path);
    } catch (const std::exception& e) {
        // Unlike the BMS text reader, a failure clears every value: a title read before a genre
        // that is a number is not returned.
        result.header = {};
        result.error = QString::fromUtf8(e.what());
    }
    return result;
}

BmsReadResult read_chart(const QString& path, BmsEncoding encoding) {
    // The choice rests on the file name alone; for a bmson chart the encoding argument is ignored
    // and Utf8 is recorded.
    return is_bmson_name(path) ? read_bmson(path) : read_bms_header(path, encoding);
}

}  // namespace mde
