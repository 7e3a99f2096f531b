// Hand-built workbooks for what the corpus does not pin down: the number
// encodings, dates, split strings, formula results, BIFF5 text and failures.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "biff_builder.h"
#include "formats/xls/xls_reader.h"
#include "support/failure_of.h"

namespace {

using namespace biff;
using formats::Cell;
using formats::CellError;
using formats::DateKind;
using formats::DateTime;
using formats::ErrorCode;
using formats::Row;
using formats::Rows;

const std::string kName = "/data/测试.xls";

Rows read(const Book& book) { return formats::read_xls(xls_file(book), kName); }

Book one_sheet(std::vector<std::string> globals, std::vector<std::string> cells) {
    Book b;
    b.globals = std::move(globals);
    b.sheets.push_back({0, std::move(cells)});
    return b;
}

std::string failure_of(const std::string& bytes) {
    return testing_support::failure_of([&] { formats::read_xls(bytes, kName); });
}

TEST(XlsCases, RkNumbersInAllFourEncodings) {
    struct Case {
        std::uint32_t rk;
        double value;
    };
    const Case cases[] = {
        {(1u << 2) | 2, 1.0},                                       // integer
        {static_cast<std::uint32_t>(-5 * 4) | 2, -5.0},             // negative integer
        {(12345u << 2) | 3, 123.45},                                // integer, divided by 100
        {0x3FF80000u, 1.5},                                         // high bits of a double
        {0x40080000u | 1, 0.03},                                    // double 3.0, divided by 100
        {0xC0590000u, -100.0},                                      // negative double
        {(0x1FFFFFFFu << 2) | 2, 536870911.0},                      // largest integer
    };
    std::vector<std::string> cells;
    std::string mulrk = u16(1) + u16(0);  // MULRK: row 1 from column 0
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        cells.push_back(rk(0, i, cases[i].rk));
        mulrk += u16(0) + u32(cases[i].rk);
    }
    cells.push_back(record(0x00BD, mulrk + u16(std::size(cases) - 1)));
    const Rows rows = read(one_sheet({}, cells));
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        for (const Row& row : rows) {
            ASSERT_EQ(row.size(), std::size(cases));
            ASSERT_TRUE(std::holds_alternative<double>(row[i])) << formats::describe(row[i]);
            EXPECT_DOUBLE_EQ(std::get<double>(row[i]), cases[i].value) << "case " << i;
        }
}

TEST(XlsCases, DatesFollowTheCellFormatAnd1904IsShifted) {
    // XF 0 General, 1 built-in 14 (date), 2 built-in 20 (time), 3 custom date, 4 custom number, 5 built-in 22.
    const std::vector<std::string> styles = {format8(164, "yyyy\"年\"m\"月\"d\"日\""), format8(165, "#,##0.00\"d\""),
                                             xf(0), xf(14), xf(20), xf(164), xf(165), xf(22)};
    const std::vector<std::string> cells = {number(0, 0, 45000, 0), number(0, 1, 45000, 1), rk(0, 2, 0x3FE00000u, 2),
                                            number(0, 3, 45000, 3), number(0, 4, 45000, 4),
                                            formula_number(0, 5, 45000.25, 5), number(0, 6, 1, 99)};
    const Rows rows1900 = read(one_sheet(styles, cells));
    const Row expected1900 = {45000.0,
                              DateTime{45000, DateKind::Date},
                              DateTime{0.5, DateKind::Time},
                              DateTime{45000, DateKind::Date},
                              45000.0,
                              DateTime{45000.25, DateKind::DateTime},
                              1.0};  // an XF index beyond the table is no date
    ASSERT_EQ(rows1900.size(), 1u);
    EXPECT_EQ(rows1900[0], expected1900);

    auto styles1904 = styles;
    styles1904.insert(styles1904.begin(), record(0x0022, u16(1)));  // DATEMODE: 1904
    const Rows rows1904 = read(one_sheet(styles1904, cells));
    EXPECT_EQ(rows1904[0][0], Cell(45000.0));
    EXPECT_EQ(rows1904[0][1], Cell(DateTime{46462, DateKind::Date}));
    EXPECT_EQ(rows1904[0][5], Cell(DateTime{46462.25, DateKind::DateTime}));
}

