// The content hash and the file stamps that tell whether a table changed on disk.
#include "fileio/file_stamp.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <memory>

#include "fileio/regular_file.h"

namespace mde {
namespace {

// FAT keeps modification times to two seconds; other file systems step by a clock tick.
constexpr qint64 RACY_MARGIN_MS = 2500;

}  // namespace

void ContentHash::add(const char* data, size_t size) {
    total_ += qint64(size);
    if (pending_size_ > 0) {
        const size_t take = std::min(size, BLOCK - pending_size_);
        std::memcpy(pending_ + pending_size_, data, take);
        pending_size_ += take;
        data += take;
        size -= take;
        if (pending_size_ < BLOCK) return;
        h_ = qHashBits(pending_, BLOCK, h_);
        pending_size_ = 0;
    }
    for (; size >= BLOCK; data += BLOCK, size -= BLOCK) h_ = qHashBits(data, BLOCK, h_);
    std::memcpy(pending_, data, size);
    pending_size_ = size;
}

quint64 ContentHash::value() const {
    return quint64(qHashBits(pending_, pending_size_, h_ ^ size_t(total_)));
}

bool FileStamp::racy() const {
    return !modified.isValid() || !taken.isValid() || modified.msecsTo(taken) < RACY_MARGIN_MS;
}

FileStamp stamp_of_file(const QString& path) {
    FileStamp stamp;
    QFile file(path);
    // A FIFO swapped in at the name would hold a plain open for ever.
    if (!open_regular_file(file, QIODevice::ReadOnly).isEmpty()) return stamp;
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    const QDateTime taken = QDateTime::currentDateTimeUtc();
    auto hash = std::make_unique<ContentHash>();
    const auto chunk = std::make_unique<char[]>(1 << 20);
    for (;;) {
        const qint64 got = file.read(chunk.get(), 1 << 20);
        if (got < 0) return stamp;
        if (got == 0) break;
        hash->add(chunk.get(), size_t(got));
    }
    stamp.size = hash->size();
    stamp.modified = modified;
    stamp.hash = hash->value();
    stamp.taken = taken;
    return stamp;
}

bool differs_from(const QString& path, const FileStamp& stamp) {
    const QFileInfo info(path);
    if (!info.isFile()) return true;
    if (info.size() != stamp.size) return true;
    // The bytes are hashed even when the time agrees: a same-size change may carry the old time
    // (put back on purpose, or a clock that steps back), and the hash costs a fraction of a save.
    const FileStamp now = stamp_of_file(path);
    return now.size != stamp.size || now.hash != stamp.hash;
}

}  // namespace mde
