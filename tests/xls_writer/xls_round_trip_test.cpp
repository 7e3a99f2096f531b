// Every kind of value written by our writer and read back by python3-xlrd.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>

#include "compound_file.h"
#include "formats/xls_writer.h"
#include "sst_fixture.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"
#include "support/rows_text.h"

using formats::Cell;
using formats::CellError;
using formats::DateKind;
using formats::DateTime;
using formats::ErrorCode;
using formats::Rows;
using testing_support::trimmed;

namespace {

// One sheet to write and expect back. Rows may differ in length, and a spec may end in empty cells
// or have no rows at all; the test trims it before comparing.
struct SheetSpec {
    std::string name;
    Rows rows;
};

// The order of `sheets` is part of the expectation, since sheets are added in this order and
// compared by index. `what` serves only as the label in failure messages.
struct Case {
    std::string what;
    std::vector<SheetSpec> sheets;
};

// Makes a literal a std::string before it becomes a Cell, so that it lands in the string
// alternative of the variant.
Cell text(const std::string& s) { return s; }

// The long strings sit at Excel's limit of 32767 UTF-16 units per cell. An emoji outside the Basic
// Multilingual Plane takes two units, so 16383 of them plus one letter make 2 * 16383 + 1 = 32767.
// The 16-digit string is written as text and must not come back as a number.
Case text_case() {
    return {"text",
            {{"Sheet1",
              {{text("ASCII text"), text("中文文本"), text("emoji 😀👍🏽"), text(""), text("1234567890123456")},
               {text("café ñ ÿ"), text("tab\tnew\nline"), text(" leading and trailing ")},
               {text(std::string(32767, 'x'))},
               {text(writer_test::repeat("中", 32767))},
               {text(writer_test::repeat("😀", 16383) + "a")}}}}};
}

// The last row probes BIFF's compact RK form, which holds a 30-bit signed integer, optionally
// divided by 100. 536870911 is 2^29 - 1 and -536870912 is -2^29, the two ends of that range, while
// 536870912 is one past it; 5368709.11 is the upper end divided by 100. The row above has the
// extremes of a double, with 4.9e-324 as the smallest positive one.
Case number_case() {
    return {"numbers",
            {{"Sheet1",
              {{0.0, 1.0, -1.0, 42.0, 3.14, 0.1, 123.45, -2.5e-5},
               {1e308, -1e308, -0.0, 1e-300, 4.9e-324, 9007199254740991.0},
               {536870911.0, -536870912.0, 536870912.0, 5368709.11, 0.5, 1.0 / 3}}}}};
}

// `err` wraps a bare code twice, in CellError and then in Cell, so that the lists below deduce as
// cells.
Case boolean_error_case() {
    const auto err = [](ErrorCode code) { return Cell{CellError{code}}; };
    return {"booleans and errors",
            {{"Sheet1",
              {{Cell{true}, Cell{false}},
               {err(ErrorCode::Null), err(ErrorCode::DivZero), err(ErrorCode::Value), err(ErrorCode::Ref),
                err(ErrorCode::Name), err(ErrorCode::Num), err(ErrorCode::NA), err(ErrorCode::GettingData)}}}}};
}

// Serials count days in the 1900 system, with the time of day as the fraction: 45291.5 is noon on
// 2023-12-31 and 0.75 is 18:00. 61 is 1900-03-01, the first day after the 29 February 1900 that
// Excel counts though it never existed. 2958465 is 9999-12-31, and 0.0000115740... is 1/86400, one
// second. The last row repeats a serial as a plain number, which must not turn into a date.
Case date_case() {
    return {"dates",
            {{"Sheet1",
              {{DateTime{45291, DateKind::Date}, DateTime{45291.5, DateKind::DateTime},
                DateTime{0.75, DateKind::Time}},
               {DateTime{1, DateKind::Date}, DateTime{61, DateKind::Date},
                DateTime{2958465.5, DateKind::DateTime}, DateTime{0.000011574074074074073, DateKind::Time}},
               {45291.0}}}}};
}

// The middle sheet has no rows, yet must still come back under its name and in its place.
Case sheets_case() {
    Rows sparse(6);
    // Index 255 is the last column an .xls sheet has. The resize leaves 255 empty cells before it
    // and rows 0 to 4 stay empty, so the single value must keep its position without neighbours.
    sparse[5].resize(256);
    sparse[5][255] = text("最后一列");
    return {"three sheets with Chinese names",
            {{"收入", {{text("月份"), text("金额")}, {text("一月"), 1200.5}}},
             {"支出明细（2024）", {}},
             {"汇总", sparse}}};
}

// 65536 rows is the most an .xls sheet can hold.
Case full_sheet_case() {
    Rows rows(65536);
    // The number is the row's own index, so a shifted or lost row shows at once. The text
    // alternates between two strings, one ASCII and one not: row 3 holds 3.0 and "奇".
    for (std::size_t r = 0; r < rows.size(); ++r) rows[r] = {static_cast<double>(r), text(r % 2 ? "奇" : "even")};
    return {"a full 65536-row sheet", {{"合并表", rows}}};
}

// One string to a row, so the row number in a failure is the index of the string in the fixture.
Case sst_split_case() {
    Rows rows;
    for (const auto& s : writer_test::sst_split_strings()) rows.push_back({text(s)});
    return {"shared strings over several CONTINUE records", {{"Sheet1", rows}}};
}

// 260 different strings of 32767 characters: about 8.5 MB, past the 109 FAT
// sectors that the Compound File header can list itself.
Case large_file_case() {
    Rows rows;
    // The filling letter repeats after 26 strings, so the number in front is what keeps them
    // different; equal strings would share one table entry and the file would stay small. For i =
    // 100, three digits and 32764 letters make 32767.
    for (int i = 0; i < 260; ++i) rows.push_back({text(std::to_string(i) + std::string(32767 - 3, 'a' + i % 26))});
    return {"a file over 7 MB", {{"Sheet1", rows}}};
}

// Compares exactly, row lengths included, so the caller must trim `want` first. The size checks
// guard the indexing below them. A failed ASSERT leaves only this function: the first difference
// ends the comparison of this sheet and the calling test goes on.
void expect_same(const Rows& got, const Rows& want, const std::string& where) {
    ASSERT_EQ(got.size(), want.size()) << where;
    for (std::size_t r = 0; r < want.size(); ++r) {
        ASSERT_EQ(got[r].size(), want[r].size()) << where << " row " << r;
        for (std::size_t c = 0; c < want[r].size(); ++c)
            // describe() keeps the sign of zero and all 17 digits.
            ASSERT_EQ(formats::describe(got[r][c]), formats::describe(want[r][c])) << where << " r" << r << " c" << c;
    }
}

// A Compound File of version 3 (512-byte sectors, 64-byte mini sectors), and
// with DIFAT sectors once the FAT outgrows the 109 entries of the header.
void expect_sound_container(const std::string& path) {
    const std::string head = testing_support::read_file(path).substr(0, 512);
    // The header fields are little-endian: the major version at 0x1A, then the sector sizes as
    // powers of two, 2^9 = 512 at 0x1E and 2^6 = 64 at 0x20.
    EXPECT_EQ(writer_test::u16_at(head, 0x1A), 3);
    EXPECT_EQ(writer_test::u16_at(head, 0x1E), 9);
    EXPECT_EQ(writer_test::u16_at(head, 0x20), 6);
    const auto size = std::filesystem::file_size(path);
    // A FAT sector has 128 entries of 4 bytes, each standing for one 512-byte sector, so 109 of
    // them cover 109 * 128 * 512 = 7143424 bytes after the 512-byte header. Only a larger file
    // must state a DIFAT sector count at 0x48; smaller ones are not checked for it.
    if (size > 512 + 109ull * 128 * 512) {
        EXPECT_GT(writer_test::u32_at(head, 0x48), 0u) << "no DIFAT sectors";
    }
}

// Holds a function rather than a finished Case, so that the big sheets are built when their test
// runs and not when the tests are registered. `name` becomes part of the test name, so it must be
// unique and made of letters, digits or underscores.
struct NamedCase {
    const char* name;
    Case (*make)();
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NamedCase; without it a parameter would be printed as raw bytes.
void PrintTo(const NamedCase& c, std::ostream* os) { *os << c.name; }

class RoundTrip : public ::testing::TestWithParam<NamedCase> {};

TEST_P(RoundTrip, XlrdReadsBackTheSameValues) {
    SKIP_WITHOUT_PYTHON_READERS();
    const Case c = GetParam().make();
    testing_support::TempDir dir;
    const std::string path = dir / "合并表.xls";
    const auto wb_owned = formats::make_xls_workbook();
    auto& wb = *wb_owned;
    // add_sheet runs even for a spec without rows, so that empty sheets reach the file. The
    // returned reference is used only until the next sheet is added.
    for (const auto& wanted : c.sheets) {
        auto& sheet = wb.add_sheet(wanted.name);
        // Empty cells are written too, not skipped.
        for (std::size_t r = 0; r < wanted.rows.size(); ++r)
            for (std::size_t col = 0; col < wanted.rows[r].size(); ++col)
                sheet.write(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(col), wanted.rows[r][col]);
    }
    wb.save(path);
    expect_sound_container(path);
    // Set KEEP_XLS_DIR to keep the files for a look in Excel, LibreOffice or Gnumeric.
    if (const char* keep = std::getenv("KEEP_XLS_DIR"))
        std::filesystem::copy_file(path, std::string(keep) + "/" + GetParam().name + ".xls",
                                   std::filesystem::copy_options::overwrite_existing);

    const auto got = testing_support::read_with_xlrd(path);
    // Must stop the test on a mismatch, as the loop below indexes both lists with one counter.
    ASSERT_EQ(got.size(), c.sheets.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, c.sheets[i].name) << c.what;
        expect_same(got[i].rows, trimmed(c.sheets[i].rows), c.what + ", sheet " + c.sheets[i].name);
    }
}

// The lambda names each instance after its case, giving names such as
// Values/RoundTrip.XlrdReadsBackTheSameValues/Text to filter by.
INSTANTIATE_TEST_SUITE_P(Values, RoundTrip,
                         ::testing::Values(NamedCase{"Text", text_case}, NamedCase{"Numbers", number_case},
                                           NamedCase{"BooleansErrors", boolean_error_case},
                                           NamedCase{"Dates", date_case}, NamedCase{"ChineseSheets", sheets_case},
                                           NamedCase{"FullSheet", full_sheet_case},
                                           NamedCase{"SstContinue", sst_split_case},
                                           NamedCase{"Over7MB", large_file_case}),
                         [](const auto& info) { return std::string(info.param.name); });

// Overwriting, including with an empty value, keeps only the last write; the
// strings it orphans stay harmless in the table.
TEST(RoundTripOverwrite, LaterWriteWins) {
    SKIP_WITHOUT_PYTHON_READERS();
    testing_support::TempDir dir;
    const std::string path = dir / "o.xls";
    const auto wb_owned = formats::make_xls_workbook();
    auto& wb = *wb_owned;
    auto& s = wb.add_sheet("合并表");
    // The pairs of writes change text to a number, a number to text, text to empty and text to
    // other text. "second" is also used by two cells, so replacing one string must not disturb
    // another.
    s.write(0, 0, text("first"));
    s.write(0, 0, 2.0);
    s.write(0, 1, 1.0);
    s.write(0, 1, text("second"));
    s.write(0, 2, text("gone"));
    s.write(0, 2, Cell{});
    s.write(1, 0, text("second"));
    s.write(1, 1, text("old"));
    s.write(1, 1, text("new"));
    s.write(3, 3, Cell{});  // an empty write alone leaves no trace
    // Text is looked up in batches: replacing text written many cells
    // earlier, and text written just before, must both hold.
    for (std::uint32_t c = 0; c < 200; ++c) s.write(2, c, text("t" + std::to_string(c)));
    s.write(2, 0, text("again"));
    s.write(2, 199, 7.0);
    wb.save(path);
    const auto got = testing_support::read_with_xlrd(path);
    ASSERT_EQ(got.size(), 1u);
    // The expected row is built as first written, then given the same two replacements.
    formats::Row third;
    for (int c = 0; c < 200; ++c) third.push_back(text("t" + std::to_string(c)));
    third[0] = text("again");
    third[199] = 7.0;
    // Row 0 ends after two cells because its third was emptied, and there is no fourth row because
    // (3,3) only ever received an empty value.
    expect_same(got[0].rows, Rows{{2.0, text("second")}, {text("second"), text("new")}, third}, "overwrite");
}

// A BIFF number cannot hold NaN or an infinity; Excel would show garbage, so
// such values arrive as #NUM!, dates included.
TEST(RoundTripNonFinite, BecomesNumError) {
    SKIP_WITHOUT_PYTHON_READERS();
    testing_support::TempDir dir;
    const std::string path = dir / "n.xls";
    const auto wb_owned = formats::make_xls_workbook();
    auto& wb = *wb_owned;
    auto& s = wb.add_sheet("合并表");
    // The three cells cover NaN, an infinity as a plain number, and an infinity inside a date.
    s.write(0, 0, std::numeric_limits<double>::quiet_NaN());
    s.write(0, 1, std::numeric_limits<double>::infinity());
    s.write(0, 2, DateTime{-std::numeric_limits<double>::infinity(), DateKind::Date});
    wb.save(path);
    const auto got = testing_support::read_with_xlrd(path);
    const Cell num = CellError{ErrorCode::Num};
    // at() throws if no sheet came back, which fails the test instead of reading past the end.
    expect_same(got.at(0).rows, Rows{{num, num, num}}, "non-finite");
}

}  // namespace
