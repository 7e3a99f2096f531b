#include "formats/markup/html_parse.h"

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

#include <stdexcept>

#include "formats/file_io.h"
#include "formats/markup/sax_relay.h"

namespace formats::markup {

void parse_as_html(std::string_view utf8_text, EventSink& sink, const std::string& source_path) {
    if (utf8_text.empty()) return;
    const ParserContext ctxt(htmlCreateMemoryParserCtxt(utf8_text.data(), static_cast<int>(utf8_text.size())));
    if (!ctxt || !ctxt->sax || !ctxt->input) throw std::runtime_error("内存不足，无法读取" + quoted_name(source_path));
    Relay relay{sink, ctxt.get(), {}};
    relay_events(*ctxt->sax);
    ctxt->userData = &relay;
    htmlCtxtUseOptions(ctxt.get(), kLenientHtml);
    // The text is UTF-8 already, so it is parsed in place without a decoder
    // (which would copy it chunk by chunk), and a charset named inside the
    // document must not switch the decoding.
    xmlSwitchEncoding(ctxt.get(), XML_CHAR_ENCODING_UTF8);
    if (ctxt->input->encoding) xmlFree(const_cast<xmlChar*>(ctxt->input->encoding));
    ctxt->input->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("UTF-8"));
    htmlParseDocument(ctxt.get());
    if (relay.out_of_memory) throw std::runtime_error("内存不足，无法读完" + quoted_name(source_path));
}

}  // namespace formats::markup
