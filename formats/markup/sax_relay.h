#pragma once
// The one relay between libxml2's HTML parser and an EventSink, behind both
// ways of feeding the parser (html_parse.h, html_feed.h).
#include <libxml/HTMLparser.h>

#include <memory>
#include <vector>

#include "formats/markup/events.h"

namespace formats::markup {

// What the parser's C callbacks reach through the context's userData: the
// sink, the parser to stop when the sink has had enough, room for one start
// tag's attributes, and whether the parser (or that room) failed on its own.
struct Relay {
    EventSink& sink;
    xmlParserCtxtPtr ctxt = nullptr;
    std::vector<Attribute> attributes;
    bool out_of_memory = false;
    bool broken = false;  // a failure inside the parser, not in the page

    void after_event() const {
        if (sink.stopped()) xmlStopParser(ctxt);
    }
};

// How both ways read a page: past any markup error, fetching nothing,
// reporting nothing, and in the UTF-8 they are given whatever the page
// declares.
inline constexpr int kLenientHtml =
    HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC;

// Clears `sax` and sets the callbacks that pass elements and text on to the
// Relay the parser's userData points at.
void relay_events(xmlSAXHandler& sax);

struct ParserFree {
    void operator()(htmlParserCtxt* ctxt) const;
};
using ParserContext = std::unique_ptr<htmlParserCtxt, ParserFree>;

}  // namespace formats::markup
