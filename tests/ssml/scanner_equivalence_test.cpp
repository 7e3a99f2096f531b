// The scanner for plain documents against libxml2's HTML parser: wherever
// the scanner reads a document, its element and text events must be the
// parser's, and so must the rows; wherever it cannot promise that, it must
// decline. These tests are what allows the scanner to be widened at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "formats/markup/html_parse.h"
#include "formats/ssml/plain_scanner.h"
#include "formats/ssml/ssml_paths.h"
#include "formats/ssml/ssml_reader.h"
#include "formats/text_decode.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"

namespace {

using formats::markup::Attribute;

std::string escaped(std::string_view s) {
    std::string out;
    for (const char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

// Every event as a line; consecutive text pieces make one line, as they make
// one run of text to whoever reads them.
class Recorder final : public formats::markup::EventSink {
public:
    void start(std::string_view name, std::span<const Attribute> attributes) override {
        flush();
        log_ += "<" + std::string(name);
        for (const Attribute& a : attributes)
            log_ += " " + std::string(a.name) + (a.has_value ? "=\"" + escaped(a.value) + "\"" : "");
        log_ += ">\n";
    }
    void end(std::string_view name) override {
        flush();
        log_ += "</" + std::string(name) + ">\n";
    }
    void text(std::string_view chars) override { text_ += chars; }

    std::string take() {
        flush();
        return std::move(log_);
    }

private:
    void flush() {
        if (!text_.empty()) log_ += "[" + escaped(text_) + "]\n";
        text_.clear();
    }
    std::string log_;
    std::string text_;
};

std::string html_events(std::string_view doc) {
    Recorder r;
    formats::markup::parse_as_html(doc, r, "/d/a.xls");
    return r.take();
}

std::optional<std::string> scanner_events(std::string_view doc) {
    Recorder r;
    if (!formats::ssml::scan_plain_document(doc, r)) return std::nullopt;
    return r.take();
}

// Whenever the scanner reads `doc`, it reads it as the parser does.
void expect_same_where_read(std::string_view doc, const std::string& what) {
    if (const auto ours = scanner_events(doc)) {
        EXPECT_EQ(*ours, html_events(doc)) << what << "\n" << doc;
    }
}

void expect_read_alike(std::string_view doc, const std::string& what) {
    const auto ours = scanner_events(doc);
    ASSERT_TRUE(ours) << "declined: " << what << "\n" << doc;
    EXPECT_EQ(*ours, html_events(doc)) << what << "\n" << doc;
}

// Held against another libxml2 the scanner may well differ from its HTML
// parser, and the reader then does not use it; the tests that need the two to
// agree say so and stand aside, the others still run.
#define SKIP_UNLESS_SCANNER_IN_USE()                                          \
    if (!formats::ssml::kPlainScannerMatchesLibxml2)                          \
    GTEST_SKIP() << "libxml2 " LIBXML_DOTTED_VERSION                          \
                    " is not a release the scanner was checked against; XML " \
                    "Spreadsheet documents are read through the HTML parser alone (see plain_scanner.h)"

std::string in_root(const std::string& markup) {
    return "<?xml version=\"1.0\"?>\n<Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">" + markup +
           "</Workbook>\n";
}

std::string nested(int depth) {
    std::string doc = "<W>";
    for (int i = 0; i < depth; ++i) doc += "<Row><Cell><Data>";
    doc += "x";
    for (int i = 0; i < depth; ++i) doc += "</Data></Cell></Row>";
    return doc + "</W>";
}

}  // namespace

TEST(PlainScanner, ReadsPlainConstructsAsTheHtmlParserDoes) {
    SKIP_UNLESS_SCANNER_IN_USE();
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"prolog, names folded, implied html and body, trailing blanks",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<?mso-application progid=\"Excel.Sheet\"?>\n"
         "<Workbook><Worksheet ss:Name=\"账单\"><Table><Row><Cell><Data ss:Type=\"String\">x</Data></Cell></Row>"
         "</Table></Worksheet></Workbook>\n \n"},
        {"no prolog, no trailing text", "<W><Row/></W>"},
        {"nothing but a prolog", "  <?xml version=\"1.0\"?>\n"},
        {"self-closed elements, blanks before the end, prefixes",
         in_root("<ss:Row /><Row\n/><ss:Cell ss:Index='2'/><Row></Row ><x.y-z_1:a>t</x.y-Z_1:A\t>")},
        {"attributes: case, duplicates, spacing, quotes, line breaks, references",
         in_root("<Cell A=\"1\" a=\"2\" B = 'x\"y' c=\"l1\r\nl2\tt\"d=\"&amp;&lt;&gt;&quot;&apos;&#10;&#x4E2D;&nbsp;\""
                 " e=\"a<b>c\" f=\"\" ss:Index=\"3\"/>")},
        {"text: references, CR and LF, '>' and ']]>' as text",
         in_root("<Data>R&amp;D &lt;Lab&gt; &quot;&#x4e2d;&#X6587;&#25991;&quot;&apos;&nbsp;&copy;&#x1F600;"
                 "a\r\nb\rc > ]]></Data>")},
        {"white space only text in and around elements", in_root("\n  <Row>\n\t<Cell> </Cell>\r\n</Row>\n")},
        {"rich text in known HTML elements, nested every way",
         in_root("<Row><Cell><ss:Data ss:Type=\"String\" xmlns=\"http://www.w3.org/TR/REC-html40\">"
                 "<B>粗<Font html:Color=\"#FF0000\">红<I>斜<U>下<S>删<Sub>1</Sub><Sup>2</Sup></S></U></I></Font>"
                 "</B><Span>x<Strong>y<Em>z<Small>s<Big>b<TT>t<Strike>k</Strike></TT></Big></Small></Em></Strong>"
                 "</Span></ss:Data></Cell></Row>")},
        {"style holds raw text, self-closed style does not",
         in_root("<Styles><Style ss:ID=\"Default\"><Alignment ss:Vertical=\"Bottom\"/><Font x:CharSet=\"134\"/>"
                 "</b></Cell>&amp;&bogus;<Row></Style><Style ss:ID=\"s1\"/><Row><Cell><Data>a</Data></Cell></Row>"
                 "<STYLE>\n<x></STYLE >\n<Style><Font ss:Bold=\"1\"/></Style><Style></Style></Styles>")},
        {"title and table inside the document",
         in_root("<DocumentProperties><Title>\n账单 &amp; 明细</Title></DocumentProperties><Worksheet><Table>\n"
                 "<Row><Cell><Data>t</Data></Cell></Row></Table></Worksheet>")},
        {"processing instructions inside", in_root("<Row>a<?pi x?>b</Row><?x?>")},
        {"more elements after the first", "<W><Row/></W>\n<X>t</X> <Y/>\n"},
        {"elements left open at the end", "<W><Row><Cell><Data>x"},
        {"long names up to the limit", "<W><" + std::string(99, 'n') + " " + std::string(99, 'a') + "=\"1\"></" +
                                           std::string(99, 'N') + "></W>"},
        {"multi-byte text next to U+FFFE's lead byte", in_root("<Data>（中）\xEF\xBF\xBD\xEF\xBC\x88</Data>")},
        {"deep nesting", nested(1300)},
    };
    for (const auto& [what, doc] : cases) expect_read_alike(doc, what);
}

