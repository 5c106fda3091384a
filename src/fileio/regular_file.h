// Opening a file for reading only when it is a regular one, without ever blocking on a FIFO.
#pragma once

#include <QFile>
#include <QString>
#include <string_view>

namespace mde {

// The reason given for a FIFO, a device, a socket or the like where a file is to be read.
inline const QString NOT_A_REGULAR_FILE = QStringLiteral("not a regular file");
// The reason given for a symbolic link where a file of this program's own is opened.
inline const QString IS_A_SYMBOLIC_LINK = QStringLiteral("is a symbolic link; not followed");

// Whether a link at the name is followed (a file the user named) or refused (a file of this
// program's own in a folder others may write: app.log, config.json).
enum class LinkPolicy { Follow, Refuse };

// Opens file (its fileName()) with mode, which must include ReadOnly, when it names a regular
// file; a link is followed unless links says Refuse. Returns an empty text on success, else the
// reason: the system's words when the open fails, IS_A_SYMBOLIC_LINK, NOT_A_REGULAR_FILE for
// anything else but a folder (which QFile refuses in its own words). A FIFO without a writer is
// refused at once instead of waiting; the file stays non-blocking, so a kernel file that passes
// for a regular one (/proc/kmsg) fails its read instead of waiting for ever.
QString open_regular_file(QFile& file, QIODevice::OpenMode mode,
                          LinkPolicy links = LinkPolicy::Follow);

// Opens file for appending, creating it when missing, never through a link at its name and only
// when it is a regular file (a FIFO, device or link is refused at once). Returns an empty text on
// success, else the reason as open_regular_file words it.
QString open_own_file_to_append(QFile& file);

// Replaces the file at path by one holding bytes, the way backups are made: a new file created
// under a name nobody holds, flushed, then renamed over the name, so that nothing at the name is
// written through. A link at the name is refused before anything is written (a FIFO or device
// there is replaced). Throws FileError naming path.
void replace_own_file(const QString& path, std::string_view bytes);

}  // namespace mde
