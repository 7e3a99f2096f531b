#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include "formats/csv_reader.h"
#include "support/temp_dir.h"
#include "support/utf16_bytes.h"
#include "support/failure_of.h"

using formats::Rows;
using testing_support::TempDir;
using testing_support::utf16_bytes;
using testing_support::write_file;

namespace {

// Rows of text fields, written compactly in the tables below.
Rows text_rows(std::initializer_list<std::initializer_list<const char*>> rows) {
    Rows out;
    for (const auto& r : rows) {
        out.emplace_back();
        for (const char* f : r) out.back().emplace_back(std::string(f));
    }
    return out;
}

using testing_support::failure_of;

}  // namespace

TEST(CsvParse, RecordsAndFields) {
    const struct {
        const char* text;
        Rows rows;
    } cases[] = {
        {"", {}},
        {"a,b\n", text_rows({{"a", "b"}})},
        {"a,b", text_rows({{"a", "b"}})},
        {"a\r\nb\rc\nd", text_rows({{"a"}, {"b"}, {"c"}, {"d"}})},
        // A blank line is a record with no fields, wherever it stands.
        {"\nh\n\nx\n", text_rows({{}, {"h"}, {}, {"x"}})},
        {"\r\n\r\n", text_rows({{}, {}})},
        // Trailing comma: a last, empty field. White space is kept.
        {"a,\n, b ,\n", text_rows({{"a", ""}, {"", " b ", ""}})},
        {"007,0.50,2024-01-02", text_rows({{"007", "0.50", "2024-01-02"}})},
        // Quoted: commas, doubled quotes, and every kind of line end as "\n".
        {"\"a,b\",\"say \"\"hi\"\"\"\n", text_rows({{"a,b", "say \"hi\""}})},
        {"\"1\r\n2\r3\n4\",x\r\ny", text_rows({{"1\n2\n3\n4", "x"}, {"y"}})},
        {"\"\",\"\"\n", text_rows({{"", ""}})},
        {"\"中文,字段\",末尾\n", text_rows({{"中文,字段", "末尾"}})},
        // Irregular quoting: a quote after the start is ordinary; text after a
        // closing quote is kept as it stands.
        {"ab\"c,d\n", text_rows({{"ab\"c", "d"}})},
        {" \"a\",b", text_rows({{" \"a\"", "b"}})},
        {"\"ab\"cd,e", text_rows({{"abcd", "e"}})},
        {"\"ab\"c\"d\",e", text_rows({{"abc\"d\"", "e"}})},
    };
    for (const auto& c : cases) EXPECT_EQ(formats::parse_csv(c.text), c.rows) << c.text;
}

// Text saved as tab-separated reads by the same rules, a comma being text.
TEST(CsvParse, TabSeparated) {
    EXPECT_EQ(formats::parse_csv_table("a\tb,c\n\"x\ty\"\"\"\t\n", {}, '\t').to_rows(),
              text_rows({{"a", "b,c"}, {"x\ty\"", ""}}));
}

TEST(CsvParse, UnclosedQuoteIsRefusedWithItsLine) {
    const std::string msg = failure_of([] { formats::parse_csv("a\nb\n\"c,\nd\ne\n"); });
    EXPECT_NE(msg.find("第 3 行"), std::string::npos) << msg;
}

TEST(CsvRead, DecodesEachEncodingFilesComeIn) {
    TempDir dir;
    const Rows expected = text_rows({{"姓名", "金额"}, {"张三", "007"}});
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        // "姓名,金额\r\n张三,007\r\n" in GBK, in UTF-8 with and without a BOM,
        // and in UTF-16 of either byte order.
        {"gbk.csv", "\xD0\xD5\xC3\xFB,\xBD\xF0\xB6\xEE\r\n\xD5\xC5\xC8\xFD,007\r\n"},
        {"bom.csv", "\xEF\xBB\xBF姓名,金额\r\n张三,007\r\n"},
        {"utf8.csv", "姓名,金额\n张三,007\n"},
        {"utf16le.csv", utf16_bytes(u"姓名,金额\r\n张三,007\r\n", false)},
        {"utf16be.csv", utf16_bytes(u"姓名,金额\r\n张三,007\r\n", true)},
    };
    for (const auto& f : files) {
        write_file(dir / f.name, f.bytes);
        EXPECT_EQ(formats::read_csv(dir / f.name), expected) << f.name;
    }
    write_file(dir / "ascii.csv", "a,b\n");
    EXPECT_EQ(formats::read_csv(dir / "ascii.csv"), text_rows({{"a", "b"}}));

    // GB18030: what GBK lacks, in four bytes (U+20000 and U+3400) and in two
    // (U+4DAE, in a person's name), beside GBK's own characters and its euro
    // sign 0x80. "姓名,备注\n刘䶮,𠀀㐀€\n". Windows decodes it through its
    // code page 54936, which Wine lacks.
#ifdef _WIN32
    if (!::IsValidCodePage(54936)) GTEST_SKIP() << "this Windows has no GB18030 code page (Wine has none)";
#endif
    write_file(dir / "gb18030.csv",
               "\xD0\xD5\xC3\xFB,\xB1\xB8\xD7\xA2\n\xC1\xF5\xFE\x9F,\x95\x32\x82\x36\x81\x39\xEE\x39\x80\n");
    EXPECT_EQ(formats::read_csv(dir / "gb18030.csv"), text_rows({{"姓名", "备注"}, {"刘䶮", "𠀀㐀€"}}));
}

TEST(CsvRead, FailuresNameFileAndLine) {
    TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        const char* expected;
    } cases[] = {
        // 0x81 0x20 is no GBK sequence; the bad byte is on line 3 (CR LF, CR).
        {"3月.csv", "a\r\nb\r\x81 ,c\n", "“3月.csv” 第 3 行含有 GBK 无法解码的字节"},
        {"bom.csv", "\xEF\xBB\xBF" "a\n\xFF\n", "“bom.csv” 第 2 行含有 UTF-8 无法解码的字节"},
        {"quote.csv", "a\n\"b\n", "“quote.csv” 第 2 行开始的带引号字段"},
        // Half a four-byte sequence, and half a UTF-16 character at the end.
        {"cut.csv", "a\n\x95\x32\n", "“cut.csv” 第 2 行含有 GBK 无法解码的字节"},
        {"odd.csv", utf16_bytes(u"a,b", false) + "x", "“odd.csv” 是 UTF-16 文本，但最后一个字符不完整"},
    };
    for (const auto& c : cases) {
        write_file(dir / c.name, c.bytes);
        const std::string msg = failure_of([&] { formats::read_csv(dir / c.name); });
        EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
    }
    const std::string missing = failure_of([&] { formats::read_csv(dir / "无.csv"); });
    EXPECT_NE(missing.find("“无.csv”"), std::string::npos) << missing;
}