// What the scanner leaves to the HTML parser. Each case is something whose
// HTML treatment differs from the XML reading, or that we have not shown to
// match; widening the scanner means moving a case to the test above.
TEST(PlainScanner, DeclinesWhatItCannotReproduce) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"text before the first element (implied paragraph)", "x<W/>"},
        {"text after the last element", "<W/>x"},
        {"reference outside every element", "<W/> &amp;"},
        {"HTML head element before the first element", "<meta charset=\"gbk\"><W/>"},
        {"HTML element as the first element", "<table><Row/></table>"},
        {"HTML element outside the first element", "<W/><b>x</b>"},
        {"HTML element that closes others or is empty", in_root("<p>x</p>")},
        {"empty HTML element", in_root("<br>")},
        {"HTML anchor (closes another anchor)", in_root("<a>x</a>")},
        {"script", in_root("<script>x</script>")},
        {"html, head and body written out", "<html><body><W/></body></html>"},
        {"DOCTYPE", "<!DOCTYPE html><W/>"},
        {"comment before", "<!-- c --><W/>"},
        {"comment inside", in_root("<!-- c -->")},
        {"CDATA section", in_root("<Data><![CDATA[x]]></Data>")},
        {"processing instruction not ended by ?>", "<?xml version=\"1.0\"><W/>"},
        {"end tag not closing the innermost element", in_root("<Row><Cell></Row></Cell>")},
        {"end tag of no open element", in_root("</Row>")},
        {"end tag with attributes", in_root("<Row></Row x>")},
        {"style ended by a longer name", in_root("<Style>x</Styles></Style>")},
        {"style starting with an end tag (read as one)", in_root("<B><Style></B>x</Style></B>")},
        {"style starting with an element that closes it", in_root("<Style><body>x</Style>")},
        {"style never ended", "<W><Style>x"},
        {"bare attribute", in_root("<Cell nowrap/>")},
        {"unquoted attribute value", in_root("<Cell ss:Index=2/>")},
        {"attribute value never ended", "<W a=\"x"},
        {"'/' not closing the tag", in_root("<Row/ >")},
        {"odd character after a name", in_root("<Row;>")},
        {"non-ASCII name", in_root("<数据>x</数据>")},
        {"name of 100 characters", in_root("<" + std::string(100, 'n') + "/>")},
        {"'<' starting no markup", in_root("<Data>a < b</Data>")},
        {"'&' starting no reference", in_root("<Data>a & b</Data>")},
        {"reference without ';'", in_root("<Data>&amp x</Data>")},
        {"numeric reference without ';'", in_root("<Data>&#65 x</Data>")},
        {"unknown named reference", in_root("<Data>&bogus;</Data>")},
        {"named reference in the wrong case", in_root("<Data>&AMP;</Data>")},
        {"reference to a character XML forbids", in_root("<Data>&#0;&#1;&#xFFFE;</Data>")},
        {"reference past Unicode", in_root("<Data>&#x110000;</Data>")},
        {"bad reference in an attribute (cuts the value short)", in_root("<Cell a=\"x&#0;y\"/>")},
        {"control character", in_root("<Data>a\x01" "b</Data>")},
        {"NUL byte", std::string("<W>a\0b</W>", 10)},
        {"U+FFFF", in_root("<Data>\xEF\xBF\xBF</Data>")},
        {"U+FFFE in an attribute", in_root("<Cell a=\"\xEF\xBF\xBE\"/>")},
        {"nesting past 4,096 open elements", nested(1400)},
    };
    for (const auto& [what, doc] : cases) {
        EXPECT_FALSE(scanner_events(doc)) << "read: " << what << "\n" << doc;
        // Whichever way it goes, the rows are the HTML parser's.
        EXPECT_EQ(formats::read_ssml_rows(doc, "a.xls"), formats::ssml::rows_via_html(doc, "a.xls")) << what;
    }
}

