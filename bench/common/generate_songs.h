// Realistic song tables for benchmarks: the same song count always gives the same document.
#pragma once

#include <QFile>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "database/document.h"
#include "database/key_table.h"
#include "json/json_value.h"
#include "log/log.h"
#include "text/text.h"

namespace mde::bench {

namespace detail {

// A word of a title and its half-width spelling for title_ascii.
struct Word {
    // Both views point into string literals; an empty ascii, as for "♪", adds nothing to the
    // half-width title and no extra space.
    std::string_view text, ascii;
};

// Kana, kanji, ASCII and full-width forms, as real tables mix them.
inline constexpr std::array<Word, 40> TITLE_WORDS = {{
    {"夜桜", "Yozakura"},
    {"星空", "Hoshizora"},
    {"約束", "Yakusoku"},
    {"幻想", "Gensou"},
    {"電脳", "Dennou"},
    {"少女", "Shoujo"},
    {"革命", "Kakumei"},
    {"未来", "Mirai"},
    {"花火", "Hanabi"},
    {"月光", "Gekkou"},
    {"物語", "Monogatari"},
    {"記憶", "Kioku"},
    {"蒼天", "Souten"},
    {"紅蓮", "Guren"},
    {"雪月花", "Setsugekka"},
    {"さくら", "Sakura"},
    {"ゆめ", "Yume"},
    {"ひかり", "Hikari"},
    {"きらめき", "Kirameki"},
    {"ないしょ", "Naisho"},
    {"の", "no"},
    {"と", "to"},
    {"スター", "Star"},
    {"ドリーム", "Dream"},
    {"カーニバル", "Carnival"},
    {"メモリー", "Memory"},
    {"シンフォニー", "Symphony"},
    {"ラビリンス", "Labyrinth"},
    {"エトワール", "Etoile"},
    {"Love", "Love"},
    {"Night", "Night"},
    {"Ｘ", "X"},
    {"ＤＸ", "DX"},
    {"Remix", "Remix"},
    {"☆", "*"},
    {"♪", ""},
    {"～", "~"},
    {"！", "!"},
    {"2nd", "2nd"},
    {"Ω", "Omega"},
}};

inline constexpr std::array<std::string_view, 16> GENRES = {
    "ポップス",       "ユーロビート",   "テクノ",           "ハードコア",
    "J-POP",          "アニメ",         "東方アレンジ",     "トランス",
    "ドラムンベース", "HAPPY HARDCORE", "ＥＵＲＯＢＥＡＴ", "ハイスピードロック",
    "和風",           "プログレッシブ", "ELECTRO",          "ダブステップ",
};

// make_artist joins a family and a given name with no space between them, for example "佐藤美咲".
inline constexpr std::array<std::string_view, 12> FAMILY_NAMES = {
    "佐藤", "鈴木", "高橋", "田中", "渡辺", "伊藤", "山本", "中村", "小林", "加藤", "吉田", "山田",
};
inline constexpr std::array<std::string_view, 12> GIVEN_NAMES = {
    "翔", "美咲", "大輔", "さくら", "ユウキ", "蓮", "陽菜", "拓海", "あおい", "悠真", "凛", "湊",
};
inline constexpr std::array<std::string_view, 8> STAGE_NAMES = {
    "DJ YOSHI", "Sound Holic", "ＴＡＫＵ", "kors k", "Ryu☆", "猫叉Master", "Tatsh", "L.E.D.",
};

// mt19937's output is fixed by the standard, unlike the distributions: only it is used.
class Random {
public:
    // A fixed seed fixes every later draw, so the same seed always yields the same songs.
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    // n must be nonzero; the result lies in [0, n), e.g. below(4) gives 0 to 3.
    std::uint32_t below(std::uint32_t n) { return engine_() % n; }
    // True for draws 0 to percent-1 out of 100, so chance(40) holds 40 times in 100.
    bool chance(std::uint32_t percent) { return below(100) < percent; }
    template <typename T, size_t N>
    const T& pick(const std::array<T, N>& items) {
        return items[below(std::uint32_t(N))];
    }

private:
    std::mt19937 engine_;
};

// Appends to title and ascii rather than clearing them, so callers pass empty strings. With 1 to 4
// words, "夜桜", "の" and "♪" give the title "夜桜の♪" and the ascii "Yozakura no".
inline void make_title(Random& rng, std::string& title, std::string& ascii) {
    const int words = 1 + int(rng.below(4));
    for (int w = 0; w < words; ++w) {
        const Word& word = rng.pick(TITLE_WORDS);
        title += word.text;
        if (!word.ascii.empty()) {
            if (!ascii.empty()) ascii += ' ';
            ascii += word.ascii;
        }
    }
}

// Takes a stage name 40% of the time, otherwise a family name plus a given name; in 20% of cases
// it then appends " feat. " and another given name.
inline std::string make_artist(Random& rng) {
    std::string artist;
    if (rng.chance(40)) {
        artist = rng.pick(STAGE_NAMES);
    } else {
        artist = std::string(rng.pick(FAMILY_NAMES)) + std::string(rng.pick(GIVEN_NAMES));
    }
    if (rng.chance(20)) artist += " feat. " + std::string(rng.pick(GIVEN_NAMES));
    return artist;
}

// Eight hexadecimal digits; the game keeps its animation data as such texts.
inline std::string hex_word(Random& rng) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string s(8, '0');
    for (char& c : s) c = DIGITS[rng.below(16)];
    return s;
}

// Every call draws from rng, so changing the order of the adds or draws changes this song and
// every song after it. Textures take four consecutive numbers per id: song 1000 gives 14000 to
// 14003.
inline Value song(Random& rng, std::int64_t song_id) {
    std::string title, title_ascii;
    make_title(rng, title, title_ascii);
    const auto small = [&](std::uint32_t n) { return Value(std::int64_t(rng.below(n))); };
    const std::int64_t texture = 10000 + song_id * 4;
    const int game_version = 1 + int(rng.below(32));

    Object e;
    e.reserve(KEY_ORDER.size());
    const auto add = [&](std::string_view key, Value v) { e.append(Key(key), std::move(v)); };
    add("song_id", Value(song_id));
    add("title", Value(std::move(title)));
    add("title_ascii", Value(std::move(title_ascii)));
    add("genre", Value(rng.pick(GENRES)));
    add("artist", Value(make_artist(rng)));
    add("texture_title", Value(texture));
    add("texture_artist", Value(texture + 1));
    add("texture_genre", Value(texture + 2));
    add("texture_load", Value(texture + 3));
    add("texture_list", Value(rng.chance(90) ? texture : std::int64_t(0)));
    // font_idx is 0 in 95% of songs, otherwise 0 to 3.
    add("font_idx", rng.chance(95) ? Value(0) : small(4));
    add("game_version", Value(game_version));
    add("other_folder", rng.chance(80) ? Value(0) : small(8));
    add("bemani_folder", rng.chance(85) ? Value(0) : small(12));
    add("splittable_diff", Value(rng.chance(70) ? 1 : 0));
    // Beginner and Leggendaria charts are rare; the three main charts climb.
    const int base = 1 + int(rng.below(8));
    // A chart is absent (0) unless chance(present) holds, and below(2) is drawn only for present
    // charts. With base 5, H (step 2) gives 7 or 8, A (step 4) gives 9 or 10 and L gives 10 or 11,
    // capped at 12. B's step of -base+1 always gives 1 or 2.
    const auto level = [&](int step, std::uint32_t present) {
        return rng.chance(present) ? Value(std::min(12, base + step + int(rng.below(2))))
                                   : Value(0);
    };
    // The five SP levels come first, then the five DP levels, each side drawing its own values in
    // turn.
    for (const char* side : {"SP", "DP"}) {
        const std::string s(side);
        add(s + "B_level", level(-base + 1, 30));
        add(s + "N_level", level(0, 100));
        add(s + "H_level", level(2, 100));
        add(s + "A_level", level(4, 95));
        add(s + "L_level", level(5, 10));
    }
    // Volume is 100 in 70% of songs, otherwise 70 to 127.
    add("volume", Value(rng.chance(70) ? 100 : 70 + int(rng.below(58))));
    for (std::string_view key : {"SPB_ident", "SPN_ident", "SPH_ident", "SPA_ident", "SPL_ident",
                                 "DPB_ident", "DPN_ident", "DPH_ident", "DPA_ident", "DPL_ident"})
        add(key, Value(48));
    // 60% of songs name a BGA, either "1234" or "1234_bga" for song 1234; the rest get an empty
    // string.
    add("bga_filename", rng.chance(60)
                            ? Value(std::to_string(song_id) + (rng.chance(50) ? "_bga" : ""))
                            : Value(""));
    // The delay is 0 in 75% of songs, otherwise -200 to 200.
    add("bga_delay", rng.chance(75) ? Value(0) : Value(int(rng.below(401)) - 200));
    const bool afp = rng.chance(50);
    add("afp_flag", Value(afp ? 1 : 0));
    Array afp_data;
    afp_data.reserve(10);
    // Always ten elements, empty strings when afp is off, so the array's length never depends on
    // the flag.
    for (int i = 0; i < 10; ++i) afp_data.emplace_back(afp ? hex_word(rng) : std::string());
    add("afp_data", Value(std::move(afp_data)));
    return Value(std::move(e));
}

}  // namespace detail

