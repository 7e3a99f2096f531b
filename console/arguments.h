#pragma once
// The one-shot form for scripts:
// FOLDER --csv|--xls|--sheets|--xml [--header-rows N] [--password PW]... [option flags].
#include <string>
#include <variant>
#include <vector>

#include "engine/merge_options.h"

namespace console {

enum class MergeKind { Csv, Xls, Sheets, Xml };

struct MergeRequest {
    std::string folder;
    MergeKind kind = MergeKind::Csv;
    int header_rows = 1;
    MergeOptions options;  // the flags
    // Tried in turn on every encrypted workbook. None given: a person at the
    // terminal is asked instead.
    std::vector<std::string> passwords;
};
struct HelpRequest {};
struct BadArguments {
    std::string reason;
};

using Arguments = std::variant<MergeRequest, HelpRequest, BadArguments>;

// `args` excludes the program name and is not empty. A flag that does not
// apply to the chosen merge is a bad argument, not one silently passed over.
Arguments parse_arguments(const std::vector<std::string>& args);

std::string usage_text();

}  // namespace console