TEST(XlsCases, SharedStringsSplitAtAwkwardPlacesAndCountsThatLie) {
    // SST header: total and unique counts, both wrong on purpose (7 strings follow).
    std::string sst = u32(100) + u32(3);
    sst += ustr8("Hello");
    sst += u16(6) + u8(0) + "ABCD";  // 8-bit characters, going on in 16 bits after the boundary
    std::string c1 = u8(1) + "\x2D\x4E\x87\x65";
    c1 += u16(3) + u8(0);  // header only: the characters start the next record, after an option byte
    std::string c2 = u8(0) + "xyz";
    c2 += u16(3) + u8(0x08) + u16(2) + "abc" + u32(0);  // rich text: two runs, the second in the next record
    std::string c3 = u32(0);
    c3 += u16(2) + u8(0x04) + u32(6) + "ph" + std::string(4, 'P');  // phonetic data split too
    std::string c4 = std::string(2, 'P');
    std::string c5 = ustr8("next");  // a string that starts a record: no option byte
    c5 += u16(3) + u8(1) + "\x2D\x4E";  // 16 bits, going on in 8 bits
    std::string c6 = u8(0) + "ok";
    std::vector<std::string> globals = {record(0x00FC, sst), record(0x003C, c1), record(0x003C, c2),
                                        record(0x003C, c3), record(0x003C, c4), record(0x003C, c5),
                                        record(0x003C, c6)};
    std::vector<std::string> cells;
    for (unsigned i = 0; i < 7; ++i) cells.push_back(label_sst(0, i, i));
    const Rows rows = read(one_sheet(globals, cells));
    const Row expected = {std::string("Hello"), std::string("ABCD中文"), std::string("xyz"), std::string("abc"),
                          std::string("ph"), std::string("next"), std::string("中ok")};
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], expected);

    // An index beyond the strings there are is corrupt data, not a crash.
    EXPECT_NE(failure_of(xls_file(one_sheet(globals, {label_sst(0, 0, 7)}))).find("已损坏"), std::string::npos);
}

TEST(XlsCases, FormulaResultsAndStringsThatGoOnInContinueRecords) {
    const std::vector<std::string> cells = {
        formula_special(0, 0, 0),
        record(0x04BC, std::string(10, '\0')),  // SHRFMLA may come before the STRING
        record(0x0207, u16(6) + u8(0) + "abc"),
        record(0x003C, u8(1) + "\x9A\x5B\x49\x4E\x3C\x50"),  // the string goes on in 16 bits
        formula_special(0, 1, 1, 1),
        formula_special(0, 2, 2, 0x07),
        formula_special(0, 3, 3),
        formula_number(0, 4, 2.5),
        formula_special(0, 5, 0),  // its STRING never comes
        number(0, 6, 7),
        record(0x0204, u16(1) + u16(0) + u16(0) + u16(5) + u8(0) + "lon"),  // a LABEL that goes on
        record(0x003C, u8(0) + "gs"),
    };
    const Rows rows = read(one_sheet({}, cells));
    const Row expected = {std::string("abc定义值"), true, CellError{ErrorCode::DivZero}, std::string(), 2.5,
                          std::monostate{}, 7.0};
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], expected);
    EXPECT_EQ(rows[1], (Row{std::string("longs")}));
}

TEST(XlsCases, Biff5TextInTheWorkbookCodePage) {
    Book b;
    b.biff = 5;
    // BIFF5 FORMAT: id (2), 1-byte count, bytes in the code page.
    const std::string gbk_date = "yyyy\xC4\xEAm\xD4\xC2" "d\xC8\xD5";
    b.globals = {record(0x0042, u16(936)), record(0x041E, u16(164) + u8(gbk_date.size()) + gbk_date), xf(0), xf(164)};
    b.sheets.push_back({0, {label5(0, 0, "\xBA\xCF\xB2\xA2\xB1\xED"), label5(0, 1, "plain"), number(1, 0, 45000, 1)}});
    const Rows rows = read(b);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Row{std::string("合并表"), std::string("plain")}));
    EXPECT_EQ(rows[1], (Row{DateTime{45000, DateKind::Date}}));
}

