// The failures of file-system steps: the core's base exceptions and a file failure that carries
// its facts (what was done, to which file, the system's error) for a front end to word.
#pragma once

#include <QFileDevice>
#include <QString>
#include <stdexcept>
#include <string>
#include <utility>

namespace mde {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The file could not be opened, read, written or renamed.
struct IoError : Error {
    using Error::Error;
};

// What a file step found wrong.
enum class FileFault {
    OpenFailed,         // the system refused to open or create it (os_error)
    ReadFailed,         // a read stopped with an error
    WriteFailed,        // a write, flush, rename or resize stopped with an error
    NotRegular,         // a FIFO, device, socket or folder where a file is expected
    SymbolicLink,       // a link where this program writes only to a file of its own
    NameTooLong,        // the name, or one made from it (lock, temporary), exceeds NAME_MAX
    NameNotKept,        // the name's bytes do not survive the file-name codec
    NotWritable,        // the file exists and may not be written (os_error)
    FolderNotWritable,  // the folder takes no new file (os_error)
};

// The facts of a file failure. os_error is errno where the system said it, or
// QFileDevice::FileError (qt_error set) where only Qt did; 0 when neither applies.
struct FileFacts {
    FileFault kind = FileFault::OpenFailed;
    QString path;
    int os_error = 0;
    bool qt_error = false;
};

// An IoError whose message is the tool's English text and which carries the facts beside it.
struct FileError : IoError {
    FileError(const QString& message, FileFacts facts)
        : IoError(message.toStdString()), facts(std::move(facts)) {}
    FileFacts facts;
};

}  // namespace mde
