// The song list's filter and sort: song numbers, packed lower-case search texts, presorted orders.
#include "editor/song_filter.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "database/song_document.h"
#include "database/song_id.h"
#include "database/song_texts.h"
#include "editor/window_texts.h"
#include "json/errors.h"
#include "json/json_value.h"
#include "json/json_writer.h"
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
        {Field::SongId, false}, {Field::SongId, true},  {Field::Title, false},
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

const Key& key_of(Field field) {
    static const Key title("title");
    static const Key artist("artist");
    return field == Field::Title ? title : artist;
}

// The UTF-8 text an entry sorts by (byte order is code point order): a stored text as it is,
// without a copy; any other value as the list shows it, made in scratch.
std::string_view sort_text(const Object& entry, Field field, std::string& scratch) {
    const Value* v = entry.find(key_of(field));
    if (!v) return {};
    if (v->is_string()) return v->as_string();
    scratch = value_text(*v).toStdString();
    return scratch;
}

}  // namespace

SongFilter::SongFilter(const std::vector<Value>& entries) : entries_(entries) { reset(); }

SongFilter::SongFilter(const SongDocument& document) : SongFilter(document.entries()) {
    const SongDocument* d = &document;
    connections_ = {
        QObject::connect(d, &SongDocument::entries_reset, [this] { reset(); }),
        QObject::connect(d, &SongDocument::entry_replaced,
                         [this](qsizetype pos) { entry_changed(size_t(pos)); }),
        QObject::connect(d, &SongDocument::entry_inserted,
                         [this](qsizetype pos) { entry_inserted(size_t(pos)); }),
        QObject::connect(d, &SongDocument::entry_removed,
                         [this](qsizetype pos) { entry_removed(size_t(pos)); }),
        QObject::connect(
            d, &SongDocument::entries_reordered,
            [this](const std::vector<size_t>& moved_to) { entries_reordered(moved_to); }),
    };
}

SongFilter::~SongFilter() {
    for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
}

void SongFilter::reset() {
    spans_.assign(entries_.size(), Span{});
    numbers_.assign(entries_.size(), 0);
    numbers_ready_ = 0;
    // The search texts are made again when a keyword is next typed; until then they take
    // no memory.
    std::vector<char16_t>().swap(haystack_text_);
    haystack_live_ = 0;
    drop_orders();
}

void SongFilter::drop_orders() {
    for (auto& order : orders_) order.reset();
}

const Object& SongFilter::object_at(size_t pos) const {
    const Value& entry = entries_[pos];
    if (!entry.is_object())
        throw FormatError(entry_wording(ERR_LIST_ENTRY_NOT_OBJECT, pos).toStdString());
    return entry.as_object();
}

QStringView SongFilter::haystack(size_t pos) {
    Span& span = spans_[pos];
    if (!span.haystack_ready) {
        const Value& entry = entries_[pos];
        object_at(pos);
        const QString text = (member_text(entry, "song_id") + u' ' + member_text(entry, "title") +
                              u' ' + member_text(entry, "artist"))
                                 .toLower();
        // Edits abandon old texts; once they outweigh the live ones the buffer is packed, so
        // it never holds more than twice what the entries need.
        if (haystack_text_.size() - haystack_live_ > haystack_live_) compact_haystacks();
        span.start = haystack_text_.size();
        span.length = std::uint32_t(text.size());
        span.haystack_ready = true;
        haystack_text_.insert(haystack_text_.end(), text.utf16(), text.utf16() + text.size());
        haystack_live_ += span.length;
    }
    return QStringView(haystack_text_.data() + span.start, qsizetype(span.length));
}

void SongFilter::compact_haystacks() {
    std::vector<char16_t> packed;
    packed.reserve(haystack_live_ + haystack_live_ / 8);
    for (Span& span : spans_) {
        if (!span.haystack_ready) continue;
        const auto from = haystack_text_.begin() + std::ptrdiff_t(span.start);
        span.start = packed.size();
        packed.insert(packed.end(), from, from + span.length);
    }
    haystack_text_ = std::move(packed);
}

void SongFilter::forget(size_t pos) {
    Span& span = spans_[pos];
    if (span.number_ready) --numbers_ready_;
    if (span.haystack_ready) haystack_live_ -= span.length;
    span = Span{};
}

std::int64_t SongFilter::song_number(size_t pos) {
    Span& span = spans_[pos];
    if (span.number_ready) return numbers_[pos];
    object_at(pos);
    numbers_[pos] = entry_song_id(entries_[pos], 0);
    span.number_ready = true;
    ++numbers_ready_;
    return numbers_[pos];
}