TEST(XlsCases, WhichSheetAndWhichRows) {
    Book b;
    b.sheets.push_back({2, {number(0, 0, 99)}});  // a chart sheet first: passed over
    b.sheets.push_back({6, {number(0, 0, 98)}});  // a VB module
    b.sheets.push_back({0,
                        {record(0x0200, u32(0) + u32(60000) + u16(0) + u16(200) + u16(0)),  // DIMENSIONS that lie
                         number(2, 3, 1), blank(2, 9), blank(40, 0),
                         record(0x00BE, u16(5) + u16(0) + u16(0) + u16(0) + u16(1)),  // MULBLANK row 5
                         record(0x0809, u16(0x0600) + u16(0x0020) + std::string(12, '\0')),  // embedded chart
                         number(7, 0, 97), record(0x000A, ""),
                         label8(3, 1, "x")}});
    b.sheets.push_back({0, {number(0, 0, 96)}});
    const Rows rows = read(b);
    const Rows expected = {{}, {}, {std::monostate{}, std::monostate{}, std::monostate{}, 1.0},
                           {std::monostate{}, std::string("x")}};
    EXPECT_EQ(rows, expected);

    Book no_worksheet;
    no_worksheet.sheets.push_back({2, {}});
    EXPECT_NE(failure_of(xls_file(no_worksheet)).find("“测试.xls” 中没有工作表"), std::string::npos);

    // An empty first worksheet reads as no rows, not as a failure.
    EXPECT_TRUE(read(one_sheet({}, {blank(0, 0)})).empty());
}

TEST(XlsCases, FailuresNameTheFileAndSayWhy) {
    const Book plain = one_sheet({}, {number(0, 0, 1)});
    // RC4 (type 1, version 1.1) whose verifier Excel's built-in password does not match.
    const Book with_filepass =
        one_sheet({record(0x002F, u16(1) + u16(1) + u16(1) + std::string(48, '\x11'))}, {number(0, 0, 1)});
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"FILEPASS", xls_file(with_filepass), "“测试.xls” 设有打开密码"},
        {"encrypted OOXML", compound_file({{"EncryptionInfo", std::string(64, '\1')}, {"EncryptedPackage", "x"}}),
         "“测试.xls” 设有打开密码"},
        {"no workbook stream", compound_file({{"WordDocument", std::string(100, 'w')}}), "“测试.xls” 里找不到 Excel 工作簿数据"},
        {"lower-case stream name reads", compound_file({{"workbook", plain.stream()}}), "(no failure)"},
        {"a column past the last one", xls_file(one_sheet({}, {number(0, 256, 1)})), "“测试.xls” 已损坏"},
        {"a cell record cut short", xls_file(one_sheet({}, {record(0x0203, u16(0) + u16(0))})), "“测试.xls” 已损坏"},
        {"half a compound file", xls_file(plain).substr(0, 700), "“测试.xls” 已损坏"},
        {"Excel 2.x", record(0x0009, u16(2) + u16(0x0010)) + record(0x0003, std::string(15, '\0')), "“测试.xls” 是 Excel 2.x 的旧格式"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure_of(c.bytes).rfind(c.message, 0), 0u) << c.what << ": " << failure_of(c.bytes);
}

