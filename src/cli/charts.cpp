// Charts named on the command line: folders walked for BMS and bmson files, headers read.
#include "cli/charts.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "bms/chart_names.h"
#include "cli/tool_support.h"
#include "cli/tool_texts.h"

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace mde::cli {
namespace {

bool is_chart_name(const QString& name) { return is_bms_name(name) || is_bmson_name(name); }

// Names Qt's listing leaves out: those whose bytes the file-name codec cannot keep (Shift_JIS
// names from old archives, on a UTF-8 system). Each chart or folder among them is named on
// standard error, so none is skipped without a word.
void say_names_not_kept(const QString& dir) {
#ifdef Q_OS_UNIX
    const QByteArray folder = QFile::encodeName(dir);
    DIR* listing = ::opendir(folder.constData());
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (QFile::encodeName(QFile::decodeName(name)) == name) continue;
        const QByteArray path = folder + '/' + name;
        struct stat st {};
        const bool is_folder = ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
        if (!is_folder && !is_chart_name(QFile::decodeName(name))) continue;
        write_stderr("music-data: " + path.toStdString() + ": " +
                     TOOL_CHART_NAME_SKIPPED.toString().toStdString() + '\n');
    }
    ::closedir(listing);
#else
    Q_UNUSED(dir);
#endif
}

// Symbolic links to folders are not followed: a link back up the tree would never end.
void walk(const QString& dir, QStringList& charts, QStringList& errors) {
    const QFileInfo info(dir);
    if (!info.isReadable() || !info.isExecutable()) {
        errors << TOOL_FOLDER_UNLISTED.arg(QDir::toNativeSeparators(dir));
        return;
    }
    say_names_not_kept(dir);
    const QFileInfoList children = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& child : children) {
        if (child.isDir()) {
            if (!child.isSymLink()) walk(child.filePath(), charts, errors);
        } else if (is_chart_name(child.fileName())) {
            charts << child.filePath();
        }
    }
}

}  // namespace

QStringList collect_charts(const QStringList& arguments, QStringList& errors) {
    QStringList charts;
    for (const QString& arg : arguments) {
        if (QFileInfo(arg).isDir()) {
            QStringList found;
            walk(arg, found, errors);
            found.sort();
            charts << found;
        } else {
            charts << arg;
        }
    }
    return charts;
}

std::optional<BmsEncoding> encoding_named(const QString& name) {
    for (const BmsEncoding e : {BmsEncoding::ShiftJis, BmsEncoding::Utf8, BmsEncoding::Auto})
        if (name == QLatin1String(encoding_name(e))) return e;
    return std::nullopt;
}

const char* encoding_name(BmsEncoding encoding) {
    switch (encoding) {
        case BmsEncoding::ShiftJis:
            return "shift_jis";
        case BmsEncoding::Utf8:
            return "utf-8";
        case BmsEncoding::Auto:
            return "auto";
    }
    return "";
}

std::optional<int> parse_command_with_encoding(QCommandLineParser& parser, const QStringList& args,
                                               const CommandSyntax& syntax, BmsEncoding& encoding) {
    const QCommandLineOption option(
        QStringLiteral("encoding"),
        QStringLiteral("How BMS text charts are decoded: shift_jis (default), utf-8 or auto."),
        QStringLiteral("NAME"), QStringLiteral("shift_jis"));
    parser.addOption(option);
    if (const auto stop = parse_command(parser, args, syntax)) return stop;
    const std::optional<BmsEncoding> named = encoding_named(parser.value(option));
    if (!named) return usage_error(TOOL_UNKNOWN_ENCODING.arg(parser.value(option)), syntax);
    encoding = *named;
    return std::nullopt;
}

}  // namespace mde::cli
