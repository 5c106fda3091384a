// Failures of the core: exceptions that carry a message meant for the user.
#pragma once

#include "fileio/file_error.h"

namespace mde {

// Error and IoError come from the file library below.
// The bytes are not the JSON the reader accepts (syntax, encoding, nesting).
struct ParseError : Error {
    using Error::Error;
};
// Valid JSON of the wrong shape for its use, or a value a writer of that use cannot write.
struct FormatError : Error {
    using Error::Error;
};

}  // namespace mde
