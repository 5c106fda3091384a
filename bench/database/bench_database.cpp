// Cost of opening, writing and numbering generated song tables, beside a bare RapidJSON pass.
//
// `bench_database --write-file PATH [SONGS]` writes the generated table instead, for the
// Python comparison and for timing the tool on the same bytes; `bench_database --sax-pass PATH`
// is the floor a whole process is measured against: the file read whole, then RapidJSON's SAX
// pass with the reader's flags, counting keys.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <string>

#include "common/generate_songs.h"
#include "database/document.h"
#include "database/song_id.h"
#include "fileio/file_stamp.h"
#include "json/json_reader.h"
#include "json/json_value.h"
#include "json/json_writer.h"
#include "log/log.h"
#include "rapidjson/reader.h"
#include "text/text.h"

namespace {

constexpr unsigned SAX_FLAGS = rapidjson::kParseIterativeFlag | rapidjson::kParseNanAndInfFlag |
                               rapidjson::kParseNumbersAsStringsFlag |
                               rapidjson::kParseValidateEncodingFlag;

// One generated table per size, made once: the document, its canonical bytes and its file.
struct Sample {
    mde::Document doc;
    std::string bytes;
    QString path;
};

QTemporaryDir& sample_dir() {
    static QTemporaryDir dir;
    return dir;
}

const Sample& sample(size_t songs) {
    static std::map<size_t, std::unique_ptr<Sample>> samples;
    auto& slot = samples[songs];
    if (!slot) {
        slot = std::make_unique<Sample>();
        slot->doc = mde::bench::generate_songs(songs);
        slot->bytes =
            mde::serialize_document(slot->doc.data_ver, slot->doc.entries, mde::LINE_ENDING);
        slot->path = sample_dir().filePath(QStringLiteral("songs_%1.json").arg(songs));
        mde::write_file_atomically(slot->path, slot->bytes);
    }
    return *slot;
}

void set_bytes(benchmark::State& state, const Sample& s) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(s.bytes.size()));
    state.counters["file_MB"] = double(s.bytes.size()) / 1e6;
}

// What the editor's Open costs: the file read, parsed and shaped into a document.
void BM_read_json(benchmark::State& state) {
    const Sample& s = sample(size_t(state.range(0)));
    for (auto _ : state) {
        mde::Document doc = mde::read_json(s.path);
        benchmark::DoNotOptimize(doc.entries.data());
    }
    set_bytes(state, s);
}

// The same parse from memory, without the file.
void BM_parse_json(benchmark::State& state) {
    const Sample& s = sample(size_t(state.range(0)));
    for (auto _ : state) {
        mde::Value top = mde::parse_json(s.bytes);
        benchmark::DoNotOptimize(&top);
    }
    set_bytes(state, s);
}

// The floor for any reader on RapidJSON: its SAX pass with the reader's flags, building nothing.
struct NullHandler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, NullHandler> {
    bool Default() { return true; }
};

void BM_rapidjson_sax(benchmark::State& state) {
    const Sample& s = sample(size_t(state.range(0)));
    for (auto _ : state) {
        rapidjson::Reader reader;
        rapidjson::StringStream in(s.bytes.c_str());
        NullHandler handler;
        const rapidjson::ParseResult ok = reader.Parse<SAX_FLAGS>(in, handler);
        if (!ok) state.SkipWithError("RapidJSON refused the generated file");
        benchmark::DoNotOptimize(ok);
    }
    set_bytes(state, s);
}

// What Save costs before the file: the canonical bytes of the whole document.
void BM_serialize_document(benchmark::State& state) {
    const Sample& s = sample(size_t(state.range(0)));
    for (auto _ : state) {
        std::string bytes =
            mde::serialize_document(s.doc.data_ver, s.doc.entries, mde::LINE_ENDING);
        benchmark::DoNotOptimize(bytes.data());
    }
    set_bytes(state, s);
}

void BM_suggest_next_id(benchmark::State& state) {
    const Sample& s = sample(size_t(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(mde::suggest_next_id(s.doc.entries));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * state.range(0));
}

// What a save's change check costs when size and time cannot vouch for the file: the whole
// file read and hashed again (the stamp of an open or save is taken while the bytes stream by).
void BM_stamp_of_file(benchmark::State& state) {
    const Sample& s = sample(size_t(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(mde::stamp_of_file(s.path).hash);
    set_bytes(state, s);
}

#define SIZES Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_read_json)->SIZES;
BENCHMARK(BM_parse_json)->SIZES;
BENCHMARK(BM_rapidjson_sax)->SIZES;
BENCHMARK(BM_serialize_document)->SIZES;
BENCHMARK(BM_stamp_of_file)->SIZES;
BENCHMARK(BM_suggest_next_id)->Arg(2000)->Arg(100000)->Unit(benchmark::kMicrosecond);

int write_file_and_exit(int argc, char** argv) {
    const QString path = QString::fromLocal8Bit(argv[2]);
    const size_t songs = argc > 3 ? size_t(std::strtoull(argv[3], nullptr, 10)) : 100000;
    try {
        mde::bench::write_songs_file(path, songs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_database: %s\n", e.what());
        return 1;
    }
    return 0;
}

struct KeyCounter : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, KeyCounter> {
    std::size_t keys = 0;
    bool Default() { return true; }
    bool Key(const char*, rapidjson::SizeType, bool) {
        ++keys;
        return true;
    }
};

int sax_pass_and_exit(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::perror(path);
        return 1;
    }
    std::string bytes;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        std::rewind(f);
        if (size > 0) bytes.resize(std::size_t(size));
    }
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    bytes.resize(got);
    rapidjson::Reader reader;
    rapidjson::StringStream in(bytes.c_str());
    KeyCounter counter;
    if (!reader.Parse<SAX_FLAGS>(in, counter)) {
        std::fprintf(stderr, "bench_database: %s: RapidJSON refused the file\n", path);
        return 1;
    }
    std::printf("%zu keys\n", counter.keys);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--sax-pass") == 0) return sax_pass_and_exit(argv[2]);
    QCoreApplication app(argc, argv);
    mde::set_log_sink([](std::string_view) {});
    if (argc >= 3 && std::strcmp(argv[1], "--write-file") == 0)
        return write_file_and_exit(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
