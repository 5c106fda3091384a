// Tests of the tool on collections: check's warnings, bms over folders and bmson, batch add.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>
#include <vector>

#include "database/document.h"
#include "database/key_table.h"
#include "json/json_value.h"
#include "support/files.h"
#include "support/tool_run.h"

namespace {

using mde::test::platform_lines;
using mde::test::read_bytes;
using mde::test::run_tool;
using mde::test::test_data;
using mde::test::ToolRun;
using mde::test::write_bytes;

// Copies a fixture to a path below the working directory, making the folders on the way.
QString place(const QString& fixture, const QString& to) {
    // The folders on the way are made first, and any earlier file is removed, because QFile::copy
    // fails when the target already exists.
    QDir().mkpath(QFileInfo(to).path());
    QFile::remove(to);
    if (!QFile::copy(test_data(fixture), to))
        ADD_FAILURE() << "cannot copy " << fixture.toStdString();
    // The copy can carry a read-only fixture's permissions. Owner write is granted so the tool can
    // save over it and a later place() can replace it.
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

QStringList backups() {
    // Only plain files matching the backup pattern are counted, so tests can assert that a run
    // made no backup or exactly one.
    return QDir::current().entryList({QStringLiteral("music_data_backup_*.json")}, QDir::Files);
}

TEST(CheckWarnings, SayWhatASaveWouldChange) {
    place(QStringLiteral("cli/messy.json"), QStringLiteral("messy.json"));
    // The messy fixture has an unsaved top-level member, a key named twice in one entry, and two
    // entries whose keys a save would reorder.
    const std::string messy =
        "songs: 2\n"
        "next free song_id: 1002\n"
        "warning: the top-level member \"editor_note\" is not written by a save\n"
        "warning: entry 1 names the key \"comment\" twice; the later value is kept at the first "
        "place\n"
        "warning: a save writes 2 entries in another key order (the first is entry 1)\n";
    // Both data_ver and data appear twice at the top level, and "z" appears twice in an object
    // inside an array. Its place is reported as x/y/0: member x, member y, array index 0.
    write_bytes(
        QStringLiteral("nested.json"),
        R"({"data_ver": 1, "data": [], "data_ver": 2, "data": [], "x": {"y": [{"z": 1, "z": 2}]}})");
    const std::string nested =
        "songs: 0\n"
        "next free song_id: 1000\n"
        "warning: the top-level member \"x\" is not written by a save\n"
        "warning: the top level names the key \"data_ver\" twice; the later value is kept at the "
        "first place\n"
        "warning: the top level names the key \"data\" twice; the later value is kept at the "
        "first place\n"
        "warning: the object at x/y/0 names the key \"z\" twice; the later value is kept at the "
        "first place\n";
    place(QStringLiteral("cli/canonical.json"), QStringLiteral("canonical.json"));
    // Each case gives a file, its exact standard output (the same with or without --strict) and
    // whether it draws warnings.
    const struct {
        const char* file;
        std::string out;
        bool warns;
    } cases[] = {
        {"messy.json", messy, true},
        {"nested.json", nested, true},
        {"canonical.json", "songs: 2\nnext free song_id: 1002\n", false},
    };
    for (const auto& c : cases) {
        for (const bool strict : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (strict ? " --strict" : ""));
            QStringList args = {QStringLiteral("check"), QString::fromLatin1(c.file)};
            // --strict is inserted before the file name, so the option is parsed in front of the
            // path.
            if (strict) args.insert(1, QStringLiteral("--strict"));
            const ToolRun r = run_tool(args);
            EXPECT_EQ(r.out, platform_lines(c.out));
            // Only --strict with warnings fails. It then exits with status 1 and writes to
            // standard error, while every warning line stays on standard output.
            const bool fails = strict && c.warns;
            EXPECT_EQ(r.status, fails ? 1 : 0);
            EXPECT_EQ(r.err.empty(), !fails) << r.err;
            if (fails) {
                // On failure, standard error starts with the tool's name and the file's name.
                EXPECT_EQ(r.err.rfind("music-data: " + std::string(c.file) + ": ", 0), 0u);
            }
        }
    }
}

// A tree of real charts under mixed-case names, with files and a link that are not charts.
void make_tree() {
    // Chart extensions appear in mixed case (.BMS, .bMe, .BMSON), next to a .txt that holds a
    // #TITLE line but is not a chart.
    place(QStringLiteral("charts/lvf__9k_mixed_channels.pms"), QStringLiteral("tree/B/nine.BMS"));
    place(QStringLiteral("charts/sjis_title.bms"), QStringLiteral("tree/a/iroha.bMe"));
    place(QStringLiteral("charts/song.bmson"), QStringLiteral("tree/a/sub/song.BMSON"));
    place(QStringLiteral("charts/lvf__5k_世界.bms"), QStringLiteral("tree/c.bml"));
    place(QStringLiteral("charts/lvf__9k_mixed_channels.pms"), QStringLiteral("tree/a/nine.pms"));
    write_bytes(QStringLiteral("tree/a/notes.txt"), "#TITLE not a chart\n");
    // A link inside the tree that points back at its top. No path under it appears in the output,
    // so the walk does not go through it.
    QFile::link(QDir::current().absoluteFilePath(QStringLiteral("tree")),
                QStringLiteral("tree/a/loop"));
}

TEST(BmsFolders, WalkedRecursivelyInPathOrder) {
    make_tree();
    const ToolRun r =
        run_tool({QStringLiteral("bms"), QStringLiteral("--encoding"), QStringLiteral("auto"),
                  QStringLiteral("tree"), QStringLiteral("tree/a/nine.pms")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Paths come out in byte order, so "tree/B" sorts before "tree/a", and "tree/a/sub/song.BMSON"
    // before "tree/c.bml". The file named separately follows after the folder's charts.
    EXPECT_EQ(r.out,
              platform_lines(
                  "{\"path\": \"tree/B/nine.BMS\", \"title\": \"Calamity Fortune[9 THOUGHTLESS]\", "
                  "\"genre\": \"EMOTIONAL HARDCORE TECHNO\", \"artist\": \"ZUN remixed by LeaF\", "
                  "\"encoding\": \"shift_jis\"}\n"
                  "{\"path\": \"tree/a/iroha.bMe\", \"title\": \"色は匂へど\", \"genre\": null, "
                  "\"artist\": \"散りぬ\", \"encoding\": \"shift_jis\"}\n"
                  "{\"path\": \"tree/a/sub/song.BMSON\", \"title\": \"bmson の曲\", "
                  "\"genre\": \"Drum and Bass\", \"artist\": \"作曲者\", \"encoding\": \"utf-8\"}\n"
                  "{\"path\": \"tree/c.bml\", \"title\": \"ザ・ワールド\", \"genre\": null, "
                  "\"artist\": null, \"encoding\": \"utf-8\"}\n"
                  "{\"path\": \"tree/a/nine.pms\", \"title\": \"Calamity Fortune[9 THOUGHTLESS]\", "
                  "\"genre\": \"EMOTIONAL HARDCORE TECHNO\", \"artist\": \"ZUN remixed by LeaF\", "
                  "\"encoding\": \"shift_jis\"}\n"));
}

TEST(BmsFolders, EncodingChoices) {
    // One chart is UTF-8 and the other Shift_JIS.
    place(QStringLiteral("charts/lvf__5k_世界.bms"), QStringLiteral("world.bms"));
    place(QStringLiteral("charts/sjis_title.bms"), QStringLiteral("iroha.bms"));
    const struct {
        const char* encoding;
        int status;
        std::string out;
    } cases[] = {
        // The editor's reading: UTF-8 text comes out as mojibake.
        {"shift_jis", 0,
         "{\"path\": \"world.bms\", \"title\": \"繧ｶ繝ｻ繝ｯ繝ｼ繝ｫ繝\", \"genre\": null, \"artist\": "
         "null}\n"
         "{\"path\": \"iroha.bms\", \"title\": \"色は匂へど\", \"genre\": null, \"artist\": "
         "\"散りぬ\"}\n"},
        {"utf-8", 1,
         "{\"path\": \"world.bms\", \"title\": \"ザ・ワールド\", \"genre\": null, \"artist\": "
         "null}\n"
         "{\"path\": \"iroha.bms\", \"title\": null, \"genre\": null, \"artist\": null}\n"},
    };
    // Reading as shift_jis decodes both files without error, garbling the UTF-8 title. Reading as
    // utf-8 fails the Shift_JIS chart: its fields become null, a warning names the first bad line,
    // and the status is 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        const ToolRun r = run_tool({QStringLiteral("bms"), QStringLiteral("world.bms"),
                                    QStringLiteral("iroha.bms"), QStringLiteral("--encoding"),
                                    QString::fromLatin1(c.encoding)});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, platform_lines(c.out));
        EXPECT_EQ(
            r.err,
            platform_lines(
                c.status ? "[WARN] BMS parse failed: iroha.bms: line 1 is not valid UTF-8\n" : ""));
    }
    // An unknown encoding is a usage error with status 2. The usage text follows and nothing is
    // printed on standard output.
    const ToolRun bad = run_tool(
        {QStringLiteral("bms"), QStringLiteral("--encoding=latin1"), QStringLiteral("world.bms")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find(
                  platform_lines("music-data: unknown encoding 'latin1'\nusage: music-data bms")),
              std::string::npos)
        << bad.err;
}

