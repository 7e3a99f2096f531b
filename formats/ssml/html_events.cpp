#include "formats/ssml/html_events.h"

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "formats/file_io.h"

namespace formats::ssml {

namespace {

std::string_view view(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : std::string_view(); }

// What the parser's C callbacks reach: the sink, the parser to stop when the
// sink has had enough, and room for one start tag's attributes.
struct Relay {
    EventSink& sink;
    xmlParserCtxtPtr ctxt;
    std::vector<Attribute> attributes;
    std::optional<std::string> failure;  // one that the sink could not keep

    void after_event() const {
        if (sink.stopped()) xmlStopParser(ctxt);
    }
};

void on_start(void* ctx, const xmlChar* name, const xmlChar** attrs) {
    auto* relay = static_cast<Relay*>(ctx);
    relay->attributes.clear();
    // The sink keeps its own failures, so a failed allocation here would be
    // the only exception left; it must not unwind through the C parser.
    try {
        for (; attrs && attrs[0]; attrs += 2)
            relay->attributes.push_back({view(attrs[0]), view(attrs[1]), attrs[1] != nullptr});
    } catch (const std::exception& e) {
        relay->failure = e.what();
        xmlStopParser(relay->ctxt);
        return;
    }
    relay->sink.start(view(name), relay->attributes);
    relay->after_event();
}

void on_end(void* ctx, const xmlChar* name) {
    auto* relay = static_cast<Relay*>(ctx);
    relay->sink.end(view(name));
    relay->after_event();
}

void on_text(void* ctx, const xmlChar* chars, int len) {
    auto* relay = static_cast<Relay*>(ctx);
    relay->sink.text(std::string_view(reinterpret_cast<const char*>(chars), static_cast<std::size_t>(len)));
    relay->after_event();
}

struct CtxtFree {
    void operator()(htmlParserCtxt* ctxt) const {
        if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
        htmlFreeParserCtxt(ctxt);
    }
};

}  // namespace

void parse_as_html(std::string_view utf8_text, EventSink& sink, const std::string& source_path) {
    if (utf8_text.empty()) return;
    const std::unique_ptr<htmlParserCtxt, CtxtFree> ctxt(
        htmlCreateMemoryParserCtxt(utf8_text.data(), static_cast<int>(utf8_text.size())));
    if (!ctxt || !ctxt->sax || !ctxt->input) throw std::runtime_error("内存不足，无法读取" + quoted_name(source_path));
    Relay relay{sink, ctxt.get(), {}, {}};
    std::memset(ctxt->sax, 0, sizeof(*ctxt->sax));
    ctxt->sax->initialized = 1;
    ctxt->sax->startElement = on_start;
    ctxt->sax->endElement = on_end;
    ctxt->sax->characters = on_text;
    ctxt->sax->cdataBlock = on_text;
    ctxt->sax->ignorableWhitespace = on_text;
    ctxt->userData = &relay;
    htmlCtxtUseOptions(ctxt.get(), HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                       HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC);
    // The text is UTF-8 already, so it is parsed in place without a decoder
    // (which would copy it chunk by chunk), and a charset named inside the
    // document must not switch the decoding.
    xmlSwitchEncoding(ctxt.get(), XML_CHAR_ENCODING_UTF8);
    if (ctxt->input->encoding) xmlFree(const_cast<xmlChar*>(ctxt->input->encoding));
    ctxt->input->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("UTF-8"));
    htmlParseDocument(ctxt.get());
    if (relay.failure) throw std::runtime_error(*relay.failure);
}

}  // namespace formats::ssml
