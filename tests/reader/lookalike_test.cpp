// Files saved under workbook names that are no workbooks are read by what
// they hold, whatever they are called.
#include <gtest/gtest.h>

#include "formats/workbook_reader.h"
#include "support/failure_of.h"
#include "support/temp_dir.h"
#include "support/utf16_bytes.h"

using formats::Cell;
using formats::Rows;

namespace {

const Cell kEmpty{};
Cell t(const char* s) { return std::string(s); }

// An XML Spreadsheet document with two worksheets; `name` is "名称" in the
// document's own encoding.
std::string ssml(const std::string& declaration, const std::string& name) {
    return declaration +
           "<?mso-application progid=\"Excel.Sheet\"?>\n"
           "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
           "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
           "<Worksheet ss:Name=\"Sheet1\"><Table>\n"
           "<Row><Cell><Data ss:Type=\"String\">" + name +
           "</Data></Cell><Cell><Data ss:Type=\"Number\">3.5</Data></Cell></Row>\n"
           "<Row><Cell ss:Index=\"2\"><Data ss:Type=\"DateTime\">2024-03-01T00:00:00.000</Data></Cell>"
           "<Cell><Data ss:Type=\"Boolean\">1</Data></Cell></Row>\n"
           "<Row></Row>\n"
           "</Table></Worksheet>\n"
           "<Worksheet ss:Name=\"Sheet2\"><Table>"
           "<Row><Cell><Data ss:Type=\"String\">second</Data></Cell></Row></Table></Worksheet>\n"
           "</Workbook>\n";
}

// "名称", "金额" and "苹果" in GBK.
const std::string kGbkName = "\xC3\xFB\xB3\xC6";
const std::string kGbkAmount = "\xBD\xF0\xB6\xEE";
const std::string kGbkApple = "\xC6\xBB\xB9\xFB";

// A page holding a table of "名称", "金额", "苹果" and 3.50, the texts given
// in the page's own encoding.
std::string html(const std::string& head, const std::string& name, const std::string& amount,
                 const std::string& apple) {
    return "<!DOCTYPE html>\n<html><head>" + head + "<title>Statement</title></head><body>\n<table border=\"1\">\n" +
           "<tr><td>" + name + "</td><td>" + amount + "</td></tr>\n" + "<tr><td>" + apple +
           "</td><td>3.50</td></tr>\n</table></body></html>\n";
}
std::string html(const std::string& head) { return html(head, "名称", "金额", "苹果"); }
std::string gbk_html(const std::string& head) { return html(head, kGbkName, kGbkAmount, kGbkApple); }

}  // namespace

TEST(Lookalike, EachKindReadsByContent) {
    const Rows typed = {{t("名称"), 3.5}, {kEmpty, formats::DateTime{45352, formats::DateKind::Date}, true}};
    const Rows text = {{t("名称"), t("金额")}, {t("苹果"), t("3.50")}};
    const struct {
        const char* name;
        std::string bytes;
        Rows rows;
    } cases[] = {
        // XML Spreadsheet: the first worksheet only, cells typed, in any encoding it declares.
        {"表格.xls", ssml("<?xml version=\"1.0\"?>\n", "名称"), typed},
        {"表格.xlsx", ssml("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n", kGbkName), typed},
        // HTML: the charset declared, else UTF-8 when valid, else GB18030; a
        // declaration the bytes belie gives way.
        {"网页.xls", html("<meta charset=\"utf-8\">"), text},
        {"网页无声明.xls", html(""), text},
        {"网页gb.xls", gbk_html("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"), text},
        {"网页gb无声明.xls", gbk_html(""), text},
        {"网页错声明.xls", gbk_html("<meta charset=\"UTF-8\">"), text},
        {"latin.xls", "<meta charset=windows-1252><table><tr><td>caf\xE9</td></tr></table>", {{t("café")}}},
        // Text: Excel's "Unicode text" (UTF-16 LE, tab-separated, quoted where needed).
        {"文本.xls", testing_support::utf16_bytes(u"名称\t金额\r\n苹果\t3.50\r\n\"多\t行\"\t\r\n", false),
         {{t("名称"), t("金额")}, {t("苹果"), t("3.50")}, {t("多\t行")}}},
        // Comma text in GBK; the separator is the one the first line holds more of.
        {"逗号.xls", kGbkName + "," + kGbkAmount + "\r\n007,\"1,5\"\r\n", {{t("名称"), t("金额")}, {t("007"), t("1,5")}}},
        {"多逗号.xls", "a,b\tc,d\ne\tf\n", {{t("a"), t("b\tc"), t("d")}, {t("e\tf")}}},
        {"多制表.xls", "a\tb\tc,d\n", {{t("a"), t("b"), t("c,d")}}},
        // A blank first line stays a row; trailing empty cells and rows go.
        {"空行.xls", "\r\n名称,金额,,\r\n,,\r\n\r\n", {{}, {t("名称"), t("金额")}}},
    };
    testing_support::TempDir dir;
    for (const auto& c : cases) {
        testing_support::write_file(dir / c.name, c.bytes);
        EXPECT_EQ(formats::read_first_sheet(dir / c.name), c.rows) << c.name;
    }
}

TEST(Lookalike, WhatIsNoneOfThemFailsSayingWhatItSeemsToBe) {
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"说明.xls", "只是一段说明文字，没有分隔符\n第二行\n", "“说明.xls” 不是 Excel 工作簿，看起来是一个纯文本文件"},
        {"网页.xls", "<html><body><p>没有表格</p></body></html>", "“网页.xls” 不是 Excel 工作簿，看起来是一个 HTML 网页"},
        {"数据.xls", "<?xml version=\"1.0\"?><data><row>1</row></data>", "“数据.xls” 不是 Excel 工作簿，看起来是一个 XML 文档"},
        {"图片.xls", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "“图片.xls” 不是 Excel 工作簿，看起来是未知格式的文件"},
        {"报告.xls", "%PDF-1.4\n1 0 obj, 2 0 obj\n", "“报告.xls” 不是 Excel 工作簿，看起来是一个 PDF 文件"},
        // Text of the right shape that cannot be decoded says where.
        {"坏字节.xls", "a,b\nc,\x81\x20\n", "“坏字节.xls” 第 2 行含有 GBK 无法解码的字节"},
        {"坏引号.xls", "a,b\n\"c,d\n", "“坏引号.xls” 第 2 行开始的带引号字段直到文件末尾都没有结束引号"},
    };
    testing_support::TempDir dir;
    for (const auto& c : cases) {
        testing_support::write_file(dir / c.name, c.bytes);
        EXPECT_EQ(testing_support::failure_of([&] { formats::read_first_sheet(dir / c.name); }), c.message) << c.name;
    }
}
