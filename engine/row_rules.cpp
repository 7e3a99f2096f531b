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
// ASCII letters folded: "合　计" and "合 计", spaced out to line up with longer
// labels, mark totals just as "合计" does.
std::string folded(std::string_view s, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < s.size() && out.size() <= limit;) {
        if (blank_byte(s[i])) {
            ++i;
        } else if (s.substr(i).starts_with("\u3000")) {
            i += 3;
        } else if (s.substr(i).starts_with("\u00A0")) {
            i += 2;
        } else {
            const char c = s[i++];
            out += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        }
    }
    return out;
}

}  // namespace

bool is_total_label(std::string_view text) {
    static constexpr std::array<std::string_view, 9> kWhole = {
        "合计", "总计", "小计", "本页合计", "累计", "总合计", "total", "subtotal", "grandtotal"};
    static constexpr std::array<std::string_view, 4> kOpening = {"合计：", "总计：", "合计:", "总计:"};
    // Only the opening matters for the longer texts; a label is short.
    const std::string s = folded(text, 16);
    if (std::find(kWhole.begin(), kWhole.end(), s) != kWhole.end()) return true;
    return std::any_of(kOpening.begin(), kOpening.end(), [&](std::string_view o) { return s.starts_with(o); });
}

CellValue value_of(const formats::Cell& cell) {
    return std::visit(
        [](const auto& v) -> CellValue {
            using T = std::decay_t<decltype(v)>;
            using K = CellValue::Kind;
            if constexpr (std::is_same_v<T, std::string>) return {K::Text, 0, v};
            else if constexpr (std::is_same_v<T, double>) return {K::Number, v, {}};
            else if constexpr (std::is_same_v<T, bool>) return {K::Bool, v ? 1.0 : 0.0, {}};
            else if constexpr (std::is_same_v<T, formats::CellError>) return {K::Error, static_cast<double>(v.code), {}};
            else if constexpr (std::is_same_v<T, formats::DateTime>)
                return {v.kind == formats::DateKind::Date       ? K::Date
                        : v.kind == formats::DateKind::DateTime ? K::DateTime
                                                                : K::Time,
                        v.serial, {}};
            else return {};
        },
        cell);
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
    : rules_(rules), data_start_(data_start), entry_(entry) {}

void FileRows::header(std::uint32_t col, std::string key) {
    if (header_.size() <= col) header_.resize(std::size_t{col} + 1);
    header_[col] = std::move(key);
}

std::uint32_t FileRows::id_of(std::uint32_t col) {
    if (!rules_.align_) return col;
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
    ColumnSum& sum = rules_.report_->column(id);
    if (entry_->sums.size() <= id) entry_->sums.resize(std::size_t{id} + 1, 0.0);
    return sum;
}

FileRows::Verdict FileRows::judge(std::span<const RowCell> cells) {
    if (cells.empty()) return Verdict::Keep;
    if (rules_.drop_totals_ && cells.front().value.kind == CellValue::Kind::Text &&
        is_total_label(cells.front().value.text)) {
        ++totals_;
        return Verdict::Total;
    }
    if (rules_.dedupe_) {
        // The row as placed, in the order of its output columns: with
        // aligned headers two files may hold the same row in other orders.
        std::string& bytes = rules_.scratch_;
        bytes.clear();
        std::vector<std::pair<std::uint32_t, const CellValue*>> placed;
        placed.reserve(cells.size());
        for (const RowCell& c : cells) placed.emplace_back(id_of(c.col), &c.value);
        if (rules_.align_) std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [id, v] : placed) {
            char head[5];
            std::memcpy(head, &id, 4);
            head[4] = static_cast<char>(v->kind);
            bytes.append(head, 5);
            if (v->kind == CellValue::Kind::Text) {
                const auto size = static_cast<std::uint32_t>(v->text.size());
                bytes.append(reinterpret_cast<const char*>(&size), 4);
                bytes.append(v->text);
            } else {
                // -0 shows and sums as 0.
                const double x = v->number == 0 ? 0.0 : v->number;
                bytes.append(reinterpret_cast<const char*>(&x), sizeof x);
            }
        }
        const XXH128_hash_t h = XXH3_128bits(bytes.data(), bytes.size());
        if (!rules_.hashes_.insert(h.low64, h.high64)) {
            ++duplicates_;
            return Verdict::Duplicate;
        }
    }
    if (rules_.sums_ && entry_)
        for (const RowCell& c : cells) {
            const std::uint32_t id = id_of(c.col);
            ColumnSum& sum = sum_of(id);
            if (c.value.kind != CellValue::Kind::Number) {
                sum.numbers_only = false;
                continue;
            }
            sum.any_number = true;
            sum.total += c.value.number;
            entry_->sums[id] += c.value.number;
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
