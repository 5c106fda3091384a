// Failures of the core: exceptions that carry their facts (what happened and what it names) and
// the core's English wording of them, which the tool prints and the logs keep. A front end that
// speaks another language words the facts from its own table.
#pragma once

#include "fileio/file_error.h"

namespace mde {

// Error, IoError and the facts they carry come from the file library below.

// The bytes are not the JSON the reader accepts (syntax, encoding, nesting).
struct ParseError : Error {
    using Error::Error;
};
// Valid JSON of the wrong shape for its use, or a value a writer of that use cannot write.
struct FormatError : Error {
    using Error::Error;
};

// The facts of any failure: an Error's own, kind Unknown for every other exception.
inline const ErrorFacts& facts_of(const std::exception& e) {
    static const ErrorFacts none;
    const auto* error = dynamic_cast<const Error*>(&e);
    return error ? error->facts() : none;
}

}  // namespace mde
