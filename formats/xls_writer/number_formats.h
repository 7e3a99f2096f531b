#pragma once
// The number formats kept from the inputs: one XF (cell format) each, shared
// by every cell of that code, and a FORMAT record for each code that Excel
// does not already know by number.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/workbook_writer.h"

namespace formats::xls_writer {

struct KeptFormat {
    std::uint16_t index;  // the FORMAT number the XF names
    std::string code;     // empty for one of Excel's built-in numbers, which needs no FORMAT record
};

class NumberFormats {
public:
    // The XF for cells shown with `code`: kGeneralFormat for General, for a
    // code longer than a FORMAT record holds, and for every new code once the
    // workbook has as many FORMAT records as Excel 97-2003 reads.
    FormatId xf_of(std::string_view code);

    // Kept format i belongs to XF kFirstKeptXf + i.
    const std::vector<KeptFormat>& kept() const { return kept_; }

private:
    std::vector<KeptFormat> kept_;
    std::unordered_map<std::string, FormatId> xfs_;
    std::size_t records_ = 0;  // FORMAT records of kept codes
};

}  // namespace formats::xls_writer
