/*
 * Reads the XML parts that hold a workbook package together: the links between parts, the list of
 * sheets and the cell formats. A caller gets the name of a part's link list from
 * relationships_part_for, parses it, picks links by is_type and turns their targets into part
 * names with resolve_target. The sheet ids from parse_workbook are relationship ids, to be matched
 * with the ids in that list. Link lists and the workbook part are built into a tree and throw
 * XmlError when malformed, while the styles are scanned token by token.
 */
#include "formats/xlsx/package_parts.h"

#include <charconv>
#include <map>

#include "formats/date_format.h"
#include "formats/number_format.h"
#include "formats/xlsx/xml_document.h"
#include "formats/xlsx/xml_scanner.h"

namespace formats::xlsx {

namespace {

XmlDocument parse_or_throw(std::string_view xml) {
    auto doc = parse_xml(xml);
    if (!doc) throw XmlError("not well-formed");
    return doc;
}

// A missing attribute counts as false, and so does any other spelling, such as "TRUE".
bool truthy(const std::optional<std::string>& v) { return v && (*v == "1" || *v == "true"); }

// The whole text must be the number: "", "14x" and a value too large for long give nullopt. A
// minus sign is accepted, so callers have to check the range themselves.
std::optional<long> to_long(const std::optional<std::string>& v) {
    if (!v) return std::nullopt;
    long out = 0;
    const auto r = std::from_chars(v->data(), v->data() + v->size(), out);
    if (r.ec != std::errc() || r.ptr != v->data() + v->size()) return std::nullopt;
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percent_decoded(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A percent sign without two hex digits behind it stays as written. The output is not
        // decoded again, so %2541 becomes %41.
        if (s[i] == '%' && i + 2 < s.size() && hex_digit(s[i + 1]) >= 0 && hex_digit(s[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(s[i + 1]) * 16 + hex_digit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

std::vector<Relationship> parse_relationships(std::string_view xml) {
    const auto doc = parse_or_throw(xml);
    std::vector<Relationship> rels;
    for_each_child(xmlDocGetRootElement(doc.get()), [&](xmlNode* n) {
        // Elements are matched by local name alone. Missing attributes become empty strings and
        // the entry is still kept.
        if (local_name(n) != "Relationship") return;
        Relationship r;
        r.id = attribute(n, "Id").value_or("");
        r.type = attribute(n, "Type").value_or("");
        r.target = attribute(n, "Target").value_or("");
        r.external = attribute(n, "TargetMode").value_or("") == "External";
        rels.push_back(std::move(r));
    });
    return rels;
}

// Compares the last path segment of the type URI, so the same kind matches under different URI
// prefixes. The strict size test makes sure there is a character before it, and requiring that to
// be a slash stops "sheet" from matching ".../worksheet".
bool is_type(const Relationship& rel, std::string_view kind) {
    const std::string_view type = rel.type;
    return type.size() > kind.size() && type.substr(type.size() - kind.size()) == kind &&
           type[type.size() - kind.size() - 1] == '/';
}

// xl/workbook.xml gives xl/_rels/workbook.xml.rels, and an empty part name gives _rels/.rels, the
// list of the package itself.
std::string relationships_part_for(std::string_view part) {
    const auto slash = part.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? "" : part.substr(0, slash + 1);
    const std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
    return std::string(folder) + "_rels/" + std::string(file) + ".rels";
}

std::string resolve_target(std::string_view source_part, std::string_view target) {
    // A fragment names a place inside the part, not the part, so it is cut off before the path is
    // built.
    if (const auto hash = target.find('#'); hash != std::string_view::npos) target = target.substr(0, hash);
    std::vector<std::string> segments;
    std::string path;
    // A leading slash of either kind starts at the package root; any other target starts in the
    // source part's folder.
    if (!target.empty() && (target[0] == '/' || target[0] == '\\')) {
        path = std::string(target);
    } else {
        const auto slash = source_part.rfind('/');
        path = std::string(slash == std::string_view::npos ? "" : source_part.substr(0, slash + 1)) +
               std::string(target);
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        // Decoding comes after the split, so an encoded slash stays inside its segment, while an
        // encoded ".." still counts as a step up. From xl/workbook.xml, ../docProps/a%20b.xml
        // gives docProps/a b.xml.
        const std::string segment = percent_decoded(std::string_view(path).substr(start, end - start));
        if (segment == "..") {
            // A step above the root is ignored.
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string out;
    // The result has no leading slash, whichever way the target was written.
    for (const auto& s : segments) out += (out.empty() ? "" : "/") + s;
    return out;
}

WorkbookInfo parse_workbook(std::string_view xml) {
    const auto doc = parse_or_throw(xml);
    WorkbookInfo info;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    // Set before the early return, so a caller can tell an early-format workbook from a part that
    // is no workbook at all.
    info.early_format = is_early_sml(root, "workbook");
    if (!is_sml(root, "workbook")) return info;
    info.is_workbook = true;
    if (xmlNode* pr = first_sml_child(root, "workbookPr")) info.date1904 = truthy(attribute(pr, "date1904"));
    for_each_child(first_sml_child(root, "sheets"), [&](xmlNode* n) {
        if (!is_sml(n, "sheet")) return;
        // The four sheet vectors run in parallel: each sheet adds one entry to every one of them,
        // even when an attribute is missing, so an index means the same sheet throughout.
        info.sheet_ids.push_back(relationship_attribute(n, "id").value_or(""));
        info.sheet_names.push_back(attribute(n, "name").value_or(""));
        const std::string state = attribute(n, "state").value_or("");
        info.sheet_very_hidden.push_back(state == "veryHidden");
        // The two flags exclude each other; a veryHidden sheet is not marked as hidden here.
        info.sheet_hidden.push_back(state == "hidden");
    });
    return info;
}

std::vector<DateStyle> parse_date_styles(std::string_view xml) {
    XmlScanner scanner(xml);
    return parse_date_styles(scanner);
}

// Scanned rather than built into a tree: bloated workbooks carry tens of
// thousands of cell formats, and a tree of a hostile part would take many
// times the part's size.
std::vector<DateStyle> parse_date_styles(XmlScanner& scanner) { return parse_cell_styles(scanner, false).dates; }

// Collects the format codes and the cell formats first and joins them after the scan, so the order
// of the two sections does not matter. Entry i of the result belongs to the i-th xf in cellXfs.
CellStyles parse_cell_styles(XmlScanner& scanner, bool with_codes) {
    enum class In { Other, NumFmts, CellXfs } in = In::Other;
    std::map<long, std::string> codes;
    std::vector<long> xf_formats;
    // The root is at depth 1, sections at 2 and their entries at 3. This needs a Close token for
    // every Open.
    int depth = 0;
    for (auto token = scanner.next(); token != XmlScanner::Token::End; token = scanner.next()) {
        if (token == XmlScanner::Token::Close) {
            // Leaving a section resets the state, so xf entries of other sections, such as
            // cellStyleXfs, are not counted.
            if (depth == 2) in = In::Other;
            --depth;
            continue;
        }
        if (token != XmlScanner::Token::Open) continue;
        ++depth;
        const auto name = scanner.name();
        if (depth == 2) {
            in = name == "numFmts" ? In::NumFmts : name == "cellXfs" ? In::CellXfs : In::Other;
        } else if (depth == 3 && in == In::NumFmts && name == "numFmt") {
            // A format without a readable id is skipped; if an id occurs twice, the later code
            // wins.
            if (const auto id = to_long(scanner.attribute("numFmtId")))
                codes[*id] = scanner.attribute("formatCode").value_or("");
        } else if (depth == 3 && in == In::CellXfs && name == "xf") {
            // An xf without a usable id still takes its place as format 0, because dropping it
            // would shift the index of all that follow.
            xf_formats.push_back(to_long(scanner.attribute("numFmtId")).value_or(0));
        }
    }
    std::map<long, DateStyle> style_of_id;  // the same few formats serve thousands of entries
    CellStyles styles;
    styles.dates.reserve(xf_formats.size());
    if (with_codes) styles.codes.reserve(xf_formats.size());
    for (const long id : xf_formats) {
        auto known = style_of_id.find(id);
        const auto code = codes.find(id);
        const std::string_view defined = code == codes.end() ? std::string_view{} : std::string_view(code->second);
        // Keeps the cast to int below in range. An id outside still gets an entry, with a default
        // DateStyle and an empty code.
        const bool valid = id >= 0 && id <= 0xFFFF;
        if (known == style_of_id.end()) {
            const auto style = valid ? date_style_of_format(static_cast<int>(id), defined) : DateStyle{};
            known = style_of_id.emplace(id, style).first;
        }
        // Added for every xf, also when the style was already known, so dates has as many entries
        // as xf_formats; codes matches it when asked for and is otherwise empty.
        styles.dates.push_back(known->second);
        if (with_codes) styles.codes.emplace_back(valid ? kept_format_code(static_cast<int>(id), defined) : "");
    }
    return styles;
}

}  // namespace formats::xlsx
