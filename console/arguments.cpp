/*
 * Turns a script's command line into a merge request, a call for help or a reason for refusal,
 * without printing anything itself. parse_arguments takes the folder and the merge by position,
 * then walks the remaining words once: options that carry a value are handled by name, plain
 * switches through one table. Rules that tie two settings together wait until the walk is over, so
 * it makes no difference to them which was written first. The first mistake found ends the parse,
 * and its text goes back to the caller.
 */
#include "console/arguments.h"

#include <algorithm>
#include <climits>
#include <initializer_list>

namespace console {

namespace {

// The count after --header-rows: a signed decimal in ASCII digits, for
// scripts; values past the int range stop at its ends. The prompt's rule is
// another on purpose (console/header_count.h says why).
bool parse_signed(const std::string& s, int& out) {
    // The sign is only remembered here. A lone "-" leaves no digits and is refused, and so is
    // "+3", whose plus stays among the digits.
    const bool negative = !s.empty() && s[0] == '-';
    const std::string digits = negative ? s.substr(1) : s;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    long long value = 0;
    // Capping at every digit keeps value * 10 from overflowing however long the number is. The cap
    // is one past INT_MAX so that the lowest int survives: 2147483648 negated is INT_MIN, while
    // without a sign the clamp below brings it down to 2147483647.
    for (char c : digits) value = std::min<long long>(value * 10 + (c - '0'), 1LL + INT_MAX);
    if (negative) value = -value;
    out = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
    return true;
}

// Matches the exact spelling, case included. On false `kind` is left as it was, so the result must
// be tested before it is used.
bool kind_of(const std::string& flag, MergeKind& kind) {
    if (flag == "--csv") kind = MergeKind::Csv;
    else if (flag == "--xls") kind = MergeKind::Xls;
    else if (flag == "--sheets") kind = MergeKind::Sheets;
    else if (flag == "--xml") kind = MergeKind::Xml;
    else return false;
    return true;
}

// The reverse of kind_of, for naming the chosen merge in a refusal; a new kind needs a line in
// both.
const char* flag_of(MergeKind kind) {
    switch (kind) {
        case MergeKind::Csv: return "--csv";
        case MergeKind::Xls: return "--xls";
        case MergeKind::Sheets: return "--sheets";
        case MergeKind::Xml: return "--xml";
    }
    return "";
}

// A switch without a value. The member pointer lets one piece of code set whichever bool the row
// names.
struct OptionFlag {
    const char* flag;
    bool MergeOptions::*field;
    std::initializer_list<MergeKind> merges;  // those it applies to
};

// A row here is all a new switch needs to be parsed, with its checks for repetition and for the
// wrong merge.
const OptionFlag kOptionFlags[] = {
    {"--source-column", &MergeOptions::source_column, {MergeKind::Csv, MergeKind::Xls, MergeKind::Xml}},
    {"--sheet-names", &MergeOptions::sheet_names, {MergeKind::Sheets}},
    {"--align-headers", &MergeOptions::align_headers, {MergeKind::Csv, MergeKind::Xls, MergeKind::Xml}},
    {"--keep-formats", &MergeOptions::keep_formats, {MergeKind::Xls, MergeKind::Sheets}},
    {"--numbers", &MergeOptions::numbers, {MergeKind::Csv, MergeKind::Xls, MergeKind::Sheets}},
    {"--xlsx", &MergeOptions::xlsx, {MergeKind::Csv, MergeKind::Xls, MergeKind::Sheets, MergeKind::Xml}},
    {"--all-sheets", &MergeOptions::all_sheets, {MergeKind::Xls, MergeKind::Sheets}},
    {"--skip-missing-sheet", &MergeOptions::skip_missing_sheet, {MergeKind::Xls, MergeKind::Sheets}},
    {"--recursive", &MergeOptions::recursive, {MergeKind::Csv, MergeKind::Xls, MergeKind::Sheets, MergeKind::Xml}},
    {"--drop-totals", &MergeOptions::drop_totals, {MergeKind::Csv, MergeKind::Xls, MergeKind::Xml}},
    {"--dedupe", &MergeOptions::dedupe, {MergeKind::Csv, MergeKind::Xls, MergeKind::Xml}},
    {"--report", &MergeOptions::report, {MergeKind::Csv, MergeKind::Xls, MergeKind::Sheets, MergeKind::Xml}},
};

}  // namespace

// Written by hand beside the code: the merges named for each option repeat kOptionFlags, and the
// default of 1 header row repeats MergeRequest, so a change there has to be made here too.
std::string usage_text() {
    return "用法：tamsorel-console 文件夹 --csv|--xls|--sheets|--xml [--header-rows 行数] [--password 密码]... [选项……]\n"
           "      tamsorel-console -h|--help\n"
           "\n"
           "把文件夹里的表格合并成同一文件夹下的“合并表.xls”（加 --xlsx 时为“合并表.xlsx”）。\n"
           "  --csv      合并所有 .csv 文件（GBK、UTF-8 或 UTF-16 文本），上下相接放在一页\n"
           "  --xls      合并所有 .xls 和 .xlsx 工作簿的第一页，上下相接放在一页\n"
           "  --sheets   每个 .xls 和 .xlsx 工作簿的第一页各占一页，依次命名为 0、1、2……\n"
           "  --xml      合并另存为 .xls 或 .xlsx 的 XML 表格（如支付宝账单），上下相接放在一页\n"
           "  --header-rows 行数\n"
           "             第一个文件之后的每个文件去掉开头的几行标题，默认 1；\n"
           "             负数 -k 表示每个文件只保留最后 k 行。--sheets 不使用这一项\n"
           "  --password 密码\n"
           "             设有打开密码的工作簿用这个密码打开；可以给多个，每个加密文件都会逐个试用。\n"
           "             没有给出时，如果是在终端里运行，会在需要时询问密码（输入时不显示）\n"
           "\n"
           "用 Excel 内置默认密码加密的工作簿不需要密码，直接合并。\n"
           "\n"
           "选项（写在合并方式之后，可以同时用几个）：\n"
           "  --source-column  第一列“来源文件”写上每一行所在的文件名；用于 --csv、--xls、--xml\n"
           "  --sheet-names    每一页用所在文件的文件名（不带扩展名）命名；只用于 --sheets\n"
           "  --align-headers  按标题文字对齐各列，而不是按位置：标题是每个文件开头几行标题中的最后一行，\n"
           "                   第一个文件的标题定下各列，新出现的标题加在最右边；用于 --csv、--xls、--xml，\n"
           "                   标题行数至少为 1\n"
           "  --keep-formats   保留 .xls 和 .xlsx 单元格的数字格式（百分比、货币、千位分隔、小数位、\n"
           "                   日期和时间的样式）；用于 --xls、--sheets\n"
           "  --numbers        把 .csv 文件、以及存成 .xls 或 .xlsx 的网页表格和文本文件里写成普通数字的文字\n"
           "                   存为数字（如 -1,234.50）；以 0 开头的（如 007）和超过 15 位有效数字的\n"
           "                   （如证件号、卡号）仍是文字，真正的工作簿里的文字也不变；用于 --csv、--xls、--sheets\n"
           "  --xlsx           保存为“合并表.xlsx”而不是“合并表.xls”：每页可以有 1048576 行、16384 列，\n"
           "                   不受 .xls 的 65536 行、256 列限制；用于所有合并方式\n"
           "  --all-sheets     合并每个工作簿的所有工作表（按工作簿里的顺序），而不只是第一页：--xls 时每个工作表\n"
           "                   像一个文件一样去掉标题行，--sheets 时每个工作表各占一页（加 --sheet-names 时命名为\n"
           "                   “文件名-工作表名”）；图表、宏表和深度隐藏的工作表不合并，隐藏的照样合并；\n"
           "                   用于 --xls、--sheets\n"
           "  --sheet 名称     从每个工作簿中取这个名称的工作表（不区分大小写），而不是第一页；缺少这个工作表的\n"
           "                   工作簿会使合并失败；用于 --xls、--sheets\n"
           "  --skip-missing-sheet\n"
           "                   和 --sheet 一起用：跳过缺少这个工作表的工作簿，而不是让合并失败\n"
           "  --recursive      连同各级子文件夹里的文件一起合并，按相对路径排序，来源文件一列写相对路径\n"
           "                   （如 01月/北京.xlsx）；不进入指向文件夹的符号链接；用于所有合并方式\n"
           "  --drop-totals    删除合计行：标题行以下第一个有内容的单元格是“合计”“总计”“小计”“本页合计”\n"
           "                   “累计”“总合计”“Total”“Subtotal”“Grand Total”，或以“合计：”“总计：”开头的行；\n"
           "                   用于 --csv、--xls、--xml\n"
           "  --dedupe         删除重复行：与前面某一行（任一文件的标题行以下）每个单元格的内容和类型都相同的行；\n"
           "                   “来源文件”一列不算在内；用于 --csv、--xls、--xml\n"
           "  --report         在最后加一页“合并说明”：每个文件的类型、读入行数、删除的标题行、合计行和重复行、\n"
           "                   写入行数和写入位置，最后一行是总计；上下相接的合并还列出各文件都有、\n"
           "                   内容全是数字的列的求和；用于所有合并方式\n"
           "每一列的宽度按其中最宽的内容设定（最多 60 个字符宽），只改变显示，不改变内容。\n"
           "\n"
           "例如：tamsorel-console D:\\账单 --xls --header-rows 1 --source-column --align-headers\n"
           "      tamsorel-console D:\\报表 --xls --recursive --sheet 明细 --skip-missing-sheet --source-column\n"
           "\n"
           "不带任何参数运行时，会依次询问文件夹和标题行数，然后合并 .csv 文件。\n"
           "成功时退出状态为 0；失败时在标准错误上说明原因，退出状态不为 0；参数有误时退出状态为 2。\n";
}

Arguments parse_arguments(const std::vector<std::string>& args) {
    // Searched before anything is checked, because a lone -h would fail the count below. Help
    // therefore wins wherever it stands, even after a mistake.
    for (const std::string& arg : args)
        if (arg == "-h" || arg == "--help") return HelpRequest{};
    MergeRequest request;
    if (args.size() < 2) return BadArguments{"需要一个文件夹和一种合并方式"};
    request.folder = args[0];
    if (!kind_of(args[1], request.kind)) return BadArguments{"不认识的合并方式：" + args[1]};
    // Needed because the value cannot tell: an explicit --header-rows 1 looks the same as the
    // default.
    bool header_rows_given = false;
    // Room for every password at once: growing would leave the short ones,
    // which a string holds in itself, behind in the freed storage.
    request.passwords.reserve(static_cast<std::size_t>(std::count(args.begin(), args.end(), "--password")));
    // A branch that takes a value steps onto it with ++i, and the loop's own ++i then passes it,
    // so the value is not read again as an option.
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--header-rows") {
            if (header_rows_given) return BadArguments{"重复的参数：" + arg};
            if (request.kind == MergeKind::Sheets) return BadArguments{"--sheets 不使用 --header-rows"};
            if (i + 1 == args.size()) return BadArguments{"--header-rows 后面缺少标题行数"};
            // The next word is taken whatever it looks like, which is how -2 arrives as a count
            // and not as an unknown flag.
            if (!parse_signed(args[++i], request.header_rows)) return BadArguments{"标题行数应该是整数：" + args[i]};
            header_rows_given = true;
            continue;
        }
        // Kept out of the table because it sets two fields, the name and the mark that one was
        // given; the mark also serves the repetition check and the pair rules after the loop.
        if (arg == "--sheet") {
            if (request.kind != MergeKind::Xls && request.kind != MergeKind::Sheets)
                return BadArguments{arg + " 不适用于 " + flag_of(request.kind)};
            if (request.options.sheet_by_name) return BadArguments{"重复的参数：" + arg};
            if (i + 1 == args.size() || args[i + 1].empty()) return BadArguments{"--sheet 后面缺少工作表名称"};
            request.options.sheet_by_name = true;
            request.options.sheet_name = args[++i];
            continue;
        }
        // May be repeated, unlike the other options, and the order given is kept. An empty word is
        // accepted and still makes the list non-empty.
        if (arg == "--password") {
            if (i + 1 == args.size()) return BadArguments{"--password 后面缺少密码"};
            request.passwords.push_back(args[++i]);
            continue;
        }
        const auto option = std::find_if(std::begin(kOptionFlags), std::end(kOptionFlags),
                                          [&](const OptionFlag& o) { return arg == o.flag; });
        if (option == std::end(kOptionFlags)) return BadArguments{"多余的参数：" + arg};
        if (std::find(option->merges.begin(), option->merges.end(), request.kind) == option->merges.end())
            return BadArguments{arg + " 不适用于 " + flag_of(request.kind)};
        // A reference into the request, so one bool is both the test for repetition and the
        // result. This needs every field in the table to start out false.
        bool& field = request.options.*(option->field);
        if (field) return BadArguments{"重复的参数：" + arg};
        field = true;
    }
    if (request.options.all_sheets && request.options.sheet_by_name)
        return BadArguments{"--all-sheets 和 --sheet 只能用一个"};
    if (request.options.skip_missing_sheet && !request.options.sheet_by_name)
        return BadArguments{"--skip-missing-sheet 要和 --sheet 一起用"};
    // With the default count --align-headers passes by itself; --header-rows 0 or -2 beside it is
    // refused, as neither leaves a title row to match columns by.
    if (request.options.align_headers && request.header_rows < 1)
        return BadArguments{"--align-headers 要按标题行对齐，标题行数至少为 1"};
    // Moved into the variant, so the password list keeps its storage and no second copy is left
    // behind.
    return request;
}

}  // namespace console
