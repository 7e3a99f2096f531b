#pragma once
// The one-shot form for scripts:
// FOLDER --csv|--xls|--sheets|--xml [--header-rows N] [--password PW]...
#include <string>
#include <variant>
#include <vector>

namespace console {

enum class MergeKind { Csv, Xls, Sheets, Xml };

struct MergeRequest {
    std::string folder;
    MergeKind kind = MergeKind::Csv;
    int header_rows = 1;
    // Tried in turn on every encrypted workbook. None given: a person at the
    // terminal is asked instead.
    std::vector<std::string> passwords;
};
struct HelpRequest {};
struct BadArguments {
    std::string reason;
};

using Arguments = std::variant<MergeRequest, HelpRequest, BadArguments>;

// `args` excludes the program name and is not empty.
Arguments parse_arguments(const std::vector<std::string>& args);

std::string usage_text();

}  // namespace console
