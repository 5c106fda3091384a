// Failures of the core: exceptions that carry a message meant for the user.
#pragma once

#include <stdexcept>
#include <string>

namespace mde {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The file could not be opened, read, written or renamed.
struct IoError : Error {
    using Error::Error;
};
// The bytes are not the JSON the reader accepts (syntax, encoding, nesting).
struct ParseError : Error {
    using Error::Error;
};
// Valid JSON of the wrong shape, or an entry the writer cannot write.
struct FormatError : Error {
    using Error::Error;
};
// A stored value or a typed text that is not an integer by the song-id rule.
struct ConversionError : Error {
    using Error::Error;
};
// A number, or a text that spells one, beyond the 64-bit range.
struct OutOfRangeError : ConversionError {
    using ConversionError::ConversionError;
};

}  // namespace mde
