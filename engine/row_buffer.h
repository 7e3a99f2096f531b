#pragma once
// Holds each data row a reader hands over until the row is whole, so that
// FileRows can judge it before any of its cells is written; then hands the
// row on to the placement, or leaves it out. The rows after one left out
// move up, so that the placement sees a sheet without it. Header rows go on
// at once. Only a merge that judges rows pays for this.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/row_rules.h"
#include "engine/sheet_rows.h"
#include "formats/cell_sink.h"

namespace engine_detail {

class RowBuffer final : public formats::CellSink {
public:
    // `next` and `rows` must outlive this; `numbers` as CellChoices::numbers,
    // for judging a field as the placement will write it.
    RowBuffer(formats::CellSink& next, FileRows& rows, bool numbers) : to_(next), rows_(rows), numbers_(numbers) {}
    void cell(std::uint32_t row, std::uint32_t col, formats::Cell&& value) override;
    void text(std::uint32_t row, std::uint32_t col, std::string_view utf8) override;
    void field(std::uint32_t row, std::uint32_t col, std::string_view utf8) override;
    bool wants_formats() const override { return to_.wants_formats(); }
    void formatted(std::uint32_t row, std::uint32_t col, formats::Cell&& value, std::string_view code) override;
    // After the reader: judges and hands on the last row, and tells `rows`
    // how many the file had.
    void finish();

private:
    enum class Call : std::uint8_t { Cell, Text, Field, Formatted };
    struct Held {
        std::uint32_t col;
        Call call;
        // Texts and fields: their bytes in `texts_`; cells: their place in `cells_`.
        std::uint32_t at, size;
        std::string_view code;  // kept by the reader until the read ends
    };
    // Whether the cell at `row` goes straight on, at the row it moves to.
    bool passes(std::uint32_t row, std::uint32_t col, std::uint32_t& to);
    void hold(std::uint32_t row, const Held& held);
    void hold_cell(std::uint32_t row, std::uint32_t col, Call call, formats::Cell&& value, std::string_view code);
    void flush();
    void hand_on(std::uint32_t row, Held& held);
    void hold_text(std::uint32_t row, std::uint32_t col, Call call, std::string_view utf8);
    std::string_view text_of(const Held& held) const { return std::string_view(texts_).substr(held.at, held.size); }

    formats::CellSink& to_;
    FileRows& rows_;
    bool numbers_;
    std::size_t rows_read_ = 0;
    bool holding_ = false;
    std::uint32_t row_ = 0;   // the row held
    std::uint32_t next_ = 0;  // rows before it are judged
    std::vector<Held> held_;
    // The held row's texts and other values, reused row after row.
    std::string texts_;
    std::vector<formats::Cell> cells_;
    std::vector<RowCell> judged_;
    std::vector<std::uint32_t> left_out_;  // source rows, in increasing order
};

}  // namespace engine_detail
