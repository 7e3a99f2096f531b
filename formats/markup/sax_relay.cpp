#include "formats/markup/sax_relay.h"

#include <cstring>
#include <exception>
#include <string_view>

namespace formats::markup {

namespace {

std::string_view view(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : std::string_view(); }

Relay& relay_of(void* ctx) { return *static_cast<Relay*>(ctx); }

void on_start(void* ctx, const xmlChar* name, const xmlChar** attrs) {
    Relay& relay = relay_of(ctx);
    relay.attributes.clear();
    // The sink keeps its own failures, so a failed allocation here would be
    // the only exception left; it must not unwind through the C parser.
    try {
        for (; attrs && attrs[0]; attrs += 2)
            relay.attributes.push_back({view(attrs[0]), view(attrs[1]), attrs[1] != nullptr});
    } catch (const std::exception&) {
        relay.out_of_memory = true;  // all a push_back can fail with
        xmlStopParser(relay.ctxt);
        return;
    }
    relay.sink.start(view(name), relay.attributes);
    relay.after_event();
}

void on_end(void* ctx, const xmlChar* name) {
    Relay& relay = relay_of(ctx);
    relay.sink.end(view(name));
    relay.after_event();
}

void on_text(void* ctx, const xmlChar* chars, int len) {
    Relay& relay = relay_of(ctx);
    relay.sink.text(std::string_view(reinterpret_cast<const char*>(chars), static_cast<std::size_t>(len)));
    relay.after_event();
}

}  // namespace

void relay_events(xmlSAXHandler& sax) {
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = 1;
    sax.startElement = on_start;
    sax.endElement = on_end;
    sax.characters = on_text;
    sax.cdataBlock = on_text;
    sax.ignorableWhitespace = on_text;
}

void ParserFree::operator()(htmlParserCtxt* ctxt) const {
    if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
    htmlFreeParserCtxt(ctxt);
}

}  // namespace formats::markup