// songs entries with the forty keys in canonical order and unique song_ids from 1000 up, with
// the odd gap; about 1.5 KB per song when written canonically.
inline Document generate_songs(size_t songs) {
    // Songs are drawn one after another from a single seeded sequence, so generate_songs(2000)
    // equals the first 2000 entries of generate_songs(100000).
    detail::Random rng(20240601u);
    Document doc;
    doc.data_ver = Value(32);
    doc.entries.reserve(songs);
    std::int64_t song_id = 1000;
    for (size_t i = 0; i < songs; ++i) {
        doc.entries.push_back(detail::song(rng, song_id));
        // 90% of ids follow the last by one; 10% skip ahead by 2 to 6, so the ids stay unique and
        // increasing.
        song_id += rng.chance(10) ? 2 + std::int64_t(rng.below(5)) : 1;
    }
    return doc;
}

// The file Save would write for generate_songs(songs).
inline std::string generate_songs_file(size_t songs) {
    const Document doc = generate_songs(songs);
    return serialize_document(doc.data_ver, doc.entries, LINE_ENDING);
}

// Writes generate_songs_file(songs) to path; throws std::runtime_error naming the file.
inline void write_songs_file(const QString& path, size_t songs) {
    const std::string bytes = generate_songs_file(songs);
    QFile f(path);
    // An open failure, a short write or a failed flush all throw, and errorString supplies the
    // reason.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !f.flush())
        throw std::runtime_error(path.toStdString() + ": " + f.errorString().toStdString());
}

}  // namespace mde::bench