bool SongFilter::try_number(size_t pos) {
    try {
        song_number(pos);
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

QString SongFilter::title(size_t pos) const {
    object_at(pos);
    return member_text(entries_[pos], "title");
}

// A total order (sort value, then position): sorting by it equals a stable sort by the value,
// ascending or descending, and lets one entry be moved by binary search.
bool SongFilter::ordered_before(std::uint32_t a, std::uint32_t b, size_t key_index) const {
    const KeySpec spec = spec_of(key_index);
    int c = 0;
    if (spec.field == Field::SongId) {
        const std::int64_t na = numbers_[a], nb = numbers_[b];
        c = na < nb ? -1 : (na > nb ? 1 : 0);
    } else {
        std::string scratch_a, scratch_b;
        c = sort_text(object_at(a), spec.field, scratch_a)
                .compare(sort_text(object_at(b), spec.field, scratch_b));
    }
    if (c != 0) return spec.descending ? c > 0 : c < 0;
    return a < b;
}

void SongFilter::sort_positions(std::vector<std::uint32_t>& positions, size_t key_index) {
    std::sort(positions.begin(), positions.end(),
              [&](std::uint32_t a, std::uint32_t b) { return ordered_before(a, b, key_index); });
}

const std::vector<std::uint32_t>* SongFilter::presorted(size_t key_index) {
    if (orders_[key_index]) return &*orders_[key_index];
    const bool by_number = spec_of(key_index).field == Field::SongId;
    const size_t n = entries_.size();
    for (size_t pos = 0; pos < n; ++pos) {
        if (!by_number)
            object_at(pos);
        else if (!try_number(pos))
            return nullptr;
    }
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    sort_positions(order, key_index);
    orders_[key_index] = std::move(order);
    return &*orders_[key_index];
}

std::vector<size_t> SongFilter::rebuild(QStringView search, std::string_view sort_key) {
    const size_t key_index = key_index_of(sort_key);
    if (spans_.size() != entries_.size()) reset();
    const QString keyword = trimmed(search).toLower();
    const auto matches = [&](size_t pos) {
        return keyword.isEmpty() || haystack(pos).contains(keyword);
    };

    std::vector<size_t> rows;
    if (const auto* order = presorted(key_index)) {
        rows.reserve(order->size());
        if (keyword.isEmpty()) {
            rows.assign(order->begin(), order->end());
        } else {
            // Match in stored order (the search texts lie in memory that way), then walk the
            // presorted order over the small table of results.
            matched_.assign(entries_.size(), 0);
            for (size_t pos = 0; pos < entries_.size(); ++pos) matched_[pos] = matches(pos);
            for (std::uint32_t pos : *order)
                if (matched_[pos]) rows.push_back(pos);
        }
        if (numbers_ready_ != spans_.size())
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
    forget(pos);
    // Move the entry within each presorted order instead of sorting everything again: a
    // write-back happens on every row selection.
    for (size_t k = 0; k < orders_.size(); ++k) {
        auto& order = orders_[k];
        if (!order) continue;
        auto it = std::find(order->begin(), order->end(), std::uint32_t(pos));
        if (it != order->end()) order->erase(it);
        try {
            object_at(pos);
            if (spec_of(k).field == Field::SongId && !try_number(pos)) {
                order.reset();
                continue;
            }
        } catch (const Error&) {
            order.reset();
            continue;
        }
        auto at = std::lower_bound(
            order->begin(), order->end(), std::uint32_t(pos),
            [&](std::uint32_t a, std::uint32_t b) { return ordered_before(a, b, k); });
        order->insert(at, std::uint32_t(pos));
    }
}

void SongFilter::entry_inserted(size_t pos) {
    spans_.insert(spans_.begin() + std::ptrdiff_t(pos), Span{});
    numbers_.insert(numbers_.begin() + std::ptrdiff_t(pos), 0);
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
    forget(pos);
    spans_.erase(spans_.begin() + std::ptrdiff_t(pos));
    numbers_.erase(numbers_.begin() + std::ptrdiff_t(pos));
    for (auto& order : orders_) {
        if (!order) continue;
        std::erase(*order, std::uint32_t(pos));
        for (auto& p : *order)
            if (p > pos) --p;
    }
}

void SongFilter::entries_reordered(const std::vector<size_t>& moved_to) {
    // Numbers and search texts go with their entries; the texts stay where they lie.
    std::vector<Span> spans(spans_.size());
    std::vector<std::int64_t> numbers(numbers_.size());
    for (size_t old = 0; old < moved_to.size(); ++old) {
        spans[moved_to[old]] = spans_[old];
        numbers[moved_to[old]] = numbers_[old];
    }
    spans_ = std::move(spans);
    numbers_ = std::move(numbers);
    // Equal sort values are ordered by position, and the positions have changed.
    drop_orders();
}

}  // namespace mde
