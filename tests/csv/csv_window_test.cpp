// The reading of a file a window at a time against the parse of its whole
// text: a window's edge may cut a character or a quoted field anywhere.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <string>
#include <string_view>
#include <vector>

#include "formats/csv_reader.h"
#include "support/failure_of.h"
#include "support/temp_dir.h"
#include "support/utf16_bytes.h"

using formats::Rows;
using testing_support::failure_of;
using testing_support::TempDir;
using testing_support::utf16_bytes;
using testing_support::write_file;

namespace {

// The rows of `path` read in batches of `window` bytes, checking that the
// batches follow each other and that the first holds `first_batch` records.
Rows read_in_batches(const std::string& path, std::size_t window, std::size_t first_batch,
                     formats::CsvBounds bounds = {}, formats::ReadLimits limits = {}) {
    bounds.window = window;
    bounds.first_batch = first_batch;
    Rows rows;
    std::size_t first_size = 0;
    formats::read_csv_batches(path, limits, bounds, [&](const formats::CsvTable& table, std::size_t first) {
        EXPECT_EQ(first, rows.size());
        EXPECT_GT(table.row_count(), 0u);
        const Rows batch = table.to_rows();
        if (first == 0) first_size = batch.size();
        rows.insert(rows.end(), batch.begin(), batch.end());
    });
    EXPECT_GE(first_size, std::min(first_batch, rows.size()));
    return rows;
}

}  // namespace

TEST(CsvWindows, EveryWindowEdgeReadsAsTheWholeText) {
    TempDir dir;
    // A quoted field over lines (CR LF, CR, LF), doubled quotes, text after
    // a closing quote, blank records, a CR last.
    const std::string quoting = "\"a,\r\nb\"\"\rc\nd\",\"\"\"\"x\r\n\r\n\"q\"r\"s\",,\n\n\"\",\"e\"\r";
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"quoting.csv", quoting},
        // GBK pairs, GB18030's four-byte sequences and a long run of bytes
        // at or above 0x30 (where the window cannot be cut at a comma).
        {"gb18030.csv", "\xD0\xD5\xC3\xFB,\x95\x32\x82\x36\x81\x39\xEE\x39\x80\r\n\xC1\xF5\xFE\x9F" +
                            std::string(40, 'A') + "\xD5\xC5\xC8\xFD\x95\x32\x82\x36,\"\xD5\xC5\n\"\"\"\n" + quoting},
        // Valid UTF-8 up to a GBK pair that is none: the whole file is GBK.
        {"late_gbk.csv", "\xC3\xA9,x\n" + std::string(30, 'y') + "\n\xD5\xC5\n"},
        {"bom.csv", "\xEF\xBB\xBF姓名,𠀀金额\r\n\"张\r\n三\",007\n" + quoting},
        {"utf8.csv", "姓名,𠀀金额\n\"张\"\"三\",é\n" + quoting},
        {"utf16le.csv", utf16_bytes(u"姓名,\U00020000金额\r\n\"张\r\n三\",\"\"\"x\"\n", false)},
        {"utf16be.csv", utf16_bytes(u"姓名,\U00020000金额\r\n\"张\r\n三\",\"\"\"x\"\n", true)},
        {"empty.csv", ""},
        {"bom_only.csv", "\xEF\xBB\xBF"},
    };
    for (const auto& f : files) {
#ifdef _WIN32
        // Windows decodes GB18030 through its code page 54936, which Wine
        // lacks; the other encodings are still read at every window there.
        if (std::string_view(f.name) == "gb18030.csv" && !::IsValidCodePage(54936)) continue;
#endif
        write_file(dir / f.name, f.bytes);
        const Rows expected = formats::parse_csv(formats::decode_text_file(f.bytes, f.name));
        ASSERT_FALSE(f.bytes.size() > 4 && expected.empty()) << f.name;
        for (std::size_t window = 1; window <= f.bytes.size() + 1; ++window)
            for (const std::size_t first_batch : {0, 3}) {
                EXPECT_EQ(read_in_batches(dir / f.name, window, first_batch), expected)
                    << f.name << " window " << window << " first batch " << first_batch;
                if (HasFailure()) return;
            }
        EXPECT_EQ(formats::read_csv(dir / f.name), expected) << f.name;
        // The row bound, told before any record is handed over or after.
        for (std::size_t rows = 0; rows <= expected.size() + 1; ++rows)
            for (const std::size_t window : {std::size_t{3}, std::size_t{1} << 20}) {
                bool refused = false;
                try {
                    read_in_batches(dir / f.name, window, 0, {}, {rows});
                } catch (const formats::RowLimitReached&) {
                    refused = true;
                }
                EXPECT_EQ(refused, expected.size() > rows) << f.name << " rows " << rows << " window " << window;
            }
    }
}

