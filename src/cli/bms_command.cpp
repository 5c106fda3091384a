// `music-data bms CHART_OR_FOLDER...`: one JSON line per chart with its title, genre and artist.
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <string>

#include "bms/bms_header.h"
#include "cli/charts.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/tool_support.h"
#include "log/log.h"
#include "text/text.h"

namespace mde::cli {
namespace {

// An absent field is printed as null, which keeps it apart from a field that is present but empty.
std::string json_value(const std::optional<QString>& text) {
    return text ? json_quote(text->toStdString()) : std::string("null");
}

}  // namespace

int cmd_bms(const QStringList& args) {
    static constexpr CommandSyntax SYNTAX = {
        u"bms FILE... [--encoding shift_jis|utf-8|auto]",
        u"Prints one JSON line per chart with the title, genre and artist of its header. A folder\n"
        u"stands for every .bms, .bme, .bml and .bmson file below it (any case), in path order.\n"
        u"BMS text charts are read as Shift_JIS, as the editor reads them, unless --encoding says\n"
        u"otherwise; under auto each line tells the encoding taken. A bmson chart gives the "
        u"title,\n"
        u"genre and artist of its info object.",
        1, -1};
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A chart or a folder."),
                                 QStringLiteral("FILE..."));
    BmsEncoding encoding = BmsEncoding::ShiftJis;
    if (const auto stop = parse_command_with_encoding(parser, args, SYNTAX, encoding)) return *stop;

    // Folders that cannot be listed are logged and make the exit status failed, but the charts
    // that were found are still printed.
    QStringList errors;
    const QStringList charts = collect_charts(parser.positionalArguments(), errors);
    bool failed = !errors.isEmpty();
    for (const QString& error : errors) log(BMS_PARSE_FAILED + error);
    for (const QString& path : charts) {
        const BmsReadResult result = read_chart(path, encoding);
        // A chart that fails to read still gets its line, with whatever header fields the result
        // holds, so each chart in the list gives one line.
        if (result.error) {
            failed = true;
            log(BMS_PARSE_FAILED + *result.error);
        }
        const BmsHeader& h = result.header;
        std::string line =
            "{\"path\": " + json_quote(path.toStdString()) + ", \"title\": " + json_value(h.title) +
            ", \"genre\": " + json_value(h.genre) + ", \"artist\": " + json_value(h.artist);
        // Only under auto, where the encoding taken can differ from chart to chart; otherwise it
        // is the one asked for.
        if (encoding == BmsEncoding::Auto)
            line += std::string(", \"encoding\": \"") + encoding_name(result.encoding) + "\"";
        line += "}\n";
        write_stdout_lines(line);
    }
    // Any error, in listing or in reading, gives EXIT_FAILED once every line is out.
    return failed ? EXIT_FAILED : EXIT_OK;
}

}  // namespace mde::cli
