// A copy of a file made under a name nobody holds: never written through a link at the name,
// never replacing what is there, never left half-made.
#pragma once

#include <QString>
#include <optional>

#include "fileio/file_error.h"

namespace mde {

// Copies the regular file at source_path to `name`, which must not exist, with its access and
// modification times (to the nanosecond where the system keeps them) and its access
// (take_access: owner, group, ACLs, attributes, or no wider than the owner's own). The copy is
// written under a temporary name (on Linux under none at all) and given `name` by a link or
// rename that refuses an existing name, then flushed with its folder. Returns the failure,
// naming the file concerned; nothing on success.
std::optional<FileError> copy_exclusively(const QString& source_path, const QString& name);

// Something (a file, a folder, a link even to nowhere) holds the name.
bool name_taken(const QString& path);

}  // namespace mde
