#pragma once
// One worksheet's cells on their way into the package. Rows are held until
// the sheet has moved past them, then turned into XML and compressed into
// the spool; the first rows stay in memory until the save, since a merge may
// still add a header cell to them. A cell that arrives for a row already
// compressed is kept aside and merged in at the save, which then has to
// inflate that sheet's data once more: correct for any order of writes, and
// cheap for the order in which merges write.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/xlsx_writer/deflate_piece.h"
#include "formats/xlsx_writer/spool.h"
#include "formats/xlsx_writer/zip_writer.h"

namespace formats::xlsx_writer {

// The cells written to one row so far, as XML, in the order written.
struct RowCells {
    struct Fragment {
        std::uint32_t col;
        std::size_t begin, size;  // in xml; size 0 for an emptied cell
    };
    std::string xml;
    std::vector<Fragment> cells;
    bool ordered = true;  // columns strictly ascending as written

    // Appends the row element, its cells by column, a later write to a
    // column replacing an earlier one; nothing when no cell holds a value.
    void emit(std::string& out, std::uint32_t row) const;
};

class SheetData {
public:
    // Rows kept in memory until the save: a header row of a merge lies among them.
    static constexpr std::uint32_t kHeadRows = 64;

    // `batch`: room for XML on its way to a piece, shared by the sheets of a workbook.
    SheetData(Spool& spool, PieceCompressor& compressor, std::string& batch)
        : spool_(spool), compressor_(compressor), batch_(batch) {}
    SheetData(const SheetData&) = delete;
    SheetData& operator=(const SheetData&) = delete;

    // Where the XML of cell (row, col) is to be appended, as a fragment of its
    // row: call done() right after appending it.
    std::string& begin_cell(std::uint32_t row, std::uint32_t col);
    void done();

    // Compresses every row held that a merge is no longer expected to add to.
    void flush_all();

    void set_width(std::uint32_t col, unsigned chars);

    // Writes the sheet's part: `selected` for the workbook's first sheet.
    void write_part(ZipWriter& zip, const std::string& name, bool selected);

private:
    void flush(bool everything);
    void compress_batch(std::string& batch);
    void merge_late_cells();

    Spool& spool_;
    PieceCompressor& compressor_;
    std::string& batch_;
    std::map<std::uint32_t, RowCells> rows_;  // rows below body_from_, and rows from flushed_to_ on
    std::map<std::uint32_t, RowCells> late_;  // cells for rows already compressed
    std::vector<Piece> body_;                 // rows body_from_ .. flushed_to_ - 1
    std::uint32_t body_from_ = kHeadRows;
    std::uint32_t flushed_to_ = kHeadRows;
    std::size_t pending_bytes_ = 0;  // XML held for rows from body_from_ on
    std::size_t row_bytes_ = 0;      // the XML of a row flushed lately
    RowCells* open_ = nullptr;
    std::uint32_t open_row_ = 0, open_col_ = 0;
    std::size_t open_begin_ = 0;
    bool open_counts_ = false;
    bool any_ = false;
    std::uint32_t min_row_ = 0, max_row_ = 0, min_col_ = 0, max_col_ = 0;
    std::vector<unsigned> widths_;  // characters by column, 0 for the default
};

}  // namespace formats::xlsx_writer
