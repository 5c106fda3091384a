// One QCommandLineParser per subcommand, with the tool's own usage and error wording.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace mde::cli {

// What a subcommand accepts: its synopsis ("check [--strict] FILE"), a description for
// --help, and how many positional arguments it takes (max_args -1: no limit).
struct CommandSyntax {
    QStringView synopsis;
    QStringView description;
    int min_args = 1;
    int max_args = 1;
};

// Parses args (the words after the subcommand) with the options already added to parser.
// Returns the exit status when the command must stop here: 0 after --help (printed on
// standard output), 2 after wrong usage (the reason and the usage line on standard error).
std::optional<int> parse_command(QCommandLineParser& parser, const QStringList& args,
                                 const CommandSyntax& syntax);

// Prints "music-data: " + reason and the usage line on standard error; returns 2.
int usage_error(const QString& reason, const CommandSyntax& syntax);

}  // namespace mde::cli
