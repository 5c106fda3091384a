// Writing a whole block to a file, with the operating system's reason when it stops short.
#pragma once

#include <QFileDevice>

namespace mde {

// Writes every byte; false when a write fails, with the device's error set. Qt records an
// error only for a write that wrote nothing, never for a short one (the disk filling up part
// way), so the rest is written again until the system refuses it and says why. The file is
// best opened Unbuffered: a buffered tail fails in flush() with no reason at all.
inline bool write_all(QFileDevice& file, const char* data, qint64 size) {
    while (size > 0) {
        const qint64 written = file.write(data, size);
        if (written <= 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace mde
