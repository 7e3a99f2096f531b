#pragma once
// How wide each column of a sheet must be to show its values whole, measured
// as the cells are written: in characters of the default font's digits, a
// CJK character counting as two, and never more than 60, so that one long
// remark does not push the rest of the sheet out of sight.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/cell.h"
#include "formats/workbook_writer.h"

namespace formats {

// The characters a text takes on screen: its widest line, with East Asian
// wide characters counting as two.
unsigned shown_width(std::string_view utf8);
// The characters a number takes in Excel's General format, which shows at
// most 11 (rounded, or in scientific form beyond that).
unsigned general_width(double v);
// The digits' room a number or date serial takes shown with the format
// `code`, so that no font shows "###" in its place: an estimate from the
// code's digits, literals and date parts, each at its own width (a "%" is
// nearly two digits wide, a "," half of one), with some room to spare. For
// tests; the merges measure through FormatMeasure, below.
unsigned formatted_width(double v, std::string_view code);

// The same, with the code taken apart once for many values.
class FormatMeasure {
public:
    explicit FormatMeasure(std::string_view code);
    unsigned width(double v) const;

private:
    struct Section {
        bool general = false, digits = false, grouping = false, percent = false, scientific = false;
        // Of a digit, taken by what the section shows besides the number's
        // digits, with the room to spare (see the constructor).
        unsigned tenths = 0;
        unsigned int_placeholders = 0, decimals = 0;
    };
    static Section section_of(std::string_view section);

    Section positive_, negative_, zero_;
};

class ColumnWidths {
public:
    static constexpr unsigned kMaxWidth = 60;

    // Cheap for most cells: no text can show wider than its byte count, so
    // one no longer than the widest so far is passed over unmeasured.
    void text(std::uint32_t col, std::string_view utf8) {
        if (col < widest_.size() && (utf8.size() <= widest_[col] || widest_[col] == kMaxWidth)) return;
        widen(col, shown_width(utf8));
    }
    // `format`: the number format the cell is written with, taken apart; null
    // for the writer's own (General, or its date patterns).
    void value(std::uint32_t col, const Cell& v, const FormatMeasure* format = nullptr);

    // Sets the width of every column that holds anything to show.
    void apply(SheetWriter& sheet) const;
    unsigned width(std::uint32_t col) const { return col < widest_.size() ? widest_[col] : 0; }

private:
    // Inline, so that the many values no wider than the widest so far cost no call.
    void widen(std::uint32_t col, unsigned w) {
        if (w > width(col)) grow(col, w);
    }
    void grow(std::uint32_t col, unsigned width);
    std::vector<std::uint8_t> widest_;
};

}  // namespace formats
