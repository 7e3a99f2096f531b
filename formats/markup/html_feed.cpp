#include "formats/markup/html_feed.h"

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "formats/file_io.h"
#include "formats/markup/sax_relay.h"

namespace formats::markup {

namespace {

// Markup errors are the page's, and lenient parsing goes past them; what
// the parser reports of itself (memory, buffers, input) ends the read.
void on_error(void* ctx, xmlErrorPtr error) {
    auto* relay = static_cast<Relay*>(ctx);
    if (!error) return;
    if (error->code == XML_ERR_NO_MEMORY || error->domain == XML_FROM_MEMORY) relay->out_of_memory = true;
    else if (error->domain == XML_FROM_BUFFER || error->domain == XML_FROM_IO || error->code == XML_ERR_INTERNAL_ERROR)
        relay->broken = true;
    else
        return;
    xmlStopParser(relay->ctxt);
}

// Elements whose content is raw text. libxml2's push parser (2.9.14)
// misplaces the elements after one that a piece's end cuts into, or even
// ends just after: the table then lands inside a <script>.
bool raw_text_at(std::string_view s, std::size_t i, std::string_view& name) {
    static constexpr std::string_view kRaw[] = {"script",   "style",    "textarea", "title",    "xmp",
                                                "noscript", "noembed",  "noframes", "iframe",   "plaintext"};
    for (const std::string_view raw : kRaw) {
        if (s.size() - i < raw.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < raw.size() && same; ++k)
            same = (s[i + k] | 0x20) == raw[k];
        if (!same) continue;
        const std::size_t after = i + raw.size();
        if (after < s.size() && ((s[after] | 0x20) >= 'a' && (s[after] | 0x20) <= 'z')) continue;
        name = raw;
        return true;
    }
    return false;
}

// How much of `s` to hand the parser next: up to `window` bytes, ending
// just after a '>' outside any raw-text element, so that no piece's end
// falls inside one. Without such a place, all of `s`.
std::size_t safe_cut(std::string_view s, std::size_t window) {
    if (s.size() <= window) return s.size();
    std::string_view open;  // the raw-text element being passed over
    std::size_t cut = 0;
    for (std::size_t i = 0; i < window;) {
        const std::size_t p = s.find_first_of("<>", i);
        if (p == std::string_view::npos || p >= window) break;
        i = p + 1;
        if (s[p] == '>') {
            if (open.empty()) cut = p + 1;
            continue;
        }
        std::string_view name;
        if (open.empty()) {
            if (raw_text_at(s, p + 1, name)) open = name;
        } else if (p + 1 < s.size() && s[p + 1] == '/' && raw_text_at(s, p + 2, name) && name == open) {
            open = {};
            // Its end tag's '>' is the first place after it.
            const std::size_t gt = s.find('>', p);
            if (gt == std::string_view::npos || gt >= window) break;
            i = gt;
        }
    }
    return cut > 0 ? cut : s.size();
}

// The rest of libxml2's reports go nowhere: printed, they would reach the
// user in English.
void on_generic_error(void*, const char*, ...) {}

// The error handlers of this thread, set for one parse and put back after it.
class ErrorHandlers {
public:
    explicit ErrorHandlers(Relay& relay)
        : structured_(xmlStructuredError),
          structured_context_(xmlStructuredErrorContext),
          generic_(xmlGenericError),
          generic_context_(xmlGenericErrorContext) {
        xmlSetStructuredErrorFunc(&relay, on_error);
        xmlSetGenericErrorFunc(nullptr, on_generic_error);
    }
    ~ErrorHandlers() {
        xmlSetStructuredErrorFunc(structured_context_, structured_);
        xmlSetGenericErrorFunc(generic_context_, generic_);
    }
    ErrorHandlers(const ErrorHandlers&) = delete;
    ErrorHandlers& operator=(const ErrorHandlers&) = delete;

private:
    xmlStructuredErrorFunc structured_;
    void* structured_context_;
    xmlGenericErrorFunc generic_;
    void* generic_context_;
};

}  // namespace

void feed_html(std::string_view utf8_text, EventSink& sink, const std::string& source_path,
               std::size_t window) {
    if (utf8_text.empty()) return;
    window = std::clamp<std::size_t>(window, 1, INT_MAX);
    xmlSAXHandler sax;
    relay_events(sax);
    // The text is UTF-8 already: no decoder (which would copy it), and a
    // charset named inside the document must not switch the decoding.
    const ParserContext ctxt(
        htmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8));
    if (!ctxt || !ctxt->sax) throw std::runtime_error("内存不足，无法读取" + quoted_name(source_path));
    Relay relay{sink, ctxt.get(), {}};
    ctxt->userData = &relay;
    htmlCtxtUseOptions(ctxt.get(), kLenientHtml);
    {
        const ErrorHandlers handlers(relay);
        for (std::size_t at = 0; at < utf8_text.size() && !sink.stopped() && !relay.out_of_memory &&
                                 !relay.broken;) {
            const std::size_t n = safe_cut(utf8_text.substr(at), window);
            const bool last = at + n == utf8_text.size();
            htmlParseChunk(ctxt.get(), utf8_text.data() + at, static_cast<int>(n), last ? 1 : 0);
            at += n;
        }
    }
    if (relay.out_of_memory) throw std::runtime_error("内存不足，无法读完" + quoted_name(source_path));
    if (relay.broken) throw std::runtime_error("读取" + quoted_name(source_path) + "时 HTML 解析器出错，无法读完");
}

}  // namespace formats::markup
