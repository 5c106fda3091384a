// Charts named on the command line: folders walked for BMS and bmson files, headers read.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>

#include "bms/bms_header.h"
#include "bms/bmson.h"
#include "cli/command_line.h"

namespace mde::cli {

// The chart files the arguments name, in path order: a folder stands for every file below it
// whose name ends in .bms, .bme, .bml or .bmson (any case); any other argument stands for
// itself. Folders that cannot be listed are appended to errors, one message each.
QStringList collect_charts(const QStringList& arguments, QStringList& errors);

// "shift_jis", "utf-8" or "auto" as the option names them; nullopt for another name.
std::optional<BmsEncoding> encoding_named(const QString& name);
const char* encoding_name(BmsEncoding encoding);

// parse_command for the commands that read BMS text charts: adds their --encoding option
// (shift_jis unless given) and refuses, as wrong usage, a name encoding_named does not know.
// On success the chosen encoding is stored in encoding.
std::optional<int> parse_command_with_encoding(QCommandLineParser& parser, const QStringList& args,
                                               const CommandSyntax& syntax, BmsEncoding& encoding);

}  // namespace mde::cli
