// A large table opened, edited and saved many times: canonical files, true backups, level memory.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "database/backup.h"
#include "database/document.h"
#include "json/json_value.h"
#include "log/log.h"
#include "support/files.h"
#include "support/song_tables.h"
#include "text/text.h"

namespace mde {
namespace {

using test::make_songs;
using test::read_bytes;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool MEMORY_MEASURABLE = false;  // the quarantine keeps freed memory on purpose
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool MEMORY_MEASURABLE = false;
#else
constexpr bool MEMORY_MEASURABLE = true;
#endif
#else
constexpr bool MEMORY_MEASURABLE = true;
#endif

// Resident set size in bytes (Linux), 0 elsewhere.
size_t resident_bytes() {
#ifdef _WIN32
    return 0;
#else
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? size_t(fields[1].toULongLong()) * size_t(sysconf(_SC_PAGESIZE)) : 0;
#endif
}

// Bytes the allocator has handed out and not had back (glibc), 0 elsewhere.
size_t allocated_bytes() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#else
    return 0;
#endif
}

// Open, edit and save a large table again and again: every file is canonical, every backup
// holds what the file held before, and memory stays level from one save to the next.
TEST(ManySaves, LargeTableSavedTwentyTimes) {
    constexpr size_t SONGS = 100000;
    constexpr int SAVES = 20;
    // Every save syncs two files of 150 MB to disk; on a memory file system, where one exists,
    // the test measures the program instead of the disk.
    const QString shm = QStringLiteral("/dev/shm");
    QTemporaryDir memory_dir(QFileInfo(shm).isDir() && QFileInfo(shm).isWritable()
                                 ? shm + QStringLiteral("/mde_saves_XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/mde_saves_XXXXXX"));
    ASSERT_TRUE(memory_dir.isValid());
    const QString path = memory_dir.filePath(QStringLiteral("music_data.json"));
    write_json(path, Value(32), make_songs(SONGS));
    Document doc = read_json(path);
    ASSERT_EQ(doc.entries.size(), SONGS);
    std::string previous = read_bytes(path);

    std::vector<size_t> resident, allocated;
    const auto started = std::chrono::steady_clock::now();
    for (int save = 0; save < SAVES; ++save) {
        SCOPED_TRACE("save " + std::to_string(save + 1));
        // Edits of every kind a session makes: a changed title, a new song, a deleted song.
        doc.entries[size_t(save) * 4999 % doc.entries.size()].as_object().set(
            "title", Value("編集 " + std::to_string(save)));
        doc.entries.push_back(make_songs(1, "追加")[0]);
        doc.entries.back().as_object().set("song_id", Value(std::int64_t(500000 + save)));
        doc.entries.erase(doc.entries.begin() +
                          std::ptrdiff_t(size_t(save) * 7919 % doc.entries.size()));

        const QString backup = backup_json(path);
        ASSERT_FALSE(backup.isEmpty());
        write_json(path, doc.data_ver, doc.entries);
        std::string written = read_bytes(path);
        {
            const Document back = read_json(path);
            EXPECT_EQ(back.entries.size(), doc.entries.size());
            EXPECT_TRUE(serialize_document(back.data_ver, back.entries, LINE_ENDING) == written)
                << "the saved file is not in canonical form";
        }
        EXPECT_TRUE(read_bytes(backup) == previous) << "the backup does not hold the previous file";
        // Two saves in one second share a backup name; each is checked before the next.
        ASSERT_TRUE(QFile::remove(backup));
        previous = std::move(written);
        resident.push_back(resident_bytes());
        allocated.push_back(allocated_bytes());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("seconds", std::to_string(seconds));
    RecordProperty("file_bytes", std::to_string(previous.size()));
    std::printf(
        "%d saves of %zu bytes in %.1f s; resident %zu -> %zu MB, allocated %zu -> %zu MB\n", SAVES,
        previous.size(), seconds, resident[1] >> 20, resident.back() >> 20, allocated[1] >> 20,
        allocated.back() >> 20);
    if (!MEMORY_MEASURABLE) return;
    // The first save warms the allocator up; after it nothing may pile up. The table grows by
    // nothing (one song in, one out), so the allowance covers allocator noise only.
    for (size_t i = 2; i < resident.size(); ++i) {
        if (resident[1] != 0) {
            EXPECT_LE(resident[i], resident[1] + resident[1] / 20 + (16u << 20))
                << "after save " << i + 1;
        }
        if (allocated[1] != 0) {
            EXPECT_LE(allocated[i], allocated[1] + (4u << 20)) << "after save " << i + 1;
        }
    }
}

}  // namespace
}  // namespace mde
