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
// Valid JSON of the wrong shape for its use, or a value a writer of that use cannot write.
struct FormatError : Error {
    using Error::Error;
};

}  // namespace mde
