// The public writer: sheets of compact cells plus one shared string table,
// turned into a Workbook stream only when saved.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/save/atomic_save.h"
#include "formats/sheet_name.h"
#include "formats/xls_writer/cell_store.h"
#include "formats/xls_writer/cfb_container.h"
#include "formats/xls_writer/globals_stream.h"
#include "formats/xls_writer/number_formats.h"
#include "formats/xls_writer/sheet_stream.h"
#include "formats/xls_writer/sst.h"
#include "formats/xls_writer/styles.h"
#include "formats/xls_writer.h"

namespace formats {

namespace {

// One sheet: its cells, whose texts go into the workbook's shared string
// table, and its column widths.
class Sheet final : public SheetWriter {
public:
    // Both references point at members of the owning workbook, so all its sheets fill one string
    // table and one arena.
    Sheet(xls_writer::SharedStrings& strings, xls_writer::CellArena& arena) : cells(strings, arena) {}
    using SheetWriter::write;
    void write(std::uint32_t row, std::uint32_t col, const Cell& value, FormatId format) override;
    void write_text(std::uint32_t row, std::uint32_t col, std::string_view utf8) override;
    void set_column_width(std::uint32_t col, unsigned chars) override;

    xls_writer::CellStore cells;
    std::vector<std::uint16_t> widths;  // COLINFO units by column, 0 for the default
};

// Readers take streams under 4096 bytes from the mini stream; a Workbook
// stream always lives in regular sectors, as Excel writes it.
constexpr std::uint64_t kMinStreamSize = 4096;

class XlsWorkbook final : public WorkbookWriter {
public:
    SheetWriter& add_sheet(const std::string& name) override {
        // Checked before the name is registered, so a refused sheet leaves names_ as it was. 65535
        // sheets fit and the next call throws.
        if (sheets_.size() >= 0xFFFF) throw std::runtime_error("工作表数量超过 .xls 格式上限");
        names_.add(name);
        // Each Sheet sits behind a unique_ptr, so the reference returned here stays good when a
        // later add_sheet makes the vector move its entries.
        sheets_.push_back({name, std::make_unique<Sheet>(strings_, arena_)});
        return *sheets_.back().sheet;
    }
    SheetWriter& add_sheet_named_after(std::string_view wanted) override { return add_sheet(names_.free_name(wanted)); }
    FormatId number_format(std::string_view code) override { return formats_.xf_of(code); }
    void save(const std::string& path) const override;
    const WriterLimits& limits() const override {
        // The writer's own date formats take their share of the format records, so callers are
        // offered only what remains for number_format.
        static constexpr WriterLimits kLimits{kXlsMaxRows, kXlsMaxCols, kMaxCellTextUnits,
                                              kXlsMaxFormatRecords - xls_writer::kOwnDateFormats, OutputKind::Xls};
        return kLimits;
    }

private:
    struct Entry {
        std::string name;
        std::unique_ptr<Sheet> sheet;
    };
    // The string table and the arena stand before sheets_ because members are destroyed in reverse
    // order: the sheets, which hold references to both, go first.
    xls_writer::SharedStrings strings_;
    xls_writer::CellArena arena_;
    std::vector<Entry> sheets_;
    SheetNames names_{OutputKind::Xls};
    xls_writer::NumberFormats formats_;

