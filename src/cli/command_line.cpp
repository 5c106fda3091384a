// One QCommandLineParser per subcommand, with the tool's own usage and error wording.
#include "cli/command_line.h"

#include <cstdio>

#include "cli/commands.h"
#include "cli/tool_support.h"
#include "cli/tool_texts.h"

namespace mde::cli {
namespace {

void write_text(const QString& text, FILE* stream) {
    const QByteArray utf8 = text.toUtf8();
    const std::string bytes =
        with_line_endings(std::string_view(utf8.constData(), size_t(utf8.size())));
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

// Qt's help without its own usage line and description: the options, in Qt's layout.
QString options_text(const QCommandLineParser& parser) {
    const QString help = parser.helpText();
    const qsizetype at = help.indexOf(QLatin1String("Options:"));
    return at < 0 ? QString() : help.mid(at);
}

// The option as the user wrote it: Qt reports unknown names without their dashes.
QString spelled(const QString& name, const QStringList& args) {
    for (const QString& arg : args) {
        if (arg == QLatin1String("--")) break;
        for (const QString& dashes : {QStringLiteral("--"), QStringLiteral("-")})
            if (arg == dashes + name || arg.startsWith(dashes + name + u'=')) return arg;
    }
    return QLatin1String("--") + name;
}

}  // namespace

int usage_error(const QString& reason, const CommandSyntax& syntax) {
    if (!reason.isEmpty()) write_text(QLatin1String("music-data: ") + reason + u'\n', stderr);
    write_text(QLatin1String("usage: music-data ") + syntax.synopsis + u'\n', stderr);
    return EXIT_USAGE;
}

std::optional<int> parse_command(QCommandLineParser& parser, const QStringList& args,
                                 const CommandSyntax& syntax) {
    // Not Qt's addHelpOption: its --help-all would list Qt's own options, which no command has.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (!parser.parse(QStringList{QStringLiteral("music-data")} + args)) {
        const QStringList unknown = parser.unknownOptionNames();
        return usage_error(unknown.isEmpty()
                               ? parser.errorText()
                               : TOOL_UNKNOWN_OPTION.arg(spelled(unknown.front(), args)),
                           syntax);
    }
    if (parser.isSet(help)) {
        write_text(QLatin1String("usage: music-data ") + syntax.synopsis + QLatin1String("\n\n") +
                       syntax.description + QLatin1String("\n\n") + options_text(parser),
                   stdout);
        return EXIT_OK;
    }
    const qsizetype n = parser.positionalArguments().size();
    if (n < syntax.min_args || (syntax.max_args >= 0 && n > syntax.max_args))
        return usage_error(QString(), syntax);
    return std::nullopt;
}

}  // namespace mde::cli
