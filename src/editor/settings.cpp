// The settings file that remembers the last database; its failures are logged, never raised.
#include "editor/settings.h"

#include <QFile>
#include <QFileInfo>

#include "fileio/regular_file.h"
#include "json/errors.h"
#include "json/json_reader.h"
#include "json/json_value.h"
#include "json/json_writer.h"
#include "log/log.h"
#include "text/text.h"

namespace mde {
namespace {

const QString& config_path() { return CONFIG_FILE; }

// Throws with a reason that names the file.
Object read_config() {
    const QString& path = config_path();
    const auto fail = [&path](const QString& reason) -> Object {
        throw IoError(QString(path + QStringLiteral(": ") + reason).toStdString());
    };
    QFile file(path);
    // The working folder may be shared: a link planted at the name is not followed.
    if (const QString refused = open_regular_file(file, QIODevice::ReadOnly, LinkPolicy::Refuse);
        !refused.isEmpty())
        return fail(refused);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return fail(file.errorString());
    Value top;
    try {
        top = parse_json(std::string_view(bytes.constData(), size_t(bytes.size())));
    } catch (const ParseError& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    if (!top.is_object()) return fail(QStringLiteral("the settings are not a JSON object"));
    return std::move(top.as_object());
}

}  // namespace

Object load_config() {
    try {
        const QFileInfo info(config_path());
        if (!info.exists() && !info.isSymLink()) return {};
        return read_config();
    } catch (const std::exception& e) {
        log(LOG_CONFIG_LOAD_FAILED + QString::fromUtf8(e.what()));
    } catch (...) {
        log(LOG_CONFIG_LOAD_FAILED + config_path());
    }
    return {};
}

void save_config(const Object& cfg) {
    try {
        // Made as backups are: a link at the name is refused, never written through.
        replace_own_file(config_path(), to_json_text(Value(cfg), 2, LINE_ENDING));
    } catch (const std::exception& e) {
        log(LOG_CONFIG_SAVE_FAILED + QString::fromUtf8(e.what()));
    } catch (...) {
        log(LOG_CONFIG_SAVE_FAILED + config_path());
    }
}

void remember_last_json(const QString& path) {
    Object cfg = load_config();
    cfg.set("last_json", Value(path.toStdString()));
    save_config(cfg);
}

}  // namespace mde