TEST(BmsFolders, BadChartsAreErrorLinesAndStatusOne) {
    // A trailing comma, a bmson without info, and a title that is a number.
    write_bytes(QStringLiteral("broken.bmson"), "{\"info\": {\"title\": \"x\",}}");
    write_bytes(QStringLiteral("no_info.bmson"), "{\"version\": \"1.0.0\"}");
    write_bytes(QStringLiteral("number.bmson"), "{\"info\": {\"title\": 5}}");
    const ToolRun r = run_tool({QStringLiteral("bms"), QStringLiteral("broken.bmson"),
                                QStringLiteral("no_info.bmson"), QStringLiteral("number.bmson"),
                                QStringLiteral("missing")});
    EXPECT_EQ(r.status, 1);
    // Each unreadable chart, the missing one included, still gets an output line with null fields.
    for (const char* name : {"broken.bmson", "no_info.bmson", "number.bmson", "missing"})
        EXPECT_NE(
            r.out.find(platform_lines(std::string("{\"path\": \"") + name +
                                      "\", \"title\": null, \"genre\": null, \"artist\": null}\n")),
            std::string::npos)
            << name;
    // Counting the characters of the broken file, column 24 is the '}' that follows the comma,
    // where a member name was expected.
    EXPECT_NE(r.err.find(platform_lines(
                  "[WARN] BMS parse failed: broken.bmson: missing a member name in an "
                  "object at line 1, column 24\n")),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(platform_lines(
                  "[WARN] BMS parse failed: no_info.bmson: a bmson chart needs an info "
                  "object\n")),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(platform_lines(
                  "[WARN] BMS parse failed: number.bmson: info.title is not a text\n")),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("[WARN] BMS parse failed: cannot open missing"), std::string::npos);
}