// Where the bad bytes lie does not depend on where the windows cut the file.
TEST(CsvWindows, FailuresNameTheSameLineWhateverTheWindow) {
    TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"3月.csv", "a\r\nb\r\x81 ,c\n", "“3月.csv” 第 3 行含有 GBK 无法解码的字节"},
        {"cut.csv", "a\n\x95\x32\n", "“cut.csv” 第 2 行含有 GBK 无法解码的字节"},
        {"end.csv", "a\n\xD5", "“end.csv” 第 2 行含有 GBK 无法解码的字节"},
        {"bom.csv",
         "\xEF\xBB\xBF"
         "a\r\n\r\xE4\xB8\n",
         "“bom.csv” 第 3 行含有 UTF-8 无法解码的字节"},
        {"quote.csv", "a\n\"b\n\"\"", "“quote.csv” 第 2 行开始的带引号字段直到文件末尾都没有结束引号"},
        {"odd.csv", utf16_bytes(u"a,\U00020000", false) + "x", "“odd.csv” 是 UTF-16 文本，但最后一个字符不完整"},
    };
    for (const auto& c : cases) {
        write_file(dir / c.name, c.bytes);
        for (std::size_t window = 1; window <= c.bytes.size() + 1; ++window) {
            const std::string msg = failure_of([&] { read_in_batches(dir / c.name, window, 0); });
            EXPECT_NE(msg.find(c.expected), std::string::npos) << msg << " window " << window;
        }
    }
}

// A field is measured in UTF-16 units of its text, "" and line ends
// unfolded, and refused by its record and field; the cell bound counts
// every field and blank record.
TEST(CsvWindows, FieldAndCellBounds) {
    TempDir dir;
    formats::CsvBounds bounds;
    bounds.max_text_units = 10;
    const struct {
        std::string bytes;
        int row, col;  // -1: read whole
    } cases[] = {
        {"a,0123456789\n\"" + std::string(20, '"') + "\",中中中中中中中中中中\n", -1, -1},
        {"a,\"12345\r\n6789\"\n", -1, -1},
        {"a,\U00020000\U00020000\U00020000\U00020000\U00020000\n", -1, -1},
        {"a\nb,c,01234567890\n", 1, 2},
        {"\"x\"0123456789", 0, 0},
        {"a,中中中中中中中中中中中", 0, 1},
        {"a,\U00020000\U00020000\U00020000\U00020000\U00020000x\n", 0, 1},
        // Read no further than the bound needs: the rest is never decoded.
        {"a\n\"" + std::string(1000, 'x') + "\xFF\xFF", 1, 0},
    };
    for (const auto& c : cases) {
        write_file(dir / "f.csv", c.bytes);
        for (const std::size_t window : {1, 7, 64}) {
            try {
                read_in_batches(dir / "f.csv", window, 0, bounds);
                EXPECT_EQ(c.row, -1) << c.bytes;
            } catch (const formats::TextLimitReached& e) {
                EXPECT_EQ(static_cast<int>(e.row), c.row) << c.bytes;
                EXPECT_EQ(static_cast<int>(e.col), c.col) << c.bytes;
            }
        }
    }
    bounds = {};
    bounds.max_cells = 5;
    write_file(dir / "cells.csv", "a,b\n\nc,d\ne");
    EXPECT_EQ(failure_of([&] { read_in_batches(dir / "cells.csv", 2, 0, bounds); }),
              "“cells.csv” 第 4 行：单元格超过 5 个，太大了，无法读取");
}
