// The failures of the core, from its file steps up: exceptions that carry their facts (what
// happened and what it names) and the core's English wording of them, which the tool prints and
// the logs keep. A front end that speaks another language words the facts from its own table.
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace mde {

// What stopped a reading of JSON; the reader's English wording of each is fault_reason.
enum class ReadFault : std::uint8_t {
    None,
    DocumentEmpty,
    RootNotSingular,
    ValueInvalid,
    ObjectMissName,
    ObjectMissColon,
    ObjectMissCommaOrCurlyBracket,
    ArrayMissCommaOrSquareBracket,
    UnicodeEscapeInvalidHex,
    UnicodeSurrogateInvalid,
    EscapeInvalid,
    MissQuotationMark,
    InvalidEncoding,
    NumberTooBig,  // only the RapidJSON reader has this limit
    NumberMissFraction,
    NumberMissExponent,
    Handler,  // the handler refused; its own error says why
    NulByte,
    // A \udc00-style escape without the high half before it: the string is read to its end
    // first, and the fault stands just after it, where a handler refusing it would stand.
    LoneSurrogateInString,
    LoneSurrogateInKey,
    Syntax,
};

// What a failure is about. One list for the whole core, so that a front end's table words every
// failure in one switch.
enum class ErrorKind : std::uint8_t {
    Unknown,  // no facts beyond the English text (a program's limit, a fault of the program)
    // A file (path; os_error and os_text where the system gave a reason).
    NotRegularFile,
    CannotOpen,
    CannotRead,
    CannotCreate,
    CannotWrite,
    SymbolicLink,  // a link where this program writes only to a file of its own
    NameTooLong,   // the name, or one made from it (lock, temporary), exceeds NAME_MAX
    // The JSON reader (path when a file was read; line and column where the reading stopped).
    ByteOrderMark,
    Syntax,            // fault says which
    CutShort,          // the input ends before the JSON text is complete
    ControlCharacter,  // value: the character's code, "001F"
    NestingTooDeep,    // limit
    InvalidNumber,     // value: the number's text as a message quotes it
    // The song table (entry counted from 0; value as a message quotes it).
    BadShape,
    EntryNotObject,
    SongIdNotInteger,
    SongIdOutOfRange,
    NoNextSongId,  // value: the largest song number
    MissingKey,    // key; entry where it is known
    NoFile,
    Locked,              // holder: program, process and host, as far as the lock tells them
    LockNotMade,         // lock_path; os_error when the system refused it
    LockNameNotRegular,  // lock_path: a FIFO, device, folder or link stands at the lock's name
    ChangedOnDisk,
    BackupFailed,  // os_text: why, where known
};

// The lock's holder, as QLockFile names it; an empty program or host is not known.
struct LockHolder {
    QString program;
    qint64 process = 0;
    QString host;
    bool known = false;  // false: the lock file tells nothing (lock_path names it)
};

struct ErrorFacts {
    ErrorKind kind = ErrorKind::Unknown;
    QString path;      // the file concerned; empty when none is named
    int os_error = 0;  // the system's error number (errno), 0 when not known
    QString os_text;   // the system's own reason as Qt gives it (English)
    // QFileDevice::FileError where only Qt said why (os_error then 0), NoError otherwise.
    int file_error = 0;
    ReadFault fault = ReadFault::None;
    std::size_t line = 0, column = 0;  // counted from 1; 0 when not known
    int limit = 0;
    std::optional<std::size_t> entry;
    std::string value;
    std::string key;
    LockHolder holder;
    QString lock_path;
    QString newest_backup;  // beside a table that does not parse: the version before, if any
};

struct Error : std::runtime_error {
    explicit Error(const std::string& english) : std::runtime_error(english) {}
    Error(ErrorFacts facts, const std::string& english)
        : std::runtime_error(english),
          facts_(std::make_shared<const ErrorFacts>(std::move(facts))) {}
    // What happened; kind Unknown for a failure thrown with its English text alone.
    const ErrorFacts& facts() const {
        static const ErrorFacts none;
        return facts_ ? *facts_ : none;
    }

private:
    std::shared_ptr<const ErrorFacts> facts_;  // shared: copying an exception cannot throw
};
// The file could not be opened, read, written or renamed.
struct IoError : Error {
    using Error::Error;
};

// The facts of a file step's failure: os_error the errno, file_error Qt's code where only Qt
// said why; reason is the system's words, kept as os_text.
inline ErrorFacts file_facts(ErrorKind kind, const QString& path, int os_error = 0,
                             const QString& reason = {}, int file_error = 0) {
    ErrorFacts facts;
    facts.kind = kind;
    facts.path = path;
    facts.os_error = os_error;
    facts.os_text = reason;
    facts.file_error = file_error;
    return facts;
}

// A failed file step: its English message, which the tool prints, and its facts.
struct FileError : IoError {
    FileError(const QString& message, ErrorFacts facts)
        : IoError(std::move(facts), message.toStdString()) {}
};
}  // namespace mde
