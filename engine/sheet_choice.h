#pragma once
// Which sheets of a workbook the workbook merges take: its first (the
// default), every sheet, or the sheet of a given name.
#include <functional>
#include <string>
#include <vector>

#include "engine/merge_options.h"
#include "formats/cell_sink.h"
#include "formats/password.h"

namespace engine_detail {

// One sheet taken, as the user knows it.
struct TakenSheet {
    std::string file;   // as the source column names it: the relative path under a recursive merge
    std::string sheet;  // its name in the workbook; "" when the first sheet is read without looking
    std::string kind;   // what the file was read as (".xls", "HTML 表格"...); "" likewise
};

// A workbook a merge passed over, and why (plain Chinese).
struct SkippedFile {
    std::string file;
    std::string reason;
};

// Reads the sheet taken, handing its cells to the sink within the limits.
using ReadSheet = std::function<void(formats::CellSink& sink, const formats::ReadLimits& limits)>;
using TakeSheet = std::function<void(const TakenSheet& sheet, const ReadSheet& read)>;

// Whether the options take other sheets than each workbook's first.
bool chooses_sheets(const MergeOptions& options);

// Calls `take` for each sheet of the workbook at `path` that the options
// choose, in the workbook's order; `file` names it to the user. Without
// all_sheets and sheet_by_name the first sheet is read exactly as
// formats::read_first_sheet() reads it, and looked at beforehand (its name,
// the file's kind) only with `describe`.
//
// A workbook without a takeable sheet of the chosen name fails with
// std::runtime_error naming the file and the sheet, unless
// skip_missing_sheet, when it is added to `skipped` instead. Under
// all_sheets a workbook without any takeable sheet contributes nothing and
// is added to `skipped` too. Reader failures pass through.
void each_chosen_sheet(const std::string& path, const std::string& file, const MergeOptions& options,
                       formats::PasswordSource* passwords, bool describe, std::vector<SkippedFile>& skipped,
                       const TakeSheet& take);

}  // namespace engine_detail
