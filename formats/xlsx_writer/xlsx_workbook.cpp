// The public writer: sheets whose rows are compressed as they come, and the
// small parts that tie them into a package, all written at the save.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/number_format.h"
#include "formats/save/atomic_save.h"
#include "formats/sheet_name.h"
#include "formats/utf16.h"
#include "formats/xlsx_writer.h"
#include "formats/xlsx_writer/cell_xml.h"
#include "formats/xlsx_writer/deflate_piece.h"
#include "formats/xlsx_writer/sheet_data.h"
#include "formats/xlsx_writer/spool.h"
#include "formats/xlsx_writer/zip_writer.h"
#include "formats/zip/crc32.h"

namespace formats {

namespace {

// Custom number formats beside our own three: Excel keeps between 200 and
// 250 in a workbook, depending on its language.
constexpr std::size_t kMaxKeptFormats = 200;
// An upper limit counted in UTF-16 units: a code of exactly 255 is kept, one of 256 falls back to
// General.
constexpr std::size_t kMaxCodeUnits = 255;

// cellXfs: 0 General, then our date patterns, then one for each kept code.
constexpr FormatId kDateXf = 1;
constexpr FormatId kDateTimeXf = 2;
constexpr FormatId kTimeXf = 3;
constexpr FormatId kFirstKeptXf = 4;
// The order is tied to the constants above: entry k is the pattern of cellXfs k + 1, so the
// date-and-time pattern, entry 1, must stay kDateTimeXf. A pattern added here also moves
// kFirstKeptXf and the literal 3s in write_package.
constexpr const char* kOwnFormats[] = {"yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss", "hh:mm:ss"};
// Lower ids belong to the built-in formats. Our patterns take 164 to 166, so the first kept code
// gets 167.
constexpr unsigned kFirstCustomFormatId = 164;

constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Both indexes count from 0, so row 1048575 is the last one accepted and 1048576 is refused.
void check_place(std::uint32_t row, std::uint32_t col) {
    if (row >= kXlsxMaxRows) throw std::runtime_error("行数超过 .xlsx 格式上限 1048576 行");
    if (col >= kXlsxMaxCols) throw std::runtime_error("列数超过 .xlsx 格式上限 16384 列");
}

// Out of line: made in place, the message cost every text written 0.06 % more
// instructions on the .xlsx writer bench.
[[noreturn, gnu::noinline]] void refuse_long_text() {
    throw std::runtime_error(text_too_long_message(OutputKind::Xlsx));
}

// The limit is in UTF-16 units, not bytes or characters: a character outside the Basic
// Multilingual Plane, such as an emoji, counts as two.
void check_text(std::string_view utf8) {
    if (longer_in_utf16(utf8, kMaxCellTextUnits)) refuse_long_text();
}

}  // namespace

namespace xlsx_writer {
namespace {

// Declared ahead because Shared points to a Sheet while each Sheet refers back to its Shared.
class Sheet;

// What the sheets of one workbook share.
struct Shared {
    explicit Shared(std::string target) : spool(std::move(target)) {}
    Spool spool;
    PieceCompressor compressor;
    std::string batch;
    // Null until the first cell of the workbook is written. The plain pointer stays good because
    // the workbook holds each sheet by unique_ptr, so a sheet does not move when the list grows.
    Sheet* last_written = nullptr;
};

// One sheet: its rows, made into XML and compressed into the shared spool.
class Sheet final : public SheetWriter {
public:
    explicit Sheet(Shared& book) : book(book), data(book.spool, book.compressor, book.batch) {}
    using SheetWriter::write;
    void write(std::uint32_t row, std::uint32_t col, const Cell& value, FormatId format) override;
    void write_text(std::uint32_t row, std::uint32_t col, std::string_view utf8) override;
    void set_column_width(std::uint32_t col, unsigned chars) override;

    Shared& book;
    SheetData data;

private:
    // Rows of a sheet that a merge has left for the next are compressed
    // before the next is written, so that memory holds one sheet's rows.
    std::string& begin(std::uint32_t row, std::uint32_t col) {
        // Checked before anything changes, so a refused place neither flushes the other sheet nor
        // opens a cell.
        check_place(row, col);
        // Writes to sheets A, A, B flush once: the first only records A, the second finds it
        // recorded, the third flushes A and records B. Going back to A would flush B in turn, so
        // callers do best to finish one sheet before the next.
        if (book.last_written != this) {
            if (book.last_written) book.last_written->data.flush_all();
            book.last_written = this;
        }
        // The caller appends one cell's XML at most to this string and then calls data.done(), as
        // write and write_text do.
        return data.begin_cell(row, col);
    }
};

}  // namespace
}  // namespace xlsx_writer

namespace {

class XlsxWorkbook final : public WorkbookWriter {
public:
    explicit XlsxWorkbook(std::string target) : shared_(std::move(target)) {}

