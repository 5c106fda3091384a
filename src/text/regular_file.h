// Opening a file for reading only when it is a regular one, without ever blocking on a FIFO.
#pragma once

#include <QFile>
#include <QString>

namespace mde {

// The reason given for a FIFO, a device, a socket or the like where a file is to be read.
inline const QString NOT_A_REGULAR_FILE = QStringLiteral("not a regular file");

// Opens file (its fileName()) with mode, which must include ReadOnly, when it names a regular
// file; a link is followed. Returns an empty text on success, else the reason: the system's
// words when the open fails, NOT_A_REGULAR_FILE for anything else but a folder (which QFile
// refuses in its own words). A FIFO without a writer is refused at once instead of waiting.
QString open_regular_file(QFile& file, QIODevice::OpenMode mode);

}  // namespace mde
