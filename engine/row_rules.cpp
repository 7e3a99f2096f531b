#include "engine/row_rules.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <variant>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace engine_detail {

namespace {

bool blank_byte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text without blanks (also the ideographic and no-break spaces) and with
// ASCII letters folded, into `out`, to at most `room` bytes: "合　计" and
// "合 计", spaced out to line up with longer labels, mark totals just as
// "合计" does. Only the opening matters for longer texts; a label is short.
std::string_view folded(std::string_view s, char* out, std::size_t room) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size() && n < room;) {
        if (blank_byte(s[i])) {
            ++i;
        } else if (s.substr(i).starts_with("\u3000")) {
            i += 3;
        } else if (s.substr(i).starts_with("\u00A0")) {
            i += 2;
        } else {
            const char c = s[i++];
            out[n++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        }
    }
    return {out, n};
}

}  // namespace

bool is_total_label(std::string_view text) {
    static constexpr std::array<std::string_view, 9> kWhole = {
        "合计", "总计", "小计", "本页合计", "累计", "总合计", "total", "subtotal", "grandtotal"};
    static constexpr std::array<std::string_view, 4> kOpening = {"合计：", "总计：", "合计:", "总计:"};
    // Most first cells are names, numbers or dates: told apart by their
    // first byte without folding them. Every label opens with 合, 总, 小,
    // 本 or 累 (lead bytes E5 to E7), a letter t, s or g, or a blank.
    if (text.empty()) return false;
    switch (static_cast<unsigned char>(text[0])) {
        case 0xE5: case 0xE6: case 0xE7: case 0xE3: case 0xC2:
        case 't': case 'T': case 's': case 'S': case 'g': case 'G':
        case ' ': case '\t': case '\r': case '\n': break;
        default: return false;
    }
    char buffer[16];
    const std::string_view s = folded(text, buffer, sizeof buffer);
    if (std::find(kWhole.begin(), kWhole.end(), s) != kWhole.end()) return true;
    return std::any_of(kOpening.begin(), kOpening.end(), [&](std::string_view o) { return s.starts_with(o); });
}

formats::Cell cell_of_other(const CellValue& value) {
    using K = CellValue::Kind;
    switch (value.kind) {
        case K::Text: return std::string(value.text);
        case K::Number: return value.number;
        case K::Bool: return value.number != 0;
        case K::Error: return formats::CellError{static_cast<formats::ErrorCode>(value.number)};
        case K::Date: return formats::DateTime{value.number, formats::DateKind::Date};
        case K::DateTime: return formats::DateTime{value.number, formats::DateKind::DateTime};
        case K::Time: return formats::DateTime{value.number, formats::DateKind::Time};
    }
    return {};
}

void JudgedRow::grow_values() {
    capacity_ = capacity_ == 0 ? 64 : 2 * capacity_;
    values_.resize(capacity_);
}

void JudgedRow::grow_bytes(std::size_t more) {
    bytes_.resize(std::max(bytes_.size() * 2, used_ + more + 1024));
}

void JudgedRow::keep_last_of_each_column() {
    const auto by_column = [](const Value& a, const Value& b) { return a.col < b.col; };
    const auto same_or_before = [](const Value& a, const Value& b) { return a.col >= b.col; };
    const auto end = values_.begin() + static_cast<std::ptrdiff_t>(count_);
    if (std::adjacent_find(values_.begin(), end, same_or_before) == end) return;
    std::stable_sort(values_.begin(), end, by_column);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        if (i + 1 < count_ && values_[i + 1].col == values_[i].col) continue;
        if (kept != i) values_[kept] = values_[i];
        ++kept;
    }
    count_ = kept;
    next_id_ = 0;
    for (const Value& v : values()) next_id_ = std::max(next_id_, std::uint64_t{v.id} + 1);
}

std::pair<std::uint64_t, std::uint64_t> JudgedRow::hash() {
    std::string_view bytes(bytes_.data(), used_);
    if (!in_order_) {
        // Rare: a column given twice, or with aligned headers a file whose
        // columns lie in another order than the output's. The layout of
        // each value is moved to its output column's place.
        order_.clear();
        for (const Value& v : values()) order_.push_back(&v);
        std::sort(order_.begin(), order_.end(), [](const Value* a, const Value* b) { return a->id < b->id; });
        sorted_.clear();
        for (const Value* v : order_) {
            const std::size_t from = v->kind == CellValue::Kind::Text ? v->at - 9 : 0;
            if (v->kind == CellValue::Kind::Text) {
                sorted_.insert(sorted_.end(), bytes_.data() + from, bytes_.data() + v->at + v->size);
            } else {
                char head[kNumberBytes];
                put_number(head, v->id, v->kind, v->number);
                sorted_.insert(sorted_.end(), head, head + kNumberBytes);
            }
        }
        bytes = {sorted_.data(), sorted_.size()};
    }
    const XXH128_hash_t h = XXH3_128bits(bytes.data(), bytes.size());
    return {h.low64, h.high64};
}

