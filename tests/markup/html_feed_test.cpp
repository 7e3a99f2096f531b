// libxml2's HTML parser fed a few bytes at a time gives the events it gives
// for the whole page, wherever the pieces are cut.
#include <gtest/gtest.h>

#include <string>

#include "formats/markup/html_feed.h"

namespace {

// The events as one text, consecutive pieces of text joined.
class Recorder final : public formats::markup::EventSink {
public:
    void start(std::string_view name, std::span<const formats::markup::Attribute> attributes) override {
        out += "<" + std::string(name);
        for (const auto& a : attributes) out += " " + std::string(a.name) + (a.has_value ? "=" + std::string(a.value) : "");
        out += ">";
    }
    void end(std::string_view name) override { out += "</" + std::string(name) + ">"; }
    void text(std::string_view chars) override { out += chars; }
    std::string out;
};

std::string events(const std::string& html, std::size_t window) {
    Recorder r;
    formats::markup::feed_html(html, r, "页.xls", window);
    return r.out;
}

}  // namespace

TEST(HtmlFeed, PiecesGiveTheEventsOfTheWholePage) {
    const std::string pages[] = {
        "<html><head><meta charset=gbk><title>报表</title></head><body><table border=1>"
        "<tr><th colspan=2>标题 &amp; 名称</th></tr><tr><td>1&nbsp;2</td><td nowrap>中文<br>换行</td></tr>"
        "<!-- 注释 <td> --><tr><td><p>段落</p><table><tr><td>内</td></tr></table></td></tr></table></body></html>",
        "<table><tr><td>未闭合<td>单元格<tr><td>&#x4E2D;&#20013;&lt;x</table>后面",
        "<script>var s = '<td>';</script><style>td { x: '<' }</style><table><tr><td>a</td></tr></table>",
    };
    for (const std::string& page : pages) {
        const std::string whole = events(page, page.size());
        ASSERT_NE(whole.find("<table"), std::string::npos) << whole;
        for (std::size_t window = 1; window < 40; ++window) EXPECT_EQ(events(page, window), whole) << "window " << window;
    }
}
