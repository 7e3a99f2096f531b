#pragma once
// Merges the spreadsheet files lying in one folder into "合并表.xls" there,
// or "合并表.xlsx" with MergeOptions::xlsx. The front ends merge through this
// header, with merge_options.h and front_end.h.
//
// Every operation takes the files directly in the folder (with the option
// recursive, in its sub-folders too) whose extension, from the last "." on,
// is exactly one of its own, lower case; a name of dots before that "." has
// none. They are read in natural order (第2期 before 第10期), so that the
// result does not depend on the disk. An earlier "合并表.xls" or "合并表.xlsx" is never an input, and each
// is replaced only by a successful save in its own format: a failed merge
// leaves both as they were.
//
// The header-row count `n` of the stacking merges applies to every file
// after the first one that gave any rows (that first file keeps all of its
// rows): n >= 0 drops each such file's first n rows, n < 0 keeps only its
// last -n rows. The XML merge drops the two title lines of its first
// contributing document instead.
//
// Failures throw, and the message is meant for the user: plain Chinese,
// naming the file or folder.
//   MergeError  no input file at all, or a failure met on one file (reading,
//               decoding, a limit of the output format), which the message
//               names; nothing is saved then. A SheetLimitError when the
//               limit was a sheet's rows or columns: it carries the output's
//               kind and the limit met, for each front end to word its own
//               way out (only the .xls sheet's limits are lifted by .xlsx).
//               A person asked for a workbook's password who declines to
//               give one (Cancel) stops the merge with a message that says so.
//   a plain std::runtime_error  a folder that cannot be listed, and a save
//               that fails (the output held open by another program, a full
//               disk, no permission), with the system's reason in Chinese;
//               the save's is a formats::SaveError naming the output, also
//               when the .xlsx writer's rows could not be kept beside it
//               while the merge ran.
// On success the line "合并表已经创建！" goes to standard output.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/merge_options.h"
#include "engine/sheet_choice.h"
#include "formats/workbook_writer.h"

namespace engine_detail {
class Output;
class OutputSheet;
class MergeReport;
class SheetLimitExceeded;
}

// The failures the engine words itself: no input file, or a failure met on one file.
class MergeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Which of a sheet's limits a merge passed.
enum class SheetDimension { Rows, Columns };

// A merge that stopped because a sheet would pass the rows or columns its
// output format holds. Saved as .xlsx (MergeOptions::xlsx), a merge that
// stopped at the .xls limits may succeed.
//
// what() says what was passed, naming the file; the way out is each front
// end's to word (the console names its flag, the window asks), from met().
class SheetLimitError : public MergeError {
public:
    struct Met {
        formats::OutputKind kind;  // the format whose sheet was too small
        SheetDimension dimension;
        std::uint32_t limit;  // what a sheet of that format holds: 65536 rows, 256 columns for .xls
        // The file that passed it, named as the user knows it (shown_name());
        // empty when the merge report's own sheet did.
        std::string file;
        std::size_t row = 0;  // with Columns: the file's row, from 1, that was too wide
    };
    SheetLimitError(std::string reason, Met met);

    const Met& met() const { return met_; }
    // Whether the same merge saved as .xlsx holds what this sheet could not.
    bool lifted_by_xlsx() const { return met_.kind == formats::OutputKind::Xls; }

private:
    Met met_;
};

class excel_merge {
public:
    // std::nullopt stands for "no folder chosen yet" and fails at once
    // (std::runtime_error). Nothing on disk is touched here.
    explicit excel_merge(std::optional<std::string> folder, MergeOptions options = {});

    // The first sheet of every .xls and .xlsx workbook, stacked on one sheet "合并表".
    void workbook_merge(int n = 1);
    // The first sheet of every .xls and .xlsx workbook, one output sheet each,
    // named 0, 1, 2... (or after their files, with the option sheet_names).
    void workbook_sheets_merge();
    // Every .csv file (GBK, UTF-8 or UTF-16 text), stacked on one sheet "合并表".
    void workbook_csv_merge(int n = 1);
    // Every XML Spreadsheet 2003 document saved as .xlsx or .xls (bill
    // exports), stacked on one sheet "合并表" without each one's closing line.
    void workbook_xml_merge(int n = 1);

    // The folder as the caller gave it, and the output path joined to it
    // ("合并表.xls", or "合并表.xlsx" with MergeOptions::xlsx).
    std::string filepath;
    std::string _save_path;
    // Fixed at construction: the output's name and kind follow from it.
    const MergeOptions options;
    // The workbooks the last merge passed over (a sheet of the chosen name
    // missing, or no sheet to take), in the order met.
    std::vector<engine_detail::SkippedFile> skipped_files;

    // Whether the folder holds a file of the output's name already, the
    // result of an earlier merge that a successful one replaces.
    bool output_exists() const;

    // How a file is named to the user: its name, or under a recursive merge
    // its path from the folder ("01月/北京.xlsx").
    std::string shown_name(const std::string& path) const;

    // After a merge with MergeOptions::report: the files (and sheets) merged
    // and the rows they wrote, as the report's totals line gives them.
    struct Merged {
        std::size_t files = 0;
        std::uint64_t rows = 0;
    };
    Merged merged;

private:
    // `sheet` is the sheet "合并表" for the single-sheet merges, null otherwise.
    using FileStep =
        std::function<void(engine_detail::Output& out, engine_detail::OutputSheet* sheet, const std::string& path)>;
    // Lists, filters and joins the inputs, runs `step` on each with failures
    // wrapped, then saves. `single_sheet` adds the sheet "合并表" first.
    void run(const std::vector<std::string>& extensions, bool single_sheet, const FileStep& step);
    // Throws the SheetLimitError for `e`, met on a sheet of `limits`.
    [[noreturn]] void fail_at_limit(const formats::WriterLimits& limits,
                                    const engine_detail::SheetLimitExceeded& e) const;
    // Runs `take` on each sheet of the workbook at `path` that the options choose.
    void each_sheet(const std::string& path, const engine_detail::TakeSheet& take);

    // The passwords of the merge under way: the caller's source behind the
    // memory of those that worked. Set by run() for its files only.
    formats::PasswordSource* passwords_ = nullptr;
    // Under a recursive merge: each input's path from the folder, by its full path.
    std::unordered_map<std::string, std::string> relative_;
    // The report of the merge under way with MergeOptions::report, else
    // null. Set by run() for its files only.
    engine_detail::MergeReport* report_ = nullptr;
};

// The parts of the frame that callers and tests can check on their own.
// The extension from the last "." on; none when only dots precede it.
std::string name_extension(const std::string& name);
// Joins like the platform's path join: a separator unless `folder` ends in one.
std::string join_folder(const std::string& folder, const std::string& name);
// Fails exactly as a merge would on a folder that cannot be listed, so that a
// front end can refuse one the moment it is given.
void check_folder(const std::string& folder);