bool RowHashes::insert(std::uint64_t low, std::uint64_t high) {
    // All-zero marks a free slot; a row hashing to it takes another value.
    if (low == 0 && high == 0) low = 1;
    if ((size_ + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = low & mask;; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (s.low == 0 && s.high == 0) {
            s = {low, high};
            ++size_;
            return true;
        }
        if (s.low == low && s.high == high) return false;
    }
}

void RowHashes::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.low == 0 && s.high == 0) continue;
        std::size_t i = s.low & mask;
        while (slots_[i].low != 0 || slots_[i].high != 0) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

RowRules::RowRules(const MergeOptions& options, int n, MergeReport* report)
    : drop_totals_(options.drop_totals),
      dedupe_(options.dedupe),
      align_(options.align_headers && n >= 1),
      sums_(report != nullptr && n >= 1),
      report_(report) {}

std::uint32_t RowRules::column_id(const std::string& header, std::uint32_t occurrence) {
    std::vector<std::uint32_t>& ids = ids_[header];
    while (ids.size() <= occurrence) ids.push_back(next_id_++);
    return ids[occurrence];
}

FileRows::FileRows(RowRules& rules, std::size_t data_start, ReportEntry* entry)
    : rules_(rules), aligned_(rules.align_), data_start_(data_start), entry_(entry) {
    row_.lay_out(rules.dedupe_);
}

void FileRows::header(std::uint32_t col, std::string key) {
    if (header_.size() <= col) header_.resize(std::size_t{col} + 1);
    header_[col] = std::move(key);
}

std::uint32_t FileRows::map_id(std::uint32_t col) {
    // As the aligned placement maps them: the k-th column of a header text
    // goes under the k-th output column of that text; columns past the
    // header row have none and go in order.
    while (ids_.size() <= col) {
        const std::size_t c = ids_.size();
        const std::string text = c < header_.size() ? header_[c] : std::string();
        ids_.push_back(rules_.column_id(text, occurrences_[text]++));
    }
    return ids_[col];
}

ColumnSum& FileRows::sum_of(std::uint32_t id) {
    ColumnSum& sum = rules_.report_->columns(id + 1)[id];
    if (entry_->sums.size() <= id) entry_->sums.resize(std::size_t{id} + 1, 0.0);
    return sum;
}

FileRows::Verdict FileRows::judge() {
    JudgedRow& row = row_;
    if (!row.in_order_) row.keep_last_of_each_column();
    if (row.empty()) return Verdict::Keep;
    const JudgedRow::Value& first = row.values_.front();
    if (rules_.drop_totals_ && first.kind == CellValue::Kind::Text && is_total_label(row.text(first))) {
        ++totals_;
        return Verdict::Total;
    }
    if (!rules_.dedupe_ && !(rules_.sums_ && entry_)) return Verdict::Keep;
    if (rules_.dedupe_) {
        const auto [low, high] = row.hash();
        if (!rules_.hashes_.insert(low, high)) {
            ++duplicates_;
            return Verdict::Duplicate;
        }
    }
    if (rules_.sums_ && entry_) {
        const auto widest = static_cast<std::uint32_t>(row.next_id_ - 1);
        std::vector<ColumnSum>& columns = rules_.report_->columns(std::size_t{widest} + 1);
        if (entry_->sums.size() <= widest) entry_->sums.resize(std::size_t{widest} + 1, 0.0);
        double* sums = entry_->sums.data();
        for (const JudgedRow::Value& v : row.values()) {
            ColumnSum& sum = columns[v.id];
            if (v.kind != CellValue::Kind::Number) {
                sum.numbers_only = false;
                continue;
            }
            sum.any_number = true;
            sum.total += v.number;
            sums[v.id] += v.number;
        }
    }
    return Verdict::Keep;
}

void FileRows::late_value(std::uint32_t col) {
    if (rules_.sums_ && entry_) sum_of(id_of(col)).numbers_only = false;
}

void FileRows::finish(std::size_t rows_read) {
    if (!entry_) return;
    entry_->read = rows_read;
    entry_->totals = totals_;
    entry_->duplicates = duplicates_;
    if (!rules_.sums_ || data_start_ == 0 || rows_read < data_start_) return;
    entry_->header_row = true;
    for (std::uint32_t c = 0; c < header_.size(); ++c) {
        if (header_[c].empty()) continue;
        ColumnSum& sum = sum_of(id_of(c));
        if (sum.files == 0 && sum.header.empty()) sum.header = header_[c];
        if (sum.header == header_[c]) ++sum.files;
        else sum.same_header = false;
    }
}

}  // namespace engine_detail