    void write_stream(xls_writer::BiffStream& out, const std::vector<xls_writer::BoundSheetEntry>& entries,
                      const std::vector<xls_writer::SheetLayout>& layouts) const;
};

// The second pass of save: writes the globals and then the sheets, in the order in which the
// offsets were counted.
void XlsWorkbook::write_stream(xls_writer::BiffStream& out, const std::vector<xls_writer::BoundSheetEntry>& entries,
                               const std::vector<xls_writer::SheetLayout>& layouts) const {
    std::uint32_t text_cells = 0;
    for (const auto& s : sheets_) text_cells += s.sheet->cells.text_cells();
    xls_writer::write_globals(out, entries, strings_, formats_, text_cells);
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        // A wrong offset would make every reader miss the sheet.
        if (out.position() != entries[i].bof_offset) throw std::logic_error("sheet offset miscounted");
        const auto& sheet = *sheets_[i].sheet;
        // Only the first sheet gets true for the last argument. The layout is the one measured in
        // save, so it must come from the same cells and widths.
        xls_writer::write_sheet(out, sheet.cells, sheet.widths, layouts[i], i == 0);
    }
    // One block of zeros covers any gap: a stream of 3000 bytes gets 1096 more, one of 4096 or
    // more gets none. The padding follows the last sheet, so it shifts no offset.
    static const std::uint8_t zeros[kMinStreamSize] = {};
    if (out.position() < kMinStreamSize) out.bytes(zeros, kMinStreamSize - out.position());
}

void XlsWorkbook::save(const std::string& path) const {
    save::save_atomically(path, [&](std::FILE* file) {
        if (sheets_.empty()) throw std::runtime_error("工作簿里没有工作表");
        // Has to come before anything is measured, so that the counting and the writing pass see
        // the same cells. The unique_ptr does not pass on save's const, which leaves the Sheet
        // modifiable here.
        for (auto& s : sheets_) s.sheet->cells.settle();
        // BOUNDSHEET records carry each sheet's offset, so sizes are counted first.
        std::vector<xls_writer::BoundSheetEntry> entries;
        for (const auto& s : sheets_) entries.push_back({s.name, 0});
        xls_writer::BiffStream counter;
        // The zero offsets and the zero text count only stand in for the real values. That works
        // as long as their fields have a fixed width, so that the globals measure the same in both
        // passes.
        xls_writer::write_globals(counter, entries, strings_, formats_, 0);
        std::uint64_t offset = counter.position();
        std::vector<xls_writer::SheetLayout> layouts;
        layouts.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // A sheet starts where the one before it ends. With globals of 1000 bytes and sheets
            // of 300 and 500, the offsets are 1000 and 1300.
            entries[i].bof_offset = offset;
            const auto& sheet = *sheets_[i].sheet;
            layouts.push_back(xls_writer::sheet_layout(sheet.cells, sheet.widths));
            offset += layouts.back().size;
        }
        xls_writer::write_compound_file(file, [&](const xls_writer::BiffStream::Sink& sink) {
            xls_writer::BiffStream out(sink);
            write_stream(out, entries, layouts);
            out.flush();
        });
    });
}

// Row and column count from 0, so 65535 and 255 are the last ones accepted. Both write methods
// call this before they touch the cells, so a refused cell stores nothing.
void check_place(std::uint32_t row, std::uint32_t col) {
    if (row >= kXlsMaxRows) throw std::runtime_error("行数超过 .xls 格式上限 65536 行");
    if (col >= kXlsMaxCols) throw std::runtime_error("列数超过 .xls 格式上限 256 列");
}

void Sheet::write(std::uint32_t row, std::uint32_t col, const Cell& value, FormatId format) {
    check_place(row, col);
    cells.put(row, col, value, format);
}

void Sheet::write_text(std::uint32_t row, std::uint32_t col, std::string_view utf8) {
    check_place(row, col);
    cells.put_text(row, col, utf8);
}

void Sheet::set_column_width(std::uint32_t col, unsigned chars) {
    // A width beyond the last column is dropped quietly, whereas a cell there throws.
    if (col >= kXlsMaxCols) return;
    // COLINFO's width field is 16 bits, which the widest column fills.
    const auto units = static_cast<std::uint16_t>(stored_column_width(chars));
    // Columns skipped on the way get 0, the default width: if column 4 is set first, the vector
    // holds five entries, the first four of them 0.
    if (widths.size() <= col) widths.resize(col + 1, 0);
    widths[col] = units;
}

}  // namespace

std::unique_ptr<WorkbookWriter> make_xls_workbook() { return std::make_unique<XlsWorkbook>(); }

}  // namespace formats
