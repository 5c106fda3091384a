// The settings file that remembers the last database; its failures are logged, never raised.
#pragma once

#include <QString>

#include "json/json_value.h"

namespace mde {

inline const QString CONFIG_FILE = QStringLiteral("config.json");

// Logged, followed by the reason naming the file.
inline const QString LOG_CONFIG_LOAD_FAILED = QStringLiteral("[WARN] config load failed: ");
inline const QString LOG_CONFIG_SAVE_FAILED = QStringLiteral("[WARN] config save failed: ");

// The settings object; an empty object when the file is missing or unreadable (logged).
Object load_config();
// Writes the object with two-space indentation; a failure is logged.
void save_config(const Object& cfg);
// Reads the settings anew, sets "last_json" and writes them back.
void remember_last_json(const QString& path);

}  // namespace mde