// Known HTML elements against each other and against ours: the scanner
// reads the ones met in SpreadsheetML, nested any way, exactly as the parser
// does; of the rest it reads nothing it cannot reproduce.
TEST(PlainScanner, HtmlElementPairs) {
    SKIP_UNLESS_SCANNER_IN_USE();
    const std::vector<std::string> read = {"font", "b",   "i",     "u",   "s",  "sub",    "sup",   "span",  "strong",
                                           "em",   "small", "big", "tt",  "strike", "table", "title", "style", "Row"};
    const std::vector<std::string> others = {
        "a",     "p",      "br",     "div",  "td",   "tr",  "th",   "li",     "ul",    "col",   "colgroup",
        "caption", "center", "head", "body", "html", "meta", "link", "script", "textarea", "pre", "option",
        "select", "form",  "label",  "dd",   "dt",   "dl",  "h1",   "hr",     "img",   "input", "object",
        "param", "q",      "code",   "abbr", "address", "frameset", "frame", "noframes", "base", "basefont"};
    std::vector<std::string> all = read;
    all.insert(all.end(), others.begin(), others.end());
    const auto pair = [](const std::string& outer, const std::string& inner) {
        return in_root("<" + outer + " k=\"v\">1<" + inner + ">2</" + inner + ">3<" + inner + "/>4</" + outer + ">5");
    };
    // The same with nothing before the inner element, where the parser still
    // looks for tags inside a style.
    const auto tight = [](const std::string& outer, const std::string& inner) {
        return in_root("<" + outer + "><" + inner + ">2</" + inner + "></" + outer + ">");
    };
    for (const std::string& outer : all)
        for (const std::string& inner : all) {
            expect_same_where_read(pair(outer, inner), outer + " > " + inner);
            expect_same_where_read(tight(outer, inner), outer + " > " + inner + ", tight");
        }
    for (const std::string& outer : read)
        for (const std::string& inner : read) {
            // (Inside a style, the inner end tag ends the style.)
            if (outer != "style") expect_read_alike(pair(outer, inner), outer + " > " + inner);
            if (outer != "style" || inner != "style")
                expect_read_alike(tight(outer, inner), outer + " > " + inner + ", tight");
        }
}