// Every cut and many byte flips of a small workbook either read or fail with
// our message: nothing may crash, hang or run away (the sanitizer build
// watches the memory side).
TEST(XlsCases, DamagedStreamsNeverCrash) {
    std::string sst = u32(2) + u32(2) + ustr8("alpha") + u16(4) + u8(1) + "\x2D\x4E\x87\x65\x2D\x4E\x87\x65";
    Book b = one_sheet({record(0x00FC, sst), format8(164, "yy-mm"), xf(0), xf(164)},
                       {label_sst(0, 0, 0), label_sst(0, 1, 1), rk(1, 0, 6, 1), number(1, 1, 2.5),
                        formula_special(2, 0, 0), record(0x0207, u16(3) + u8(0) + "str"),
                        record(0x00BD, u16(3) + u16(0) + u16(0) + u32(6) + u16(0) + u32(10) + u16(1))});
    const std::string stream = b.stream();
    std::size_t read_ok = 0;
    const auto attempt = [&](const std::string& bytes) {
        try {
            formats::read_xls(bytes, kName);
            ++read_ok;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("“测试.xls”", 0), 0u) << e.what();
        }
    };
    for (std::size_t n = 0; n <= stream.size(); ++n) attempt(stream.substr(0, n));
    for (std::size_t i = 0; i < stream.size(); ++i)
        for (unsigned char flip : {0xFFu, 0x80u, 0x01u}) {
            std::string damaged = stream;
            damaged[i] = static_cast<char>(damaged[i] ^ flip);
            attempt(damaged);
        }
    const std::string file = xls_file(b);
    for (std::size_t n = 0; n < file.size(); n += 97) attempt(file.substr(0, n));
    EXPECT_GT(read_ok, 0u);
}

// A Compound File whose own structure is damaged: sector chains that loop,
// a stream longer than the file, and flipped bytes all over its header,
// allocation table and directory.
TEST(XlsCases, DamagedCompoundFilesNeverCrash) {
    std::vector<std::string> cells;
    for (unsigned r = 0; r < 600; ++r) cells.push_back(number(r, 0, r));  // a stream past the 4096-byte mini stream
    const std::string file = xls_file(one_sheet({}, cells));
    ASSERT_EQ(formats::read_xls(file, kName).size(), 600u);

    const auto le32_at = [&](const std::string& f, std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(f[at]) | (static_cast<unsigned char>(f[at + 1]) << 8) |
                                          (static_cast<unsigned char>(f[at + 2]) << 16) |
                                          (static_cast<unsigned char>(f[at + 3]) << 24));
    };
    const auto put32 = [](std::string& f, std::size_t at, std::uint32_t v) { f.replace(at, 4, u32(v)); };
    // Header: first directory sector at 0x30, first allocation-table sector at 0x4C; 512-byte sectors.
    const std::size_t dir = 512 * (le32_at(file, 0x30) + 1);
    const std::size_t fat = 512 * (le32_at(file, 0x4C) + 1);
    std::size_t entry = dir;  // the directory entry named "Workbook"; start sector at 0x74, size at 0x78
    while (entry < dir + 512 && file.compare(entry, 16, std::string("W\0o\0r\0k\0b\0o\0o\0k\0", 16)) != 0) entry += 128;
    ASSERT_LT(entry, dir + 512);
    const std::uint32_t start = le32_at(file, entry + 0x74);
    const std::uint32_t second = le32_at(file, fat + 4 * start);

    std::string self_loop = file;
    put32(self_loop, fat + 4 * start, start);
    std::string long_loop = file;
    put32(long_loop, fat + 4 * second, start);
    std::string too_long = file;
    put32(too_long, entry + 0x78, 0x7FFFFFF0);
    for (const auto* damaged : {&self_loop, &long_loop, &too_long}) {
        const std::string message = failure_of(*damaged);
        EXPECT_EQ(message.rfind("“测试.xls”", 0), 0u) << message;
        EXPECT_NE(message.find("已损坏"), std::string::npos) << message;
    }

    const auto flip_all = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && i < file.size(); ++i)
            for (unsigned char flip : {0xFFu, 0x10u}) {
                std::string damaged = file;
                damaged[i] = static_cast<char>(damaged[i] ^ flip);
                const std::string message = failure_of(damaged);
                EXPECT_TRUE(message == "(no failure)" || message.rfind("“测试.xls”", 0) == 0) << i << ": " << message;
            }
    };
    flip_all(0, 1024);        // header and the first sectors
    flip_all(fat, fat + 512);  // allocation table
    flip_all(dir, dir + 512);  // directory
}

}  // namespace
