#pragma once
// What the merges write through: a workbook of named sheets of cells, built in
// memory and saved in one go. Each output format implements it; the engine
// knows nothing else of the format it writes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "formats/cell.h"

namespace formats {

// A failure to write the output: of its save, or of what a writer keeps on
// disk for it while a merge runs (the .xlsx writer's spool). The message is
// whole, in Chinese and naming the output; callers pass it on as it is,
// never as a fault of the input being read when it happened.
class SaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The formats a merge can write.
enum class OutputKind { Xls, Xlsx };

// The format's extension, as messages name it: ".xls", ".xlsx".
constexpr const char* extension_of(OutputKind kind) { return kind == OutputKind::Xls ? ".xls" : ".xlsx"; }

// The refusal of a text longer than one cell of `kind` holds: the writers'
// own, and the words of a reader that stops such a text before it is written.
inline std::string text_too_long_message(OutputKind kind) {
    return std::string("文本长度超过 ") + extension_of(kind) + " 格式上限 " + std::to_string(kMaxCellTextUnits) +
           " 个字符";
}

// What one output format can hold.
struct WriterLimits {
    std::uint32_t rows;
    std::uint32_t cols;
    std::size_t text_units;      // UTF-16 code units of one text cell
    std::size_t number_formats;  // number format codes of its own a workbook may carry
    OutputKind kind;
};

// A number format of the workbook being written, as number_format() gave it.
// kGeneralFormat leaves the choice to the writer: General for a number, the
// writer's own pattern for each kind of date.
using FormatId = std::uint16_t;
inline constexpr FormatId kGeneralFormat = 0;

// What both formats store for a column `chars` digits wide (set_column_width),
// in 1/256 of a digit: at most 255 characters, the widest Excel shows, plus
// the 5 pixels of margin Excel adds around the digits of its default font
// (7 pixels each).
constexpr unsigned stored_column_width(unsigned chars) { return (chars < 255 ? chars : 255) * 256 + 5 * 256 / 7; }

class SheetWriter {
public:
    virtual ~SheetWriter() = default;

    // A later write to the same cell replaces the earlier one. `format` counts
    // for number and date cells only. Throws std::runtime_error (Chinese) for
    // a place or a text past the limits, and SaveError where the writer keeps
    // rows on disk until the save and cannot write them there.
    virtual void write(std::uint32_t row, std::uint32_t col, const Cell& value, FormatId format) = 0;
    void write(std::uint32_t row, std::uint32_t col, const Cell& value) { write(row, col, value, kGeneralFormat); }
    // The same for a text cell, without making a Cell of it first.
    virtual void write_text(std::uint32_t row, std::uint32_t col, std::string_view utf8) = 0;

    // Shows column `col` `chars` characters wide, counted in the default
    // font's digits; the writer adds the margin the format puts around them.
    virtual void set_column_width(std::uint32_t col, unsigned chars) = 0;
};

class WorkbookWriter {
public:
    virtual ~WorkbookWriter() = default;

    // Throws std::runtime_error (Chinese) for a name the format refuses: empty,
    // over 31 characters, holding any of []:*?/\ or taken by another sheet,
    // letter case aside; and past the sheets a workbook holds (.xls: 65,535).
    //
    // The sheet returned stays valid, at the same address, as long as the
    // workbook lives: adding sheets and saving leave it in place.
    virtual SheetWriter& add_sheet(const std::string& name) = 0;
    // A sheet named as near to `wanted` as the format allows: characters a
    // name cannot hold become "_", the name is cut to 31 characters, and a
    // name already taken gets "(2)", "(3)" and so on.
    virtual SheetWriter& add_sheet_named_after(std::string_view wanted) = 0;

    // The id cells of the code `code` ("0.00%", "yyyy年m月d日") are written
    // with. The same code gives the same id. kGeneralFormat for "General",
    // and for every code once the workbook holds as many as it can.
    virtual FormatId number_format(std::string_view code) = 0;

    // Writes to a temporary file beside `path`, then renames it over `path`; a
    // failed save leaves `path` as it was, removes the temporary file and
    // throws SaveError.
    //
    // May be called more than once, with writes and new sheets between: each
    // save writes everything written so far, and writing may go on after it.
    virtual void save(const std::string& path) const = 0;

    virtual const WriterLimits& limits() const = 0;
};

}  // namespace formats
