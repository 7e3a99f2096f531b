/*
 * Vets each sheet name of a workbook in turn and remembers it in a case-folded set, so that a
 * duplicate is found by one lookup.
 */
#include "formats/writer/sheet_name.h"

#include <stdexcept>

#include "formats/writer/xl_text.h"

namespace formats::xls_writer {

namespace {

constexpr std::size_t kMaxNameUnits = 31;

std::u16string folded(const std::string& utf8) {
    std::u16string u;
    utf8_to_utf16(utf8, u);
    for (auto& c : u)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return u;
}

}  // namespace

void SheetNames::add(const std::string& name) {
    if (name.empty()) throw std::runtime_error("工作表名称不能为空");
    const std::string quoted = "“" + name + "”";
    std::u16string units;
    utf8_to_utf16(name, units);
    // Counted in UTF-16 units, so a character beyond the BMP takes two of the 31.
    if (units.size() > kMaxNameUnits)
        throw std::runtime_error("工作表名称" + quoted + "超过 .xls 格式上限 31 个字符");
    const auto bad = name.find_first_of("[]:*?/\\");
    if (bad != std::string::npos)
        throw std::runtime_error("工作表名称" + quoted + "含有 .xls 格式不允许的字符“" + name.substr(bad, 1) +
                                 "”（不能使用 []:*?/\\）");
    // Runs last, so a rejected name is not recorded. "Data" and then "DATA" both fold to DATA, and
    // the second throws.
    if (!folded_.insert(folded(name)).second) throw std::runtime_error("工作表名称" + quoted + "与已有的工作表重名");
}

}  // namespace formats::xls_writer