// The charts of one add: a song the table has (UTF-8), a chart without a title, two new ones.
void make_add_charts() {
    QDir().mkpath(QStringLiteral("in"));
    // Written as UTF-8. Its title and artist match song 1001 of the canonical table, per the skip
    // message below.
    write_bytes(QStringLiteral("in/a_same.bms"), "#TITLE ひかり☆Ω\n#ARTIST DJ YOSHI\n#GENRE x\n");
    place(QStringLiteral("charts/bmsjs__jp.sjis"), QStringLiteral("in/b_untitled.bms"));
    place(QStringLiteral("charts/song.bmson"), QStringLiteral("in/c/song.bmson"));
    place(QStringLiteral("charts/sjis_title.bms"), QStringLiteral("in/d.bme"));
}

TEST(Add, AppendsNewSongsAndSkipsTheRest) {
    make_add_charts();
    const QString db =
        place(QStringLiteral("cli/canonical.json"), QStringLiteral("music_data.json"));
    const std::string before = read_bytes(db);
    const QStringList args = {QStringLiteral("add"), QStringLiteral("--encoding"),
                              QStringLiteral("auto"), db, QStringLiteral("in")};
    // The new ids start at 1002, the canonical table's next free song_id. Skipped charts take no
    // id, and the charts are taken in path order.
    const std::string added =
        "{\"song_id\": 1002, \"path\": \"in/c/song.bmson\", \"title\": \"bmson の曲\", "
        "\"genre\": \"Drum and Bass\", \"artist\": \"作曲者\"}\n"
        "{\"song_id\": 1003, \"path\": \"in/d.bme\", \"title\": \"色は匂へど\", \"genre\": \"\", "
        "\"artist\": \"散りぬ\"}\n";
    const std::string skipped =
        "music-data: in/a_same.bms: song_id 1001 has the same title and artist; skipped\n"
        "music-data: in/b_untitled.bms: no title in the chart; skipped\n";

    // --dry-run prints the same additions and skips but writes neither the table nor a backup.
    const ToolRun dry = run_tool(QStringList(args) << QStringLiteral("--dry-run"));
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out, platform_lines(added));
    EXPECT_EQ(dry.err, platform_lines(skipped));
    EXPECT_EQ(read_bytes(db), before);
    EXPECT_TRUE(backups().isEmpty());

    const ToolRun r = run_tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, platform_lines(added));
    ASSERT_EQ(backups().size(), 1);
    // The one backup holds the table exactly as it was before the add.
    EXPECT_EQ(read_bytes(backups().front()), before);
    EXPECT_EQ(r.err,
              platform_lines(skipped + "[INFO] backup created: " + backups().front().toStdString() +
                             "\n[INFO] saved: music_data.json\n"));
    const mde::Document doc = mde::read_json(db);
    ASSERT_EQ(doc.entries.size(), 4u);
    // The stored entry equals DEFAULT_ENTRY with only song_id, title and artist set.
    mde::Object want = mde::DEFAULT_ENTRY;
    want.set("song_id", mde::Value(1003));
    want.set("title", mde::Value("色は匂へど"));
    want.set("artist", mde::Value("散りぬ"));
    EXPECT_EQ(doc.entries[3], mde::Value(want));
    // What was stored stays as it was.
    const mde::Document old = mde::read_json(backups().front());
    // The save leaves the two existing entries unchanged.
    EXPECT_EQ(doc.entries[0], old.entries[0]);
    EXPECT_EQ(doc.entries[1], old.entries[1]);
}