    SheetWriter& add_sheet(const std::string& name) override {
        // Registered first: if the name is refused by an exception, no sheet has been added.
        names_.add(name);
        // The sheet lives on the heap because callers keep the returned reference, and
        // last_written its address, while later calls make the vector grow.
        sheets_.push_back({name, std::make_unique<xlsx_writer::Sheet>(shared_)});
        return *sheets_.back().sheet;
    }
    SheetWriter& add_sheet_named_after(std::string_view wanted) override { return add_sheet(names_.free_name(wanted)); }
    // Turns a format code into the cellXfs index that cells carry. The same code gets the same
    // index each time; a code that cannot be kept gets General, so its cells keep their values and
    // lose only the format.
    FormatId number_format(std::string_view code) override {
        if (code.empty() || is_general_code(code)) return kGeneralFormat;
        // Looked up before the limit is tested, so that codes kept earlier still resolve once all
        // 200 places are taken.
        if (const auto it = xfs_.find(std::string(code)); it != xfs_.end()) return it->second;
        if (kept_.size() >= kMaxKeptFormats || utf16_length(code) > kMaxCodeUnits) return kGeneralFormat;
        kept_.emplace_back(code);
        // The code is already in kept_ here, hence the - 1: the first one gets 4 + 1 - 1 = 4, the
        // 200th gets 203.
        const auto xf = static_cast<FormatId>(kFirstKeptXf + kept_.size() - 1);
        xfs_.emplace(code, xf);
        return xf;
    }
    void save(const std::string& path) const override {
        save::save_atomically(path, [&](std::FILE* file) {
            // Excel does not open a workbook without a sheet. Thrown inside the callback, the
            // refusal takes the same way out as a failed write.
            if (sheets_.empty()) throw std::runtime_error("工作簿里没有工作表");
            write_package(file);
        });
    }
    const WriterLimits& limits() const override {
        // Static, so the returned reference does not depend on the workbook's lifetime. The format
        // count is that of kept codes, without our own three.
        static constexpr WriterLimits kLimits{kXlsxMaxRows, kXlsxMaxCols, kMaxCellTextUnits, kMaxKeptFormats,
                                              OutputKind::Xlsx};
        return kLimits;
    }

private:
    // The position in sheets_ is the sheet's identity in the package: entry i becomes sheet i + 1
    // in its part name, its sheetId and its relationship id.
    struct Entry {
        std::string name;
        std::unique_ptr<xlsx_writer::Sheet> sheet;
    };
    // The sheets' spool and compressor: working state, which saving uses as
    // well, not part of what the workbook holds.
    mutable xlsx_writer::Shared shared_;
    // Declared after shared_ and so destroyed before it: the sheets refer to the spool and
    // compressor in there.
    std::vector<Entry> sheets_;
    SheetNames names_{OutputKind::Xlsx};
    std::vector<std::string> kept_;  // the code of cellXfs kFirstKeptXf + i
    // From a kept code to its cellXfs index, the reverse of kept_; number_format adds to both
    // together.
    std::unordered_map<std::string, FormatId> xfs_;

