// What the subcommands share: the editor's Load and Save without the window, and file-naming
// failures.
#pragma once

#include <QCommandLineOption>
#include <QString>
#include <QStringView>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "database/document.h"
#include "database/document_session.h"
#include "json/errors.h"
#include "json/json_reader.h"
#include "json/json_value.h"

namespace mde::cli {

// A refusal of this tool's own (as opposed to one of the core's), already worded for the user.
struct Refusal : Error {
    using Error::Error;
};

// The tool's one rule for what it prints: standard output and standard error are binary (on
// Windows, where the C runtime would otherwise translate), the console shows UTF-8, and every line
// ends with the platform's text line ending. Called first in main.
void prepare_console();

// text with each line feed not already preceded by a carriage return written as LINE_ENDING.
std::string with_line_endings(std::string_view text);

// Lines (ending in '\n') on standard error, with the platform's line ending.
void write_stderr(std::string_view text);

// "music-data: FILE: reason" on standard error (the core's file errors already begin with the
// path); returns EXIT_FAILED.
int fail(const QString& path, std::string_view reason);

// "entry N", counted from 1.
std::string position(size_t index);

// FILE as "-": the table is read from standard input.
inline constexpr QStringView STDIN_PATH = u"-";
inline bool is_stdin(const QString& path) { return path == STDIN_PATH; }

// Opens the table into the session as the editor's Load accepts it (every entry an object whose
// song_id converts), the refusal in the tool's words; for reading only (no stamp is kept). A
// path of "-" reads the table from standard input, to its end.
void open_table(DocumentSession& session, const QString& path,
                const DuplicateKeyHandler& on_duplicate_key = {},
                const NumberTextHandler& on_number_text = {});

// Opens the table for a read-modify-write: the lock beside it is taken first and held until the
// session ends, so a second writer waits or fails naming this one.
void open_table_to_write(DocumentSession& session, const QString& path);

// Save's refusal, found entry by entry: the same first failure the whole document would give,
// with its position. Throws Refusal.
void check_serializable(const std::vector<Value>& entries);

// Save as the editor's Save does it (backup when the file exists, canonical file, verification
// read), with the tool's guarantees: a file changed on disk since it was read is not replaced,
// nor one whose backup failed. no_backup: no backup is made. Logs "[INFO] saved: ".
void save_as_editor(DocumentSession& session, bool no_backup);

// --no-backup of format --in-place and add.
QCommandLineOption no_backup_option();

// Writes bytes to standard output as they are; throws Refusal when they cannot be written.
void write_stdout(std::string_view bytes);
// Writes lines (ending in '\n') to standard output with the platform's line ending; throws as
// write_stdout does.
void write_stdout_lines(std::string_view text);

// Runs one command's work, turning every failure into the file-naming message and status 1.
template <typename Work>
int run_on_file(const QString& path, Work&& work) {
    try {
        return std::forward<Work>(work)();
    } catch (const std::exception& e) {
        return fail(path, e.what());
    }
}

}  // namespace mde::cli
