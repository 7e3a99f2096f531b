#pragma once
// GBK decoded through a table filled once from iconv: the merge of a folder of
// GBK text files spends much of its time inside iconv otherwise. GB18030, its
// superset, goes through the same table: only the sequences GBK lacks (four
// bytes, or pairs GBK leaves undefined) are asked of iconv one by one, so
// text that is GBK decodes exactly as GBK and just as fast.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace formats::detail {

// GBK bytes decoded to UTF-8; std::nullopt when no table could be built from
// this system's iconv, which must then be asked directly.
struct GbkOutcome {
    bool decoded = false;  // false: undecodable, `bad_offset` says where
    std::string text;
    std::size_t bad_offset = 0;
};
std::optional<GbkOutcome> decode_gbk_with_table(std::string_view bytes);
std::optional<GbkOutcome> decode_gb18030_with_table(std::string_view bytes);

}  // namespace formats::detail
