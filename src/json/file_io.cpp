// Whole-file replacement of the database and the read-back that verifies a save.
#include <QSaveFile>

#include "database/document.h"
#include "json/errors.h"
#include "json/file_identity.h"
#include "json/json_value.h"
#include "json/json_writer.h"
#include "json/write_all.h"
#include "text/text.h"

namespace mde {
namespace {

[[noreturn]] void io_failure(const QString& path, const QString& reason) {
    throw IoError(QString(path + QStringLiteral(": ") + reason).toStdString());
}

// QSaveFile writes beside the target and renames it into place, so a failure at any point
// leaves the previous file whole; its destructor removes the temporary file on every path that
// does not commit (a failed rename included). The direct-write fallback stays off: it would
// give that up.
class Replacement {
public:
    explicit Replacement(const QString& path) : path_(path), file_(path) {
        file_.setDirectWriteFallback(false);
    }
    void open() {
        // Qt's own refusals name the path twice or not the folder; these name each once.
        check_replaceable(path_);
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            io_failure(path_, file_.errorString());
    }
    bool is_open() const { return file_.isOpen(); }
    // Unbuffered, every byte reaches the system inside write_all, where a full disk is caught
    // with its reason.
    bool write(std::string_view piece) {
        return write_all(file_, piece.data(), qint64(piece.size()));
    }
    [[noreturn]] void fail() {
        const QString reason = file_.errorString();
        file_.cancelWriting();
        io_failure(path_, reason);
    }
    void commit() {
        // The flush stays: commit() does not look at the outcome of its own, so a buffered tail
        // failing there would rename a truncated file into place.
        if (!file_.flush()) fail();
        take_identity(file_, path_);
        const QString target = final_target(path_);
        if (!file_.commit()) io_failure(path_, file_.errorString());
        sync_folder_of(target);
    }

private:
    QString path_;
    QSaveFile file_;
};

}  // namespace

void write_file_atomically(const QString& path, std::string_view bytes) {
    if (has_other_links(path)) {
        InPlaceRewrite file(path, qint64(bytes.size()));
        file.write(bytes);
        file.finish();
        return;
    }
    Replacement file(path);
    file.open();
    if (!file.write(bytes)) file.fail();
    file.commit();
}

void write_json(const QString& path, const Value& data_ver, const std::vector<Value>& entries,
                bool in_place_allowed) {
    if (in_place_allowed && has_other_links(path)) {
        // The size is counted in a first pass (which also makes the missing-key check), so the
        // room is reserved before the file is touched.
        qint64 size = 0;
        write_document(data_ver, entries, LINE_ENDING,
                       [&](std::string_view piece) { size += qint64(piece.size()); });
        InPlaceRewrite file(path, size);
        write_document(data_ver, entries, LINE_ENDING,
                       [&](std::string_view piece) { file.write(piece); });
        file.finish();
        return;
    }
    Replacement file(path);
    // The text goes out in pieces as it is made. The file is opened with the first piece,
    // which comes only after the missing-key check: a refused document leaves the folder as
    // it was. The first failing write stops the save.
    bool failed = false;
    write_document(data_ver, entries, LINE_ENDING, [&](std::string_view piece) {
        if (!file.is_open()) file.open();
        if (!failed) failed = !file.write(piece);
    });
    if (failed) file.fail();
    file.commit();
}

}  // namespace mde
