// The song list's filter and sort: cached lower-case haystacks, song numbers and presorted orders.
#include "editor/song_filter.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "database/errors.h"
#include "database/json_value.h"
#include "database/json_writer.h"
#include "database/song_id.h"
#include "text/text.h"

namespace mde {

QString value_text(const Value& value) {
    if (value.is_string()) return text_from_utf8(value.as_string());
    if (value.is_integer()) return text_from_utf8(value.integer_text());
    // Compact JSON: no indentation and no line ending keeps arrays and objects on one line.
    return text_from_utf8(to_json_text(value, 0, ""));
}

QString member_text(const Value& entry, std::string_view key) {
    if (!entry.is_object()) return {};
    const Value* v = entry.as_object().find(key);
    return v ? value_text(*v) : QString();
}

namespace {

enum class Field { SongId, Title, Artist };

struct KeySpec {
    Field field;
    bool descending;
};

KeySpec spec_of(size_t key_index) {
    static constexpr KeySpec specs[] = {
        {Field::SongId, false}, {Field::SongId, true}, {Field::Title, false},
        {Field::Title, true},   {Field::Artist, false}, {Field::Artist, true},
    };
    return specs[key_index];
}

size_t key_index_of(std::string_view sort_key) {
    auto it = std::find(SORT_KEYS.begin(), SORT_KEYS.end(), sort_key);
    if (it == SORT_KEYS.end())
        throw std::invalid_argument("unknown sort key: " + std::string(sort_key));
    return size_t(it - SORT_KEYS.begin());
}

std::string utf8_key(const Value& entry, std::string_view key) {
    const Value* v = entry.as_object().find(key);
    if (!v) return {};
    if (v->is_string()) return std::string(v->as_string());
    return value_text(*v).toStdString();
}

}  // namespace

SongFilter::SongFilter(const std::vector<Value>& entries) : entries_(entries) { reset(); }

void SongFilter::reset() {
    slots_.assign(entries_.size(), Slot{});
    numbers_ready_ = 0;
    drop_orders();
}

void SongFilter::drop_orders() {
    for (auto& order : orders_) order.reset();
}

SongFilter::Slot& SongFilter::texts(size_t pos) {
    Slot& slot = slots_[pos];
    if (slot.texts_ready) return slot;
    const Value& entry = entries_[pos];
    if (!entry.is_object())
        throw FormatError("entry " + std::to_string(pos + 1) + " of the song table is not an object");
    slot.title = member_text(entry, "title");
    slot.haystack = (member_text(entry, "song_id") + u' ' + slot.title + u' ' +
                     member_text(entry, "artist"))
                        .toLower();
    slot.title_key = utf8_key(entry, "title");
    slot.artist_key = utf8_key(entry, "artist");
    slot.texts_ready = true;
    return slot;
}

std::int64_t SongFilter::song_number(size_t pos) {
    Slot& slot = slots_[pos];
    if (slot.number_ready) return slot.number;
    if (!entries_[pos].is_object())
        throw FormatError("entry " + std::to_string(pos + 1) + " of the song table is not an object");
    slot.number = entry_song_id(entries_[pos], 0);
    slot.number_ready = true;
    ++numbers_ready_;
    return slot.number;
}

bool SongFilter::try_number(size_t pos) {
    try {
        song_number(pos);
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

const QString& SongFilter::title(size_t pos) { return texts(pos).title; }

namespace {

// A total order (sort value, then position): sorting by it equals a stable sort by the value,
// ascending or descending, and lets one entry be moved by binary search.
template <class Slots>
bool ordered_before(const Slots& slots, std::uint32_t a, std::uint32_t b, KeySpec spec) {
    int c = 0;
    const auto& sa = slots[a];
    const auto& sb = slots[b];
    switch (spec.field) {
        case Field::SongId:
            c = sa.number < sb.number ? -1 : (sa.number > sb.number ? 1 : 0);
            break;
        case Field::Title:
            c = sa.title_key.compare(sb.title_key);
            break;
        case Field::Artist:
            c = sa.artist_key.compare(sb.artist_key);
            break;
    }
    if (c != 0) return spec.descending ? c > 0 : c < 0;
    return a < b;
}

}  // namespace

void SongFilter::sort_positions(std::vector<std::uint32_t>& positions, size_t key_index) {
    const KeySpec spec = spec_of(key_index);
    std::sort(positions.begin(), positions.end(), [&](std::uint32_t a, std::uint32_t b) {
        return ordered_before(slots_, a, b, spec);
    });
}

const std::vector<std::uint32_t>* SongFilter::presorted(size_t key_index) {
    if (orders_[key_index]) return &*orders_[key_index];
    const KeySpec spec = spec_of(key_index);
    const size_t n = entries_.size();
    for (size_t pos = 0; pos < n; ++pos) {
        texts(pos);
        if (spec.field == Field::SongId && !try_number(pos)) return nullptr;
    }
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    sort_positions(order, key_index);
    orders_[key_index] = std::move(order);
    return &*orders_[key_index];
}

std::vector<size_t> SongFilter::rebuild(QStringView search, std::string_view sort_key) {
    const size_t key_index = key_index_of(sort_key);
    if (slots_.size() != entries_.size()) reset();
    const QString keyword = trimmed(search).toLower();
    const auto matches = [&](size_t pos) {
        return keyword.isEmpty() || texts(pos).haystack.contains(keyword);
    };

    std::vector<size_t> rows;
    if (const auto* order = presorted(key_index)) {
        rows.reserve(order->size());
        if (keyword.isEmpty()) {
            rows.assign(order->begin(), order->end());
        } else {
            // Match in stored order (the haystacks lie in memory that way), then walk the
            // presorted order over the small table of results.
            matched_.assign(entries_.size(), 0);
            for (size_t pos = 0; pos < entries_.size(); ++pos) matched_[pos] = matches(pos);
            for (std::uint32_t pos : *order)
                if (matched_[pos]) rows.push_back(pos);
        }
        if (numbers_ready_ != slots_.size())
            for (size_t pos : rows) song_number(pos);
        return rows;
    }

    // Some song number fails: only the listed entries are converted, so a failing entry that
    // the keyword hides does not stop the list.
    std::vector<std::uint32_t> kept;
    for (size_t pos = 0; pos < entries_.size(); ++pos)
        if (matches(pos)) kept.push_back(std::uint32_t(pos));
    for (std::uint32_t pos : kept) song_number(pos);
    sort_positions(kept, key_index);
    rows.assign(kept.begin(), kept.end());
    return rows;
}

void SongFilter::entry_changed(size_t pos) {
    if (slots_[pos].number_ready) --numbers_ready_;
    slots_[pos] = Slot{};
    // Move the entry within each presorted order instead of sorting everything again: a
    // write-back happens on every row selection.
    for (size_t k = 0; k < orders_.size(); ++k) {
        auto& order = orders_[k];
        if (!order) continue;
        const KeySpec spec = spec_of(k);
        auto it = std::find(order->begin(), order->end(), std::uint32_t(pos));
        if (it != order->end()) order->erase(it);
        try {
            texts(pos);
            if (spec.field == Field::SongId && !try_number(pos)) {
                order.reset();
                continue;
            }
        } catch (const Error&) {
            order.reset();
            continue;
        }
        auto at = std::lower_bound(order->begin(), order->end(), std::uint32_t(pos),
                                   [&](std::uint32_t a, std::uint32_t b) {
                                       return ordered_before(slots_, a, b, spec);
                                   });
        order->insert(at, std::uint32_t(pos));
    }
}

void SongFilter::entry_inserted(size_t pos) {
    slots_.insert(slots_.begin() + std::ptrdiff_t(pos), Slot{});
    const bool appended = pos + 1 == entries_.size();
    if (!appended) {
        drop_orders();
        return;
    }
    for (auto& order : orders_)
        if (order) order->push_back(std::uint32_t(pos));
    // Put the new position where it belongs; entry_changed leaves every other one in place.
    entry_changed(pos);
}

void SongFilter::entry_removed(size_t pos) {
    if (slots_[pos].number_ready) --numbers_ready_;
    slots_.erase(slots_.begin() + std::ptrdiff_t(pos));
    for (auto& order : orders_) {
        if (!order) continue;
        std::erase(*order, std::uint32_t(pos));
        for (auto& p : *order)
            if (p > pos) --p;
    }
}

}  // namespace mde
