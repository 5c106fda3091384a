// The window's wording of the core's failures: one table, in the window's language, that turns
// a failure's facts into the reason shown after a dialog's first line; and of the save preview.
#pragma once

#include <QString>
#include <exception>

#include "database/save_preview.h"
#include "json/errors.h"

namespace mde {

// The reason e gives, for a dialog or the status line: the facts worded in Japanese; a failure
// without facts (the window's own checks, already in Japanese) says its text.
QString window_reason(const std::exception& e);
QString window_reason(const ErrorFacts& facts, const QString& text);

// What the status line says after Load of a table whose save loses data (a top-level member, a
// number's value): the first changes named, the rest counted. Empty when it loses none.
QString save_preview_text(const SavePreview& preview);

// The system's reason for a failed file step (an errno value), as the window says it; the
// system's own English words only for a code the table does not know.
QString os_error_text(int os_error, const QString& os_text);

}  // namespace mde