// Documents as real exports write them must take the fast way, and give
// exactly the rows the HTML parser gives.
TEST(PlainScanner, ExportsAreReadAlike) {
    SKIP_WITHOUT_PYTHON_READERS();
    SKIP_UNLESS_SCANNER_IN_USE();
    std::vector<std::pair<std::string, std::string>> docs;
    for (const auto& entry : std::filesystem::directory_iterator(SOURCE_DIR "/fuzz/seeds/ssml"))
        docs.emplace_back(entry.path().string(), testing_support::read_file(entry.path().string()));
    testing_support::TempDir dir;
    int status = 0;
    testing_support::run_command("/usr/bin/python3 " SOURCE_DIR "/bench/gen_fixtures.py ssml " + dir.path() +
                                     " --files 2 --rows 300",
                                 &status);
    ASSERT_EQ(status, 0);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        docs.emplace_back(entry.path().string(), testing_support::read_file(entry.path().string()));
    ASSERT_GE(docs.size(), 3u);
    for (const auto& [path, doc] : docs) {
        const bool plain = path.find("html.xls") == std::string::npos;  // an HTML page, not an export
        if (plain)
            expect_read_alike(doc, path);
        else
            expect_same_where_read(doc, path);
        const auto fast = formats::ssml::rows_via_scanner(doc, path);
        EXPECT_EQ(fast.has_value(), plain) << path;
        if (fast) {
            EXPECT_EQ(*fast, formats::ssml::rows_via_html(doc, path)) << path;
        }
    }
}

// Failures come out the same whichever way a document would have gone.
TEST(PlainScanner, FailuresAreTheHtmlParsers) {
    const std::string doc = in_root("<Row><Cell ss:Index=\"99999\"><Data>x</Data></Cell></Row>");
    EXPECT_FALSE(formats::ssml::rows_via_scanner(doc, "/d/账单.xls"));
    std::string html_failure, read_failure;
    try {
        formats::ssml::rows_via_html(doc, "/d/账单.xls");
    } catch (const std::runtime_error& e) {
        html_failure = e.what();
    }
    try {
        formats::read_ssml_rows(doc, "/d/账单.xls");
    } catch (const std::runtime_error& e) {
        read_failure = e.what();
    }
    EXPECT_NE(html_failure.find("99999"), std::string::npos) << html_failure;
    EXPECT_EQ(read_failure, html_failure);
}

// Small documents broken at random: whatever the scanner still reads, it
// must read as the parser does. Deterministic; the few thousand rounds run
// in CI take well under a second, and SSML_MUTATION_ROUNDS asks for more.
TEST(PlainScanner, MutatedDocumentsReadAlikeWhereRead) {
    SKIP_UNLESS_SCANNER_IN_USE();
    const std::vector<std::string> seeds = {
        in_root("<Styles><Style ss:ID=\"s1\"><Font/></Style><Style>\n<x/></Style></Styles><Worksheet ss:Name=\"表\">"
                "<Table>\n<Row><Cell ss:Index=\"2\"><Data ss:Type=\"String\">R&amp;D <B>粗<Font>红</Font></B></Data>"
                "</Cell><Cell ss:MergeAcross=\"1\"><Data ss:Type=\"Number\">1.5</Data></Cell></Row>\n<Row/></Table>"
                "</Worksheet>"),
        "<W><Row><Cell><Data><Span><I>x</I></Span>&#10;<Sub>y</Sub></Data></Cell></Row><Title>t</Title></W> <X/>"};
    const std::vector<std::string> tokens = {
        "<", ">", "/", "&", ";", "\"", "'", "=", " ", "\n", "\r", "<b>", "</b>", "<Row>", "</Row>", "<Cell>",
        "</Cell>", "<Data>", "</Data>", "&amp;", "&#10;", "<Style>", "</Style>", "<p>", "<table>", "<?x?>", "<!--",
        "x", "\xEF\xBF\xBF", "&#x;", "<a>", "</Workbook>", "<body>", "<br>", "<Font>", "</Font>", "<title>", "/>"};
    const char* env = std::getenv("SSML_MUTATION_ROUNDS");
    const int rounds = env ? std::atoi(env) : 4000;
    std::mt19937 random(20261215);
    int read = 0;
    for (int round = 0; round < rounds; ++round) {
        std::string doc = seeds[random() % seeds.size()];
        for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
            const std::size_t at = random() % (doc.size() + 1);
            switch (random() % 3) {
                case 0: doc.insert(at, tokens[random() % tokens.size()]); break;
                case 1: doc.erase(at, 1 + random() % 4); break;
                default: doc.replace(at, 1, tokens[random() % tokens.size()]); break;
            }
        }
        // Both readers are given valid UTF-8 only, as the merge gives them.
        doc = formats::utf8_lossy(doc);
        if (scanner_events(doc)) ++read;
        expect_same_where_read(doc, "round " + std::to_string(round));
        if (HasFailure()) break;
    }
    // The loop means something only if the scanner reads a fair share.
    EXPECT_GT(read, rounds / 20) << read;
}

// However deep the nesting, reading takes no stack of its own: past what the
// scanner keeps track of, the HTML parser reads on.
TEST(PlainScanner, DeepNestingIsReadEitherWay) {
    for (const int depth : {1300, 100000}) {
        const formats::Rows rows = formats::read_ssml_rows(nested(depth), "a.xls");
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(depth));
        EXPECT_EQ(rows.back(), formats::Row{std::string("x")});
    }
}
