#include "formats/writer/sheet_stream.h"

#include <cmath>
#include <cstring>

#include "formats/writer/styles.h"

namespace formats::xls {

namespace {

std::uint64_t bits_of(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

double from_bits(std::uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// What a reader makes of an RK value; used to prove an encoding exact.
double rk_value(std::uint32_t rk) {
    double v = (rk & 2) ? static_cast<double>(static_cast<std::int32_t>(rk) >> 2)
                        : from_bits(static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32);
    return (rk & 1) ? v / 100 : v;
}

// BOF: BIFF8 (0x0600), substream kind, build and year of the writing Excel
// version (97), no history flags, lowest BIFF version 6.
void write_bof(BiffStream& out, std::uint16_t kind) {
    RecordData r;
    r.u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(6);
    out.record(record::kBof, r);
}

// DIMENSIONS: first used row, last used row + 1, first used column, last used column + 1.
void write_dimensions(BiffStream& out, const CellRange& r) {
    RecordData d;
    if (r.empty) d.u32(0).u32(0).u16(0).u16(0).u16(0);
    else d.u32(r.first_row).u32(r.last_row + 1).u16(r.first_col).u16(r.last_col + 1).u16(0);
    out.record(record::kDimensions, d);
}

// WINDOW2: grid lines, headers, zeros, automatic grid colour and outline symbols
// shown (0x00B6); the first sheet is also selected (0x0200) and displayed (0x0400).
void write_window2(BiffStream& out, bool first_sheet) {
    RecordData w;
    w.u16(first_sheet ? 0x06B6 : 0x00B6).u16(0).u16(0).u16(0x40).u16(0).u16(0).u16(0).u16(0).u16(0);
    out.record(record::kWindow2, w);
}

class CellWriter {
public:
    explicit CellWriter(BiffStream& out) : out_(out) {}

    // RK (10 bytes of data) when exact, else NUMBER (14): row, column, XF, value.
    void number(std::uint16_t row, std::uint16_t col, std::uint16_t xf, double v) {
        if (!std::isfinite(v)) {  // a BIFF number cannot be NaN or infinite
            error(row, col, 0x24);
            return;
        }
        std::uint32_t rk;
        std::size_t n = head(row, col, xf);
        if (to_rk(v, rk)) {
            put32(n, rk);
            out_.record(record::kRk, buf_, n + 4);
            return;
        }
        const std::uint64_t b = bits_of(v);
        put32(n, static_cast<std::uint32_t>(b));
        put32(n + 4, static_cast<std::uint32_t>(b >> 32));
        out_.record(record::kNumber, buf_, n + 8);
    }

    // LABELSST: row, column, XF, index into the SST.
    void text(std::uint16_t row, std::uint16_t col, std::uint32_t sst) {
        const std::size_t n = head(row, col, kDefaultXf);
        put32(n, sst);
        out_.record(record::kLabelSst, buf_, n + 4);
    }

    // BOOLERR: row, column, XF, the value, then 0 for a boolean or 1 for an error code.
    void boolean(std::uint16_t row, std::uint16_t col, std::uint8_t v) { boolerr(row, col, v, 0); }
    void error(std::uint16_t row, std::uint16_t col, std::uint8_t code) { boolerr(row, col, code, 1); }

private:
    void boolerr(std::uint16_t row, std::uint16_t col, std::uint8_t v, std::uint8_t is_error) {
        const std::size_t n = head(row, col, kDefaultXf);
        buf_[n] = v;
        buf_[n + 1] = is_error;
        out_.record(record::kBoolErr, buf_, n + 2);
    }
    std::size_t head(std::uint16_t row, std::uint16_t col, std::uint16_t xf) {
        put16(0, row);
        put16(2, col);
        put16(4, xf);
        return 6;
    }
    void put16(std::size_t at, std::uint16_t v) {
        buf_[at] = v & 0xFF;
        buf_[at + 1] = v >> 8;
    }
    void put32(std::size_t at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    }

    BiffStream& out_;
    std::uint8_t buf_[16];
};

void write_cell(CellWriter& w, std::uint16_t row, std::uint16_t col, const StoredCell& c,
                const SharedStrings& strings) {
    switch (c.kind) {
        case CellKind::Empty: return;
        case CellKind::Text: w.text(row, col, strings.index_of(c.sst)); return;
        case CellKind::Number: w.number(row, col, kDefaultXf, c.number); return;
        case CellKind::Date: w.number(row, col, kDateXf, c.number); return;
        case CellKind::DateTime: w.number(row, col, kDateTimeXf, c.number); return;
        case CellKind::Time: w.number(row, col, kTimeXf, c.number); return;
        case CellKind::Boolean: w.boolean(row, col, c.code); return;
        case CellKind::Error: w.error(row, col, c.code); return;
    }
}

}  // namespace

bool to_rk(double v, std::uint32_t& rk) {
    const std::uint64_t want = bits_of(v);
    // Integers of 30 bits, straight or after multiplying by 100.
    for (std::uint32_t scaled = 0; scaled < 2; ++scaled) {
        const double x = scaled ? v * 100 : v;
        if (x >= -536870912.0 && x <= 536870911.0 && x == std::floor(x)) {
            const std::uint32_t cand = (static_cast<std::uint32_t>(static_cast<std::int32_t>(x)) << 2) | 2 | scaled;
            if (bits_of(rk_value(cand)) == want) {
                rk = cand;
                return true;
            }
        }
    }
    // The upper 30 bits of the double, straight or after multiplying by 100.
    for (std::uint32_t scaled = 0; scaled < 2; ++scaled) {
        const double x = scaled ? v * 100 : v;
        const std::uint32_t cand = static_cast<std::uint32_t>(bits_of(x) >> 32) & 0xFFFFFFFCu;
        if ((bits_of(x) & 0x3FFFFFFFFull) == 0 && bits_of(rk_value(cand | scaled)) == want) {
            rk = cand | scaled;
            return true;
        }
    }
    return false;
}

void write_sheet(BiffStream& out, const CellStore& cells, const SharedStrings& strings, bool first_sheet) {
    write_bof(out, 0x0010);
    write_dimensions(out, cells.used_range());
    CellWriter w(out);
    for (std::size_t r = 0; r < cells.row_count(); ++r) {
        const auto row = cells.row(r);
        for (std::size_t c = 0; c < row.size(); ++c)
            write_cell(w, static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(c), row[c], strings);
    }
    write_window2(out, first_sheet);
    out.record(record::kEof, nullptr, 0);
}

}  // namespace formats::xls
