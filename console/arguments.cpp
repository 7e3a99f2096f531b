#include "console/arguments.h"

#include <algorithm>
#include <climits>

namespace console {

namespace {

// A signed decimal; values past the int range stop at its ends.
bool parse_signed(const std::string& s, int& out) {
    const bool negative = !s.empty() && s[0] == '-';
    const std::string digits = negative ? s.substr(1) : s;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    long long value = 0;
    for (char c : digits) value = std::min<long long>(value * 10 + (c - '0'), 1LL + INT_MAX);
    if (negative) value = -value;
    out = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
    return true;
}

bool kind_of(const std::string& flag, MergeKind& kind) {
    if (flag == "--csv") kind = MergeKind::Csv;
    else if (flag == "--xls") kind = MergeKind::Xls;
    else if (flag == "--sheets") kind = MergeKind::Sheets;
    else if (flag == "--xml") kind = MergeKind::Xml;
    else return false;
    return true;
}

}  // namespace

std::string usage_text() {
    return "用法：tamsorel-console 文件夹 --csv|--xls|--sheets|--xml [--header-rows 行数]\n"
           "      tamsorel-console -h|--help\n"
           "\n"
           "把文件夹里的表格合并成同一文件夹下的“合并表.xls”。\n"
           "  --csv      合并所有 .csv 文件（GBK、UTF-8 或 UTF-16 文本），上下相接放在一页\n"
           "  --xls      合并所有 .xls 和 .xlsx 工作簿的第一页，上下相接放在一页\n"
           "  --sheets   每个 .xls 和 .xlsx 工作簿的第一页各占一页，依次命名为 0、1、2……\n"
           "  --xml      合并另存为 .xls 或 .xlsx 的 XML 表格（如支付宝账单），上下相接放在一页\n"
           "  --header-rows 行数\n"
           "             第一个文件之后的每个文件去掉开头的几行标题，默认 1；\n"
           "             负数 -k 表示每个文件只保留最后 k 行。--sheets 不使用这一项\n"
           "\n"
           "不带任何参数运行时，会依次询问文件夹和标题行数，然后合并 .csv 文件。\n"
           "成功时退出状态为 0；失败时在标准错误上说明原因，退出状态不为 0；参数有误时退出状态为 2。\n";
}

Arguments parse_arguments(const std::vector<std::string>& args) {
    for (const std::string& arg : args)
        if (arg == "-h" || arg == "--help") return HelpRequest{};
    MergeRequest request;
    if (args.size() < 2) return BadArguments{"需要一个文件夹和一种合并方式"};
    request.folder = args[0];
    if (!kind_of(args[1], request.kind)) return BadArguments{"不认识的合并方式：" + args[1]};
    if (args.size() == 2) return request;
    if (args.size() != 4 || args[2] != "--header-rows")
        return BadArguments{"多余的参数：" + args[2]};
    if (request.kind == MergeKind::Sheets) return BadArguments{"--sheets 不使用 --header-rows"};
    if (!parse_signed(args[3], request.header_rows)) return BadArguments{"标题行数应该是整数：" + args[3]};
    return request;
}

}  // namespace console
