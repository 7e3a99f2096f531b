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
#include "formats/cell_sink.h"

namespace engine_detail {

// `Next` is the placement's own class, so that handing a value on costs a
// plain call; a StackStreamer takes a kept row whole.
template <class Next>
class RowBuffer final : public formats::CellSink {
public:
    // `next` and `rows` must outlive this; `numbers` as CellChoices::numbers,
    // for judging a field as the placement will write it.
    RowBuffer(Next& next, FileRows& rows, bool numbers) : to_(next), rows_(rows), numbers_(numbers) {}
    void cell(std::uint32_t row, std::uint32_t col, formats::Cell&& value) override;
    void text(std::uint32_t row, std::uint32_t col, std::string_view utf8) override;
    void field(std::uint32_t row, std::uint32_t col, std::string_view utf8) override;
    bool wants_formats() const override { return to_.wants_formats(); }
    void formatted(std::uint32_t row, std::uint32_t col, formats::Cell&& value, std::string_view code) override;
    // After the reader: judges and hands on the last row, and tells `rows`
    // how many the file had.
    void finish();

private:
    enum class Route { Hold, Pass, Drop };
    // Where a cell that is not one of the held row goes; for Pass, `to` is
    // the row it moves to.
    Route route(std::uint32_t row, std::uint32_t col, std::uint32_t& to);
    bool held_row(std::uint32_t row) const { return row == held_; }
    bool holding() const { return held_ != UINT64_MAX; }
    void hold(std::uint32_t row, std::uint32_t col, const CellValue& value, Given given, std::uint32_t at = 0,
              std::uint32_t size = 0, const char* code = nullptr);
    void hold_field(std::uint32_t row, std::uint32_t col, std::string_view utf8);
    [[gnu::noinline]] void cell_elsewhere(std::uint32_t row, std::uint32_t col, formats::Cell&& value);
    [[gnu::noinline]] void text_elsewhere(std::uint32_t row, std::uint32_t col, std::string_view utf8);
    [[gnu::noinline]] void formatted_elsewhere(std::uint32_t row, std::uint32_t col, formats::Cell&& value,
                                               std::string_view code);
    void flush();

    Next& to_;
    FileRows& rows_;
    bool numbers_;
    std::size_t rows_read_ = 0;
    std::uint32_t row_ = 0;   // the row held
    std::uint64_t held_ = UINT64_MAX;  // row_ while holding: one comparison per value
    std::uint32_t next_ = 0;  // rows before it are judged
    std::string fields_;  // the texts of the held fields read as numbers
    std::vector<std::uint32_t> left_out_;  // source rows, in increasing order
};

}  // namespace engine_detail