    void write_package(std::FILE* file) const;
};

}  // namespace

// Picks the XML form by the type the value holds. Text leaves at once for write_text, which checks
// its length and opens the cell itself; a number or date carries the format, while text, flags and
// errors go without it.
void xlsx_writer::Sheet::write(std::uint32_t row, std::uint32_t col, const Cell& value, FormatId format) {
    if (const auto* text = std::get_if<std::string>(&value)) return write_text(row, col, *text);
    if (const auto* date = std::get_if<DateTime>(&value)) {
        // A format chosen by the caller wins. Without this default a date would show as its bare
        // serial, 45000 say, since a date cell is stored as a plain number.
        if (format == kGeneralFormat)
            format = date->kind == DateKind::Date ? kDateXf : date->kind == DateKind::DateTime ? kDateTimeXf : kTimeXf;
    }
    std::string& out = begin(row, col);
    if (const auto* number = std::get_if<double>(&value)) xlsx_writer::append_number(out, row, col, *number, format);
    else if (const auto* date = std::get_if<DateTime>(&value))
        xlsx_writer::append_number(out, row, col, date->serial, format);
    else if (const auto* flag = std::get_if<bool>(&value)) xlsx_writer::append_bool(out, row, col, *flag);
    else if (const auto* error = std::get_if<CellError>(&value)) xlsx_writer::append_error(out, row, col, error->code);
    // An empty value leaves the cell empty, replacing what it held.
    data.done();
}

void xlsx_writer::Sheet::write_text(std::uint32_t row, std::uint32_t col, std::string_view utf8) {
    // Comes before begin, so that a text too long throws while no cell is open.
    check_text(utf8);
    std::string& out = begin(row, col);
    xlsx_writer::append_text(out, row, col, utf8);
    data.done();
}

void xlsx_writer::Sheet::set_column_width(std::uint32_t col, unsigned chars) {
    // A width past the last column is ignored, not refused as a cell there would be: it holds no
    // data that could be lost.
    if (col >= kXlsxMaxCols) return;
    data.set_width(col, chars);
}

namespace {

// A small part, compressed whole.
void put_part(xlsx_writer::ZipWriter& zip, xlsx_writer::PieceCompressor& compressor, const std::string& name,
              const std::string& xml) {
    std::string z;
    compressor.compress(xml, true, z);
    // The local header goes out before the data, so the part must be compressed by now for its
    // stored size to be known. The CRC is that of the uncompressed XML.
    zip.begin(name, xml.size(), z.size(), zip::crc32_of(xml));
    zip.data(z);
}

// The path is relative to xl/, as the workbook's relationships need it; the content types put /xl/
// in front and the zip entry xl/. Index 0 gives worksheets/sheet1.xml.
std::string sheet_part(std::size_t i) { return "worksheets/sheet" + std::to_string(i + 1) + ".xml"; }

}  // namespace

void XlsxWorkbook::write_package(std::FILE* file) const {
    xlsx_writer::ZipWriter zip(file);
    std::string types =
        std::string(kXmlHead) +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    // Each sheet needs its own Override, or the Default for xml would declare it as plain
    // application/xml.
    for (std::size_t i = 0; i < sheets_.size(); ++i)
        types += "<Override PartName=\"/xl/" + sheet_part(i) +
                 "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    types += "</Types>";
    put_part(zip, shared_.compressor, "[Content_Types].xml", types);

    // The package's entry point: a reader follows this relationship to find the workbook part.
    put_part(zip, shared_.compressor, "_rels/.rels",
             std::string(kXmlHead) +
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                 "Target=\"xl/workbook.xml\"/></Relationships>");

    std::string book = std::string(kXmlHead) + "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                       "\"><bookViews><workbookView/></bookViews><sheets>";
    std::string rels = std::string(kXmlHead) +
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Both texts grow in one loop because a sheet's r:id must match the Id of the relationship
    // that leads to its part.
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        const std::string id = std::to_string(i + 1);
        book += "<sheet name=\"";
        xlsx_writer::append_attribute(book, sheets_[i].name);
        book += "\" sheetId=\"" + id + "\" r:id=\"rId" + id + "\"/>";
        rels += "<Relationship Id=\"rId" + id +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"" +
                sheet_part(i) + "\"/>";
    }
    book += "</sheets></workbook>";
    // Takes the first id after the sheets': with three sheets they hold rId1 to rId3 and the
    // styles rId4.
    rels += "<Relationship Id=\"rId" + std::to_string(sheets_.size() + 1) +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
            "Target=\"styles.xml\"/></Relationships>";
    put_part(zip, shared_.compressor, "xl/workbook.xml", book);
    put_part(zip, shared_.compressor, "xl/_rels/workbook.xml.rels", rels);

    std::string styles = std::string(kXmlHead) + "<styleSheet xmlns=\"" + kMainNs + "\"><numFmts count=\"" +
                         std::to_string(3 + kept_.size()) + "\">";
    // Here k runs on through both lists, our own patterns at 0 to 2 and kept_[0] at 3. Codes are
    // escaped, since they often hold quotes.
    const auto num_fmt = [&](std::size_t k, std::string_view code) {
        styles += "<numFmt numFmtId=\"" + std::to_string(kFirstCustomFormatId + k) + "\" formatCode=\"";
        xlsx_writer::append_attribute(styles, code);
        styles += "\"/>";
    };
    for (std::size_t k = 0; k < 3; ++k) num_fmt(k, kOwnFormats[k]);
    for (std::size_t k = 0; k < kept_.size(); ++k) num_fmt(3 + k, kept_[k]);
    // Excel reserves the first two fills for none and gray125, so both are listed though no cell
    // uses the second. The cellXfs count is General, our three and the kept codes: 4 + 2 = 6 for
    // two kept.
    styles +=
        "</numFmts><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
        "patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"" +
        std::to_string(kFirstKeptXf + kept_.size()) +
        "\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    // Must follow the order of the numFmts, for cells refer to an xf by position alone. General is
    // position 0, so k = 3 lands at position 4, the index number_format gave kept_[0], with
    // numFmtId 167.
    for (std::size_t k = 0; k < 3 + kept_.size(); ++k)
        styles += "<xf numFmtId=\"" + std::to_string(kFirstCustomFormatId + k) +
                  "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
    styles +=
        "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>";
    put_part(zip, shared_.compressor, "xl/styles.xml", styles);

    for (std::size_t i = 0; i < sheets_.size(); ++i)
        sheets_[i].sheet->data.write_part(zip, "xl/" + sheet_part(i), i == 0);
    // Has to come last: the central directory lists the entries begun so far.
    zip.finish();
}

// The target only places the spool and names it in failures; save is given its own path.
std::unique_ptr<WorkbookWriter> make_xlsx_workbook(std::string target) {
    return std::make_unique<XlsxWorkbook>(std::move(target));
}

}  // namespace formats
