// Whole-file replacement of the database and the read-back that verifies a save.
#include <QSaveFile>

#include "database/document.h"
#include "database/errors.h"
#include "database/json_value.h"
#include "database/json_writer.h"
#include "database/write_all.h"
#include "log/log.h"
#include "text/text.h"

namespace mde {
namespace {

[[noreturn]] void io_failure(const QString& path, const QString& reason) {
    throw IoError(QString(path + QStringLiteral(": ") + reason).toStdString());
}

}  // namespace

// QSaveFile writes beside the target and renames it into place, so a failure at any point
// leaves the previous file whole. The direct-write fallback stays off: it would give that up.
void write_file_atomically(const QString& path, std::string_view bytes) {
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        io_failure(path, file.errorString());
    // Unbuffered, every byte reaches the system inside write_all, where a full disk is caught
    // with its reason. The flush stays: commit() does not look at the outcome of its own, so a
    // buffered tail failing there would rename a truncated file into place.
    if (!write_all(file, bytes.data(), qint64(bytes.size())) || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        io_failure(path, reason);
    }
    if (!file.commit()) io_failure(path, file.errorString());
}

void write_json(const QString& path, const Value& data_ver, const std::vector<Value>& entries) {
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    // The text goes out in pieces as it is made. The file is opened with the first piece,
    // which comes only after the missing-key check: a refused document leaves the folder as
    // it was. The first failing write stops the save; the flush before commit is the same rule
    // as for a whole block.
    bool failed = false;
    write_document(data_ver, entries, LINE_ENDING, [&](std::string_view piece) {
        if (!file.isOpen() && !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            io_failure(path, file.errorString());
        if (!failed) failed = !write_all(file, piece.data(), qint64(piece.size()));
    });
    if (failed || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        io_failure(path, reason);
    }
    if (!file.commit()) io_failure(path, file.errorString());
}

}  // namespace mde
