// Reading refuses at once what is not a regular file (a FIFO, a device behind a link); a link
// to a regular file is followed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <string>

#include "database/document.h"
#include "json/errors.h"
#include "json/json_reader.h"
#include "json/json_value.h"
#include "support/fifo.h"
#include "support/files.h"
#include "text/text.h"

namespace mde {

using namespace Qt::StringLiterals;
namespace {

#ifdef Q_OS_UNIX
// Pairs a name, shown when a check fails, with a call that reads the given path and drops any
// result.
struct Reading {
    const char* name;
    std::function<void(const QString&)> read;
};

const Reading READINGS[] = {
    {"read_json", [](const QString& p) { read_json(p); }},
    {"read_json_value", [](const QString& p) { read_json_value(p); }},
    {"verification read", [](const QString& p) { verify_json_file(p); }},
};

// Reduces a reading to text: an IoError's message, any other exception's message with a prefix so
// a wrong exception type fails the comparison, or "accepted".
std::string refusal_of(const Reading& r, const QString& path) {
    try {
        r.read(path);
    } catch (const IoError& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("not an IoError: ") + e.what();
    }
    return "accepted";
}

// The FIFO sits in the current directory, so the expected message names the absolute path the
// readers were given.
TEST(NotRegular, AFifoIsRefusedByEveryReadingWithoutWaitingForAWriter) {
    const QString path = QDir::current().absoluteFilePath(u"music_data.json"_s);
    test::Fifo fifo(path);
    ASSERT_TRUE(fifo.made());
    for (const Reading& r : READINGS)
        EXPECT_EQ(refusal_of(r, path), path.toStdString() + ": not a regular file") << r.name;
    EXPECT_FALSE(fifo.released()) << "a reading waited on the FIFO";
}

TEST(NotRegular, ALinkToADeviceIsRefusedAndALinkToAFileIsFollowed) {
    // zero.json is a link to a device, and link.json is a link to a regular file holding a small
    // document. The refusal names the path as given, here a relative one.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, u"zero.json"_s));
    test::write_bytes(u"real.json"_s, "{\"data_ver\": 7, \"data\": []}");
    ASSERT_TRUE(QFile::link(u"real.json"_s, u"link.json"_s));
    for (const Reading& r : READINGS) {
        EXPECT_EQ(refusal_of(r, u"zero.json"_s), "zero.json: not a regular file") << r.name;
        EXPECT_EQ(refusal_of(r, u"link.json"_s), "accepted") << r.name;
    }
    // Following the link yields the target's content, with data_ver read as a 64-bit integer of 7.
    EXPECT_EQ(read_json(u"link.json"_s).data_ver, Value(std::int64_t(7)));
}
#else
// On systems without FIFOs the test is reported as skipped, not passed.
TEST(NotRegular, AFifoIsRefusedByEveryReadingWithoutWaitingForAWriter) {
    GTEST_SKIP() << "FIFOs and /dev/zero are POSIX";
}
#endif

}  // namespace
}  // namespace mde
