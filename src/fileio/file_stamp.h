// What a file held when it was read or written (size, modification time, a hash of its bytes),
// so that a later save can tell whether another program changed it since.
#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <cstddef>

namespace mde {

// A 64-bit hash of a byte stream that does not depend on how the stream is cut into pieces:
// the bytes are hashed in fixed blocks with Qt's hash (AES-based where the CPU has it, several
// GB/s), each block seeded with the hash so far. Not for security, only to tell contents apart.
class ContentHash {
public:
    void add(const char* data, size_t size);
    quint64 value() const;
    qint64 size() const { return total_; }

private:
    static constexpr size_t BLOCK = 64 * 1024;
    size_t h_ = 0;
    qint64 total_ = 0;
    size_t pending_size_ = 0;
    char pending_[BLOCK];
};

struct FileStamp {
    qint64 size = -1;  // -1: nothing known (no file read or written yet)
    QDateTime modified;
    quint64 hash = 0;
    QDateTime taken;  // when the stamp was made

    bool known() const { return size >= 0; }
    // The file was modified within a clock tick or two of the stamp: a later change of the same
    // size may carry the same time, so the time alone cannot vouch for the bytes.
    bool racy() const;
};

// The stamp of the file at path as it is now, its bytes read and hashed; size -1 when it
// cannot be read.
FileStamp stamp_of_file(const QString& path);

// True when the file at path no longer holds what stamp describes (changed, replaced, gone).
// A different size decides at once; otherwise the bytes are hashed, whatever the time says.
bool differs_from(const QString& path, const FileStamp& stamp);

}  // namespace mde
