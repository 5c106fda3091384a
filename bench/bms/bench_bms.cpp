// Shift_JIS decoding throughput and the cost of reading a large chart's header.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "bms/bms_header.h"
#include "bms/shift_jis.h"

namespace {

constexpr size_t BUFFER_SIZE = 16u << 20;

// Japanese text: kana, kanji, full-width signs, the odd half-width katakana and ASCII.
std::string japanese_text(size_t size) {
    const std::string line =
        "\x90\x46\x82\xcd\x93\xf5\x82\xd6\x82\xc7\x81\x40\x8e\x55\x82\xe8\x82\xca\x82\xe9\x82\xf0"
        "\x81\x60\xb1\xb2\xb3 Shift_JIS \x83\x5e\x83\x8d\x83\x45\x81\x42\r\n";
    std::string s;
    s.reserve(size + line.size());
    while (s.size() < size) s += line;
    return s;
}

// What most of a chart is: ASCII channel lines.
std::string chart_body(size_t size) {
    std::string s;
    s.reserve(size + 64);
    for (int bar = 0; s.size() < size; ++bar) {
        s += '#';
        s += std::to_string(100 + bar % 900);
        s += "11:0101010100000000AAAAAAAA0000ZZ00\r\n";
    }
    return s;
}

const std::string& sample(bool japanese) {
    static const std::string text = japanese_text(BUFFER_SIZE);
    static const std::string chart = chart_body(BUFFER_SIZE);
    return japanese ? text : chart;
}

// The whole buffer into a fresh string each time (allocation and page faults included).
void BM_DecodeWhole(benchmark::State& state) {
    const std::string& bytes = sample(state.range(0) != 0);
    for (auto _ : state) {
        QString out = mde::decode_shift_jis(bytes);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.SetLabel(state.range(0) ? "japanese" : "ascii chart");
}
BENCHMARK(BM_DecodeWhole)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// 4 KB chunks into one reused string, as the header reader decodes.
void BM_DecodeChunks(benchmark::State& state) {
    const std::string& bytes = sample(state.range(0) != 0);
    constexpr size_t chunk = 4096;
    QString out;
    for (auto _ : state) {
        mde::ShiftJisDecoder decoder;
        for (size_t at = 0; at < bytes.size(); at += chunk) {
            out.resize(0);
            decoder.decode(std::string_view(bytes).substr(at, chunk), out);
            benchmark::DoNotOptimize(out.data());
        }
        decoder.finish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.SetLabel(state.range(0) ? "japanese" : "ascii chart");
}
BENCHMARK(BM_DecodeChunks)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A 250 KB chart; with_artist false leaves the header incomplete so the 500-line limit ends
// the read.
void read_header(benchmark::State& state, bool with_artist) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.bms"));
    std::string chart =
        "\r\n*---------------------- HEADER FIELD\r\n\r\n#PLAYER 1\r\n"
        "#GENRE \x83\x65\x83\x4e\x83\x6d\r\n#TITLE \x90\xd4\x82\xa2\x90\x6c\x81\x60\r\n";
    if (with_artist) chart += "#ARTIST someone\r\n";
    chart += "#BPM 150\r\n";
    chart += chart_body(250 * 1024 - chart.size());
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the chart");
            return;
        }
        f.write(chart.data(), qint64(chart.size()));
    }
    mde::BmsReadResult last;
    for (auto _ : state) {
        last = mde::read_bms_header(path);
        benchmark::DoNotOptimize(last.header.title);
    }
    if (last.error || !last.header.title) state.SkipWithError("header not read");
    state.counters["file_bytes"] = double(chart.size());
    state.counters["bytes_read"] = double(last.bytes_read);
    state.counters["lines_read"] = double(last.lines_read);
}

void BM_ReadHeader250KB(benchmark::State& state) { read_header(state, true); }
BENCHMARK(BM_ReadHeader250KB)->Unit(benchmark::kMicrosecond);

void BM_ReadHeader250KBIncomplete(benchmark::State& state) { read_header(state, false); }
BENCHMARK(BM_ReadHeader250KBIncomplete)->Unit(benchmark::kMicrosecond);

// A chart of one 16 MB line in each encoding (0 Shift_JIS, 1 UTF-8, 2 auto): linear time, and
// only the line's first bytes are kept.
void BM_ReadOneLineChart16MB(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one_line.bms"));
    const std::string chart = "#TITLE " + std::string(16u << 20, 'x');
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the chart");
            return;
        }
        f.write(chart.data(), qint64(chart.size()));
    }
    const mde::BmsEncoding encodings[] = {mde::BmsEncoding::ShiftJis, mde::BmsEncoding::Utf8,
                                          mde::BmsEncoding::Auto};
    const mde::BmsEncoding encoding = encodings[state.range(0)];
    mde::BmsReadResult last;
    for (auto _ : state) {
        last = mde::read_bms_header(path, encoding);
        benchmark::DoNotOptimize(last.header.title);
    }
    if (last.error || !last.header.title) state.SkipWithError("header not read");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(chart.size()));
    state.SetLabel(state.range(0) == 0 ? "shift_jis" : state.range(0) == 1 ? "utf-8" : "auto");
}
BENCHMARK(BM_ReadOneLineChart16MB)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
