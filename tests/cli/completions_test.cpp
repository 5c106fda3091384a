// Tests of the shell completions: they offer exactly the commands and options the tool's parser
// has, and bash completes with them.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <map>
#include <ostream>
#include <string>

#include "support/tool_run.h"

namespace {

using namespace Qt::StringLiterals;
using mde::test::run_tool;
using OptionSets = std::map<QString, QSet<QString>>;
}  // namespace

// PrintTo is declared in Qt's namespace so that googletest finds it by argument-dependent lookup
// when it prints a failed QSet comparison.
QT_BEGIN_NAMESPACE
// Sets of names printed as their sorted words.
inline void PrintTo(const QSet<QString>& set, std::ostream* os) {
    // The words are sorted so that failure messages print in a stable order.
    QStringList words = set.values();
    words.sort();
    *os << '{' << words.join(u' ').toStdString() << '}';
}
QT_END_NAMESPACE

namespace {

// Both completion files are found through the MDE_COMPLETIONS_DIR build definition.
const QString BASH = QStringLiteral(MDE_COMPLETIONS_DIR "/music-data.bash");
const QString ZSH = QStringLiteral(MDE_COMPLETIONS_DIR "/_music-data");

QString read_text(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

QSet<QString> long_options(const QString& text) {
    QSet<QString> found;
    // Each "--" followed by lowercase letters and hyphens counts as an option. Collecting them
    // into a set merges repeats.
    static const QRegularExpression option(u"--[a-z][a-z-]*"_s);
    for (const auto& m : option.globalMatch(text)) found.insert(m.captured());
    return found;
}

// The commands of the tool's usage text, and each one's options as its --help lists them.
OptionSets tool_options() {
    const QString usage = QString::fromStdString(run_tool({u"--help"_s}).out);
    // The command list is the part of the top-level help after "commands:" up to the first blank
    // line.
    const QString commands = usage.section(u"commands:"_s, 1).section(u"\n\n"_s, 0, 0);
    OptionSets options;
    // A command line starts with two spaces and a lowercase name, followed by a space, a comma or
    // a line end.
    static const QRegularExpression name(u"^  ([a-z][a-z-]*)[ ,\\r\\n]"_s,
                                         QRegularExpression::MultilineOption);
    for (const auto& m : name.globalMatch(commands)) {
        const QString command = m.captured(1);
        const QString help = QString::fromStdString(run_tool({command, u"--help"_s}).out);
        // The help command gets no options. For every other command, only its help text between
        // "Options:" and "Arguments:" is searched, so options mentioned under its arguments do not
        // count.
        options[command] =
            command == u"help"_s
                ? QSet<QString>{}
                : long_options(help.section(u"Options:"_s, 1).section(u"Arguments:"_s, 0, 0));
    }
    return options;
}

// A completion file's blocks: "(command)" at the start of a line up to its ";;".
OptionSets completion_options(const QString& text) {
    OptionSets options;
    // The non-greedy match stops at each block's own ";;", and DotMatchesEverythingOption lets a
    // block span lines.
    static const QRegularExpression block(
        u"^\\s*\\(([a-z][a-z-]*)\\)\\n(.*?);;"_s,
        QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
    for (const auto& m : block.globalMatch(text))
        options[m.captured(1)] = long_options(m.captured(2));
    return options;
}

TEST(Completions, OfferExactlyTheParsersCommandsAndOptions) {
    OptionSets tool = tool_options();
    // This confirms that the help parsing found at least a known command and option before the
    // sets are compared.
    ASSERT_TRUE(tool.contains(u"check"_s) && tool[u"check"_s].contains(u"--json"_s));
    const QString bash = read_text(BASH), zsh = read_text(ZSH);

    // The first word: every command, and the tool's own options.
    static const QRegularExpression first_words(u"COMP_CWORD == 1.*?-W \"([^\"]*)\""_s,
                                                QRegularExpression::DotMatchesEverythingOption);
    const QStringList bash_words = first_words.match(bash).captured(1).split(u' ');
    static const QRegularExpression zsh_command(u"^\\s*'([a-z][a-z-]*):"_s,
                                                QRegularExpression::MultilineOption);
    QSet<QString> zsh_commands;
    for (const auto& m : zsh_command.globalMatch(zsh)) zsh_commands.insert(m.captured(1));
    QSet<QString> commands;
    for (const auto& [command, options] : tool) commands.insert(command);
    // Bash offers the commands plus --help and --version for the first word, while zsh's command
    // list holds the commands only.
    const QSet<QString> first = commands + QSet<QString>{u"--help"_s, u"--version"_s};
    EXPECT_EQ(QSet<QString>(bash_words.begin(), bash_words.end()), first);
    EXPECT_EQ(zsh_commands, commands);

    // Then each command's options; help takes none.
    tool.erase(u"help"_s);
    for (const auto& [file, text] : {std::pair{"bash", bash}, std::pair{"zsh", zsh}}) {
        SCOPED_TRACE(file);
        const OptionSets offered = completion_options(text);
        // With help removed, the equal size and each command's presence together mean every file
        // has exactly one block per remaining command.
        EXPECT_EQ(offered.size(), tool.size());
        for (const auto& [command, options] : tool) {
            SCOPED_TRACE(command.toStdString());
            ASSERT_TRUE(offered.contains(command));
            EXPECT_EQ(offered.at(command), options)
                << QStringList(offered.at(command).values()).join(u' ').toStdString();
        }
    }
}

// What bash offers after the words typed so far, the completion function called as bash does.
QString bash_offers(const QStringList& words) {
    // Each word is single-quoted into COMP_WORDS. COMP_CWORD is set to the index of the last word,
    // so {"music-data", "ch"} completes word 1.
    QString script = u"source '"_s + BASH + u"'; COMP_WORDS=("_s;
    for (const QString& w : words) script += u"'"_s + w + u"' "_s;
    script += u"); COMP_CWORD="_s + QString::number(words.size() - 1) +
              u"; _music_data; echo \"${COMPREPLY[*]}\""_s;
    QProcess p;
    // --norc keeps the user's own bash setup out of the result.
    p.start(u"bash"_s, {u"--norc"_s, u"-c"_s, script});
    EXPECT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(Completions, BashCompletesCommandsOptionsAndEncodings) {
    // Without bash on the PATH, the test is skipped rather than failed.
    if (QStandardPaths::findExecutable(u"bash"_s).isEmpty()) GTEST_SKIP() << "no bash here";
    const struct {
        QStringList words;
        QString want;
    } cases[] = {
        {{u"music-data"_s, u"ch"_s}, u"check"_s},
        {{u"music-data"_s, u"--v"_s}, u"--version"_s},
        {{u"music-data"_s, u"check"_s, u"--"_s}, u"--strict --json --help"_s},
        {{u"music-data"_s, u"format"_s, u"--in"_s}, u"--in-place"_s},
        {{u"music-data"_s, u"add"_s, u"db.json"_s, u"--d"_s}, u"--dry-run"_s},
        {{u"music-data"_s, u"bms"_s, u"--encoding"_s, u""_s}, u"shift_jis utf-8 auto"_s},
        {{u"music-data"_s, u"bms"_s, u"--encoding"_s, u"u"_s}, u"utf-8"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        EXPECT_EQ(bash_offers(c.words), c.want);
    }
}

}  // namespace
