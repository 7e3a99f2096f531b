#include "formats/xls_writer/number_formats.h"

#include <algorithm>

#include "formats/number_format.h"
#include "formats/utf16.h"
#include "formats/xls_writer.h"
#include "formats/xls_writer/styles.h"

namespace formats::xls_writer {

namespace {

// Built-in formats that every Excel shows alike, whatever its language; the
// others (currency, short dates) change with it, so codes like theirs get a
// FORMAT record that pins them down.
struct Builtin {
    std::uint16_t index;
    std::string_view code;
};
constexpr Builtin kBuiltins[] = {
    {1, "0"},         {2, "0.00"},       {3, "#,##0"}, {4, "#,##0.00"}, {9, "0%"},
    {10, "0.00%"},    {11, "0.00E+00"},  {45, "mm:ss"}, {46, "[h]:mm:ss"}, {47, "mm:ss.0"},
    {48, "##0.0E+0"}, {49, "@"},
};

// A FORMAT record's code holds at most 255 characters.
constexpr std::size_t kMaxCodeUnits = 255;

}  // namespace

FormatId NumberFormats::xf_of(std::string_view code) {
    if (code.empty() || is_general_code(code)) return kGeneralFormat;
    if (const auto it = xfs_.find(std::string(code)); it != xfs_.end()) return it->second;
    const auto builtin =
        std::find_if(std::begin(kBuiltins), std::end(kBuiltins), [&](const Builtin& b) { return b.code == code; });
    if (builtin != std::end(kBuiltins)) {
        kept_.push_back({builtin->index, {}});
    } else {
        if (records_ + kOwnDateFormats >= kXlsMaxFormatRecords) return kGeneralFormat;
        if (utf16_shape(code).units > kMaxCodeUnits) return kGeneralFormat;
        kept_.push_back({static_cast<std::uint16_t>(kFirstCustomFormat + kOwnDateFormats + records_), std::string(code)});
        ++records_;
    }
    const auto xf = static_cast<FormatId>(kFirstKeptXf + kept_.size() - 1);
    xfs_.emplace(code, xf);
    return xf;
}

}  // namespace formats::xls_writer
