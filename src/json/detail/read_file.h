// One strict reading of a text or a file into any handler: what the value reader and the
// verification read share. Internal: only the readers include it.
#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "fileio/file_stamp.h"
#include "json/detail/read_handlers.h"
#include "json/detail/strict_reader.h"
#include "json/errors.h"

namespace mde {
namespace {

// Hashes what it hands on when a stamp is wanted, so the stamp of a read costs no second pass
// over the file; reads that keep no stamp (the tool's checks) skip the hash.
class FileSource : public ByteSource {
public:
    FileSource(QFile& file, bool hashing)
        : file_(file), hash_(hashing ? std::make_unique<ContentHash>() : nullptr) {}
    std::int64_t read(char* into, std::size_t max) override {
        const qint64 got = file_.read(into, qint64(max));
        if (got > 0 && hash_) hash_->add(into, size_t(got));
        return got;
    }
    const ContentHash* hash() const { return hash_.get(); }

private:
    QFile& file_;
    std::unique_ptr<ContentHash> hash_;
};

// One reading of in into handler; the outcome as the reference reader words it too.
template <typename Handler>
ParseOutcome run_strict(ReadBuffer& in, Handler& handler, bool is_file) {
    StrictReader<Handler> reader(in, handler);
    const ReadResult result = reader.run();
    ParseOutcome out;
    if (result.fault != ReadFault::None) {
        out.offset = result.offset;
        out.reason = read_detail::describe(result.fault, handler.error(), in.byte_at(result.offset),
                                           is_file, &out.facts);
    }
    return out;
}

// Streams the file at path through run(buffer), which returns its outcome; throws IoError or
// ParseError naming the file when it cannot be read or run reports a fault. With stamped, returns
// the stamp of what was read (the time taken from the open file before its bytes); else none.
template <typename Run>
FileStamp read_file_strictly(const QString& path, Run run, bool stamped) {
    QFile file(path);
    const std::string name = path.toStdString();
    read_detail::open_refusing_bom(file, name);
    FileStamp stamp;
    if (stamped) {
        stamp.modified = file.fileTime(QFileDevice::FileModificationTime);
        stamp.taken = QDateTime::currentDateTimeUtc();
    }
    FileSource source(file, stamped);
    ReadBuffer in(source);
    const ParseOutcome out = run(in);
    if (in.failed()) throw IoError(name + ": " + file.errorString().toStdString());
    if (!out.reason.empty()) read_detail::throw_fault_at(path, out.reason, out.offset, out.facts);
    if (const ContentHash* hash = source.hash()) {
        stamp.size = hash->size();
        stamp.hash = hash->value();
    }
    return stamp;
}

}  // namespace
}  // namespace mde
