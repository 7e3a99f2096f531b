// Which records the Workbook stream holds, in which order, and the row index
// (INDEX, ROW, DBCELL) that readers may follow instead of reading every record.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <set>

#include "compound_file.h"
#include "formats/xls_writer.h"
#include "support/temp_dir.h"

namespace {

using writer_test::Record;
using writer_test::records_from;
using writer_test::u16_at;
using writer_test::u32_at;

constexpr std::uint16_t kBoundSheet = 0x0085, kIndex = 0x020B, kDefColWidth = 0x0055, kDimensions = 0x0200,
                        kRow = 0x0208, kDbCell = 0x00D7, kRrTabId = 0x013D, kContinue = 0x003C;

// The record types that count as cells in these tests. Each keeps its row in data bytes 0-1 and
// its column in bytes 2-3, which expect_sound_row_index relies on.
bool is_cell(std::uint16_t type) {
    return type == 0x00FD || type == 0x027E || type == 0x0203 || type == 0x0205;  // LABELSST RK NUMBER BOOLERR
}

// Cell types are tested first, so that all four share one name. An unknown type becomes "?" and
// its decimal number, which neither pattern accepts, so a stray record fails the match and shows
// up in the message.
std::string name_of(std::uint16_t type) {
    static const std::map<std::uint16_t, std::string> names = {
        {0x0809, "BOF"}, {0x000A, "EOF"}, {0x00E1, "INTERFACEHDR"}, {0x00C1, "MMS"}, {0x00E2, "INTERFACEEND"},
        {0x005C, "WRITEACCESS"}, {0x0042, "CODEPAGE"}, {0x0161, "DSF"}, {0x013D, "RRTABID"},
        {0x009C, "FNGROUPCOUNT"}, {0x0019, "WINPROTECT"}, {0x0012, "PROTECT"}, {0x0013, "PASSWORD"},
        {0x01AF, "PROT4REV"}, {0x01BC, "PROT4REVPASS"}, {0x003D, "WINDOW1"}, {0x0040, "BACKUP"},
        {0x008D, "HIDEOBJ"}, {0x0022, "DATEMODE"}, {0x000E, "CALCPRECISION"}, {0x01B7, "REFRESHALL"},
        {0x00DA, "BOOKBOOL"}, {0x0031, "FONT"}, {0x041E, "FORMAT"}, {0x00E0, "XF"}, {0x0293, "STYLE"},
        {0x0160, "USESELFS"}, {0x0085, "BOUNDSHEET"}, {0x008C, "COUNTRY"}, {0x00FC, "SST"},
        {0x003C, "CONTINUE"}, {0x00FF, "EXTSST"}, {0x020B, "INDEX"}, {0x000D, "CALCMODE"},
        {0x000C, "CALCCOUNT"}, {0x000F, "REFMODE"}, {0x0011, "ITERATION"}, {0x0010, "DELTA"},
        {0x005F, "SAVERECALC"}, {0x002A, "PRINTHEADERS"}, {0x002B, "PRINTGRIDLINES"}, {0x0082, "GRIDSET"},
        {0x0080, "GUTS"}, {0x0225, "DEFAULTROWHEIGHT"}, {0x0081, "WSBOOL"}, {0x0014, "HEADER"},
        {0x0015, "FOOTER"}, {0x0083, "HCENTER"}, {0x0084, "VCENTER"}, {0x00A1, "SETUP"},
        {0x0055, "DEFCOLWIDTH"}, {0x007D, "COLINFO"}, {0x0200, "DIMENSIONS"}, {0x0208, "ROW"},
        {0x00D7, "DBCELL"}, {0x023E, "WINDOW2"}, {0x001D, "SELECTION"}};
    if (is_cell(type)) return "CELL";
    const auto it = names.find(type);
    return it != names.end() ? it->second : "?" + std::to_string(type);
}

// The space after each name, the last one included, lets the patterns repeat whole names, as in
// "(FONT )+".
std::string names(const std::vector<Record>& recs) {
    std::string out;
    for (const auto& r : recs) out += name_of(r.type) + " ";
    return out;
}

// The same, with the rows folded: a run of row blocks, each of 1 to 32 ROW
// records, their cells and a DBCELL, becomes one BLOCKS. Tens of thousands of
// names would be too much for std::regex.
std::string sheet_names(const std::vector<Record>& recs) {
    std::string out;
    for (std::size_t i = 0; i < recs.size();) {
        // j looks ahead over one possible block while i stays put, so a sequence that turns out
        // not to be a block can still be named record by record.
        std::size_t j = i;
        while (j < recs.size() && recs[j].type == kRow) ++j;
        const std::size_t row_records = j - i;
        while (j < recs.size() && is_cell(recs[j].type)) ++j;
        // A malformed block stays visible. With 33 ROW records before the cells the test fails at
        // the first ROW, which is named by itself; the other 32 then fold, and the result "ROW
        // BLOCKS " does not match kSheet.
        if (row_records >= 1 && row_records <= 32 && j < recs.size() && recs[j].type == kDbCell) {
            if (!out.ends_with("BLOCKS ")) out += "BLOCKS ";
            i = j + 1;
            continue;
        }
        out += name_of(recs[i++].type) + " ";
    }
    return out;
}

// What Excel writes, in its order.
const std::regex kGlobals(
    "BOF INTERFACEHDR MMS INTERFACEEND WRITEACCESS CODEPAGE DSF RRTABID (CONTINUE )*FNGROUPCOUNT "
    "WINPROTECT PROTECT PASSWORD PROT4REV PROT4REVPASS WINDOW1 BACKUP HIDEOBJ DATEMODE CALCPRECISION "
    "REFRESHALL BOOKBOOL (FONT )+(FORMAT )*(XF ){16,}(STYLE )+USESELFS (BOUNDSHEET )+COUNTRY "
    "SST (CONTINUE )*EXTSST EOF ");
// BLOCKS is optional because a sheet without cells has no row blocks, and COLINFO appears only
// where widths were set.
const std::regex kSheet(
    "BOF INDEX CALCMODE CALCCOUNT REFMODE ITERATION DELTA SAVERECALC PRINTHEADERS PRINTGRIDLINES GRIDSET "
    "GUTS DEFAULTROWHEIGHT WSBOOL HEADER FOOTER HCENTER VCENTER SETUP DEFCOLWIDTH (COLINFO )*DIMENSIONS "
    "(BLOCKS )?WINDOW2 SELECTION EOF ");

// The row index must lead to the records it names: INDEX to DEFCOLWIDTH and
// to every DBCELL, each DBCELL back to its block's first ROW and on to each
// row's first cell. Every row holding cells has one ROW, giving the columns
// its cells span, and a block spans at most 32 row numbers.
void expect_sound_row_index(const std::vector<Record>& recs, const std::string& where) {
    // Keyed by the stream offset of each record's header, so an offset that points into the middle
    // of a record is simply not found.
    std::map<std::size_t, const Record*> at;
    for (const auto& r : recs) at[r.at] = &r;
    const Record* index = nullptr;
    const Record* dims = nullptr;
    std::vector<std::size_t> dbcells;
    std::set<std::uint32_t> rows_with_cells, rows_with_row;
    std::map<std::uint32_t, std::pair<std::uint16_t, std::uint16_t>> spans;  // row -> [first, last + 1)
    for (const auto& r : recs) {
        if (r.type == kIndex) index = &r;
        if (r.type == kDimensions) dims = &r;
        if (r.type == kDbCell) dbcells.push_back(r.at);
        if (is_cell(r.type)) {
            const std::uint16_t row = u16_at(r.data, 0), col = u16_at(r.data, 2);
            rows_with_cells.insert(row);
            // The first cell of a row sets the span to [col, col + 1) and later cells widen it:
            // columns 0 and 2 give {0, 1}, then {0, 3}.
            auto& s = spans.try_emplace(row, col, col + 1).first->second;
            s = {std::min(s.first, col), std::max<std::uint16_t>(s.second, col + 1)};
        }
        if (r.type == kRow) {
            EXPECT_TRUE(rows_with_row.insert(u16_at(r.data, 0)).second) << where << ": two ROWs for one row";
        }
    }
    // A failed ASSERT leaves only this function; the caller goes on with the next sheet.
    ASSERT_TRUE(index && dims) << where;
    EXPECT_EQ(rows_with_row, rows_with_cells) << where;
    EXPECT_EQ(u32_at(index->data, 4), u32_at(dims->data, 0)) << where << ": first row";
    EXPECT_EQ(u32_at(index->data, 8), u32_at(dims->data, 4)) << where << ": last row + 1";
    const std::size_t ib_xf = u32_at(index->data, 12);
    ASSERT_TRUE(at.count(ib_xf)) << where;
    EXPECT_EQ(at[ib_xf]->type, kDefColWidth) << where;
    std::vector<std::size_t> listed;
    // From byte 16 on, INDEX holds one four-byte stream offset for each DBCELL. Comparing the
    // whole lists checks number and order too; for a sheet without cells both are empty.
    for (std::size_t i = 16; i < index->data.size(); i += 4) listed.push_back(u32_at(index->data, i));
    EXPECT_EQ(listed, dbcells) << where;

    for (const std::size_t db_at : dbcells) {
        const Record& db = *at[db_at];
        // The first field of a DBCELL is a distance back from its own header, not a position in
        // the stream.
        const std::size_t first_row_at = db_at - u32_at(db.data, 0);
        ASSERT_TRUE(at.count(first_row_at)) << where;
        // A ROW record takes 20 bytes, 4 of header and 16 of data. The first cell offset counts
        // from the end of the block's first ROW, each later one from the previous row's first
        // cell. Take two rows, each with cell records of 18 and 14 bytes, and the first ROW at P:
        // offsets 20 and 32 lead to P + 40 and P + 72.
        std::size_t cell_at = first_row_at + 20;
        std::vector<std::uint32_t> block;
        for (std::size_t i = 4; i < db.data.size(); i += 2) {
            // block.size() is the number of rows handled so far, so this picks the ROW that
            // belongs to the current offset. It must be read before the push_back below.
            const Record& row = *at.at(first_row_at + 20 * block.size());
            ASSERT_EQ(row.type, kRow) << where;
            const std::uint16_t n = u16_at(row.data, 0);
            block.push_back(n);
            EXPECT_EQ(u16_at(row.data, 2), spans[n].first) << where << ": row " << n;
            EXPECT_EQ(u16_at(row.data, 4), spans[n].second) << where << ": row " << n;
            cell_at += u16_at(db.data, i);
            ASSERT_TRUE(at.count(cell_at)) << where << ": row " << n;
            EXPECT_TRUE(is_cell(at[cell_at]->type)) << where << ": row " << n;
            EXPECT_EQ(u16_at(at[cell_at]->data, 0), n) << where << ": first cell of row " << n;
        }
        // Guards the calls to back() and front() below, which need at least one row.
        ASSERT_FALSE(block.empty()) << where;
        EXPECT_LE(block.size(), 32u) << where;
        // The number of records alone does not bound the span: rows 3 and 40 would be just two
        // records, yet lie 37 apart.
        EXPECT_LT(block.back() - block.front(), 32u) << where;
        // Right after the last ROW the DBCELL accounts for, another type of record must follow;
        // one more ROW would be a row without a cell offset.
        EXPECT_NE(at.at(first_row_at + 20 * block.size())->type, kRow) << where << ": ROW records the DBCELL misses";
    }
}

// One workbook to test: fill adds the sheets and cells, and the test itself saves. The name
// becomes part of the test's name, so it may hold only letters, digits and underscores.
struct Case {
    const char* name;
    std::function<void(formats::WorkbookWriter&)> fill;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it, failures would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class StreamRecords : public ::testing::TestWithParam<Case> {};

TEST_P(StreamRecords, FollowExcelsOrderAndIndexTheRows) {
    const auto wb_owned = formats::make_xls_workbook();
    auto& wb = *wb_owned;
    GetParam().fill(wb);
    testing_support::TempDir dir;
    const std::string path = dir / "t.xls";
    wb.save(path);
    const std::string stream = writer_test::workbook_stream(path);

    // records_from stops at the first EOF, which closes the globals. Each sheet is then read from
    // the offset in the first field of its BOUNDSHEET.
    const auto globals = records_from(stream);
    EXPECT_TRUE(std::regex_match(names(globals), kGlobals)) << names(globals);
    std::size_t sheet = 0;
    for (const auto& b : globals) {
        if (b.type != kBoundSheet) continue;
        const auto recs = records_from(stream, u32_at(b.data, 0));
        const std::string where = std::string(GetParam().name) + ", sheet " + std::to_string(sheet++);
        EXPECT_TRUE(std::regex_match(sheet_names(recs), kSheet)) << where << ": " << sheet_names(recs);
        expect_sound_row_index(recs, where);
    }
}

// Fills rows from `from` up to but not including `to`. Column 1 stays empty, so each row's span
// has a hole unless the caller writes there.
void rows(formats::SheetWriter& s, std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t r = from; r < to; ++r) {
        s.write(r, 0, static_cast<double>(r) + 0.5);  // NUMBER
        s.write(r, 2, std::string("行") + std::to_string(r));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Workbooks, StreamRecords,
    ::testing::Values(
        Case{"OneSheet",
             [](formats::WorkbookWriter& wb) {
                 auto& s = wb.add_sheet("合并表");
                 rows(s, 0, 5);
                 // Row 5 is left out, so the row numbers in the block are not consecutive.
                 s.write(6, 3, true);
                 s.write(7, 1, formats::DateTime{45291, formats::DateKind::Date});
             }},
        // More than 32 rows, a gap inside a block, rows starting late, a
        // lone row far below, an empty sheet, and a row whose only value
        // was overwritten with nothing.
        Case{"ManySheets",
             [](formats::WorkbookWriter& wb) {
                 auto& a = wb.add_sheet("0");
                 // Rows 3 to 39 are 37 rows, too many for one block; row 40 is missing, and row
                 // 300 lies too far from row 99 to share its block.
                 rows(a, 3, 40);
                 rows(a, 41, 100);
                 rows(a, 300, 301);
                 wb.add_sheet("1");
                 auto& c = wb.add_sheet("2");
                 // In the last column the end of the span is 256, which no longer fits in one
                 // byte.
                 c.write(0, 255, std::string("最后一列"));
                 c.write(1, 4, 1.0);
                 // Row 1 must leave neither a ROW nor a cell behind: a ROW alone would break the
                 // match between rows_with_row and rows_with_cells, and a record type outside
                 // is_cell would fail kSheet.
                 c.write(1, 4, formats::Cell{});
                 c.write(2, 7, 2.0);
             }},
        // Kept number formats add FORMAT and XF records; widths add COLINFO,
        // one for each run of neighbouring columns of one width.
        Case{"FormatsAndWidths",
             [](formats::WorkbookWriter& wb) {
                 auto& s = wb.add_sheet("合并表");
                 rows(s, 0, 40);
                 s.write(0, 1, 0.5, wb.number_format("0.0%"));
                 s.write(1, 1, 0.5, wb.number_format("#,##0.00"));
                 // Four runs: columns 0-1 at width 20, column 2 at 9, then 4 and 200 at 20 again,
                 // kept apart by the columns between them.
                 for (std::uint32_t c : {0u, 1u, 2u, 4u, 200u}) s.set_column_width(c, c == 2 ? 9 : 20);
                 // A width without any cell: COLINFO must appear although the sheet has no BLOCKS.
                 wb.add_sheet("空白").set_column_width(3, 5);
             }},
        Case{"FullSheet",
             [](formats::WorkbookWriter& wb) {
                 auto& s = wb.add_sheet("合并表");
                 // Every row the format has, with one cell each. 65536 rows need at least 2048
                 // blocks of 32, so INDEX holds at least 16 + 4 * 2048 = 8208 bytes of data.
                 for (std::uint32_t r = 0; r < formats::kXlsMaxRows; ++r) s.write(r, r % 256, 1.0);
             }}),
    [](const auto& info) { return std::string(info.param.name); });

// One id per sheet: past 4112 sheets the list runs on into a CONTINUE record.
TEST(TabIds, ListEverySheetAcrossRecords) {
    const auto wb_owned = formats::make_xls_workbook();
    auto& wb = *wb_owned;
    // At two bytes an id, 4200 sheets need 8400 bytes: 8224 in RRTABID for the first 4112 ids, and
    // 176 in CONTINUE for the other 88.
    constexpr std::size_t kSheets = 4200;
    for (std::size_t i = 0; i < kSheets; ++i) wb.add_sheet(std::to_string(i));
    testing_support::TempDir dir;
    const std::string path = dir / "t.xls";
    wb.save(path);
    const auto globals = records_from(writer_test::workbook_stream(path));
    std::string ids;
    for (std::size_t i = 0; i < globals.size(); ++i) {
        if (globals[i].type != kRrTabId) continue;
        ids = globals[i].data;
        // Only the CONTINUE records directly after RRTABID belong to it, since SST may have its
        // own. The loop ends at the next record of another type.
        for (std::size_t k = i + 1; globals[k].type == kContinue; ++k) ids += globals[k].data;
        EXPECT_EQ(globals[i].data.size(), 8224u);
    }
    // Also catches a missing RRTABID, which leaves ids empty, before the loop reads from it.
    ASSERT_EQ(ids.size(), 2 * kSheets);
    // Ids count from 1 in sheet order, so sheet 0 has id 1 and the last one 4200.
    for (std::size_t i = 0; i < kSheets; ++i) ASSERT_EQ(u16_at(ids, 2 * i), i + 1);
}

// Excel's workbook class on the root storage lets Windows and embedding
// programs know the file as an Excel workbook.
TEST(RootStorage, CarriesExcelsWorkbookClass) {
    const auto wb_owned = formats::make_xls_workbook();
    auto& wb = *wb_owned;
    wb.add_sheet("合并表").write(0, 0, 1.0);
    testing_support::TempDir dir;
    const std::string path = dir / "t.xls";
    wb.save(path);
    // The length must be given: without it the string would end at the first zero byte, after
    // three of the sixteen.
    const std::string want("\x20\x08\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
    EXPECT_EQ(writer_test::root_class_id(path), want);
}

}  // namespace
