#pragma once
// The shared-string table (sharedStrings.xml) that t="s" cells index into.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats::xlsx {

class XmlScanner;

// One pooled buffer instead of a string per entry: a hostile part of tiny
// <si/> entries then costs little more memory than its own size.
class SharedStrings {
public:
    std::size_t size() const { return ends_.size(); }
    std::optional<std::string_view> at(std::size_t index) const;
    void add(std::string_view text);

private:
    std::string pool_;
    std::vector<std::uint64_t> ends_;
};

// Rich-text runs are joined; phonetic runs (<rPh>) are left out. Throws
// XmlError on malformed XML.
SharedStrings parse_shared_strings(std::string_view xml);
SharedStrings parse_shared_strings(XmlScanner& scanner);

}  // namespace formats::xlsx