TEST(Add, DuplicatesOnRequestAndNothingWrittenOnAnUnreadableChart) {
    make_add_charts();
    const QString db =
        place(QStringLiteral("cli/canonical.json"), QStringLiteral("music_data.json"));
    // --allow-duplicates turns off both the title-and-artist match and any check of a chart named
    // twice. The three charts get 1002, 1003 and 1004, with no skip lines.
    const ToolRun dup = run_tool({QStringLiteral("add"), QStringLiteral("--allow-duplicates"),
                                  QStringLiteral("--encoding"), QStringLiteral("auto"), db,
                                  QStringLiteral("in/a_same.bms"), QStringLiteral("in/d.bme"),
                                  QStringLiteral("in/d.bme"), QStringLiteral("--dry-run")});
    EXPECT_EQ(dup.status, 0) << dup.err;
    EXPECT_EQ(dup.err, "");
    // a_same.bms repeats song 1001 and the second d.bme the first: all three are added.
    EXPECT_NE(dup.out.find("{\"song_id\": 1002, \"path\": \"in/a_same.bms\""), std::string::npos);
    EXPECT_NE(dup.out.find("{\"song_id\": 1004, \"path\": \"in/d.bme\""), std::string::npos)
        << dup.out;

    const std::string before = read_bytes(db);
    // Without --dry-run, one unreadable chart stops the whole add. The readable d.bme is not added
    // either, the exit status is 1, standard output is empty and no backup is made.
    const ToolRun r = run_tool(
        {QStringLiteral("add"), db, QStringLiteral("in/d.bme"), QStringLiteral("in/missing.bms")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The chart is named with the platform's separators (in\missing.bms on Windows).
    EXPECT_NE(r.err.find("[WARN] BMS parse failed: cannot open " +
                         QDir::toNativeSeparators(QStringLiteral("in/missing.bms")).toStdString()),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(platform_lines(
                  "music-data: music_data.json: nothing added: 1 chart or folder could "
                  "not be read\n")),
              std::string::npos)
        << r.err;
    EXPECT_EQ(read_bytes(db), before);
    EXPECT_TRUE(backups().isEmpty());

    // An add with no chart, and an unknown option, are usage errors with status 2.
    for (const QStringList& usage :
         {QStringList{QStringLiteral("add"), db},
          QStringList{QStringLiteral("add"), QStringLiteral("--x"), db, QStringLiteral("in")}}) {
        const ToolRun u = run_tool(usage);
        EXPECT_EQ(u.status, 2);
        EXPECT_NE(u.err.find("usage: music-data add DB CHART_OR_FOLDER..."), std::string::npos);
    }
    // An encoding the reader does not know is wrong usage, refused before anything is read.
    const ToolRun bad = run_tool({QStringLiteral("add"), QStringLiteral("--encoding=latin1"), db,
                                  QStringLiteral("in/d.bme")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find(platform_lines(
                  "music-data: unknown encoding 'latin1'\nusage: music-data add DB")),
              std::string::npos)
        << bad.err;
    EXPECT_EQ(read_bytes(db), before);
    EXPECT_TRUE(backups().isEmpty());
}

// The tool's refusals as its table words them, a placeholder-like argument kept as it is.
TEST(Usage, RefusalsInTheToolsWords) {
    const QString db =
        place(QStringLiteral("cli/canonical.json"), QStringLiteral("music_data.json"));
    const std::string before = read_bytes(db);
    // Each listed line only has to appear somewhere in standard error. The count "2 charts or
    // folders" is plural, while one failure above reads "1 chart or folder".
    const struct {
        const char* name;
        QStringList args;
        int status;
        std::vector<std::string> err;  // lines standard error holds
    } cases[] = {
        {"unknown option",
         {QStringLiteral("check"), QStringLiteral("--bogus"), db},
         2,
         {"music-data: unknown option '--bogus'\nusage: music-data check "}},
        {"unknown option like a placeholder",
         {QStringLiteral("format"), QStringLiteral("--%1"), db},
         2,
         {"music-data: unknown option '--%1'\nusage: music-data format "}},
        {"two charts unread",
         {QStringLiteral("add"), db, QStringLiteral("gone%1.bms"), QStringLiteral("gone2.bms")},
         1,
         {"[WARN] BMS parse failed: cannot open gone%1.bms: ",
          "[WARN] BMS parse failed: cannot open gone2.bms: ",
          "music-data: music_data.json: nothing added: 2 charts or folders could not be read\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = run_tool(c.args);
        EXPECT_EQ(r.status, c.status);
        for (const std::string& line : c.err)
            EXPECT_NE(r.err.find(platform_lines(line)), std::string::npos) << r.err;
    }
    // No refusal changed the table.
    EXPECT_EQ(read_bytes(db), before);
}

TEST(Usage, HelpPerCommandAndVersion) {
    // Each command's --help goes to standard output with status 0. It starts with that command's
    // usage line and mentions --help.
    for (const char* command : {"format", "check", "next-id", "bms", "add"}) {
        SCOPED_TRACE(command);
        const ToolRun r = run_tool({QString::fromLatin1(command), QStringLiteral("--help")});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind("usage: music-data " + std::string(command) + " ", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("--help"), std::string::npos);
    }
    const ToolRun v = run_tool({QStringLiteral("--version")});
    EXPECT_EQ(v.status, 0);
    // The expected version text comes from the MDE_VERSION build definition.
    EXPECT_EQ(v.out, platform_lines("music-data " MDE_VERSION "\n"));
}

}  // namespace
