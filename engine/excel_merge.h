#pragma once
// Merges the spreadsheet files lying in one folder into "合并表.xls" there.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/merge_options.h"
#include "formats/cell.h"

namespace engine_detail {
class Output;
class OutputSheet;
}

class MergeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A merge that stopped because its sheet would pass the rows or columns the
// .xls format holds: saved as .xlsx (MergeOptions::xlsx) it may succeed.
class SheetLimitError : public MergeError {
public:
    using MergeError::MergeError;
};

class excel_merge {
public:
    // std::nullopt stands for "no folder chosen yet" and fails at once.
    explicit excel_merge(std::optional<std::string> folder, MergeOptions options = {});

    void workbook_merge(int n = 1);
    void workbook_sheets_merge();
    void workbook_csv_merge(int n = 1);
    void workbook_xml_merge(int n = 1);

    std::string filepath;
    std::string _save_path;
    MergeOptions options;

private:
    // `sheet` is the sheet "合并表" for the single-sheet merges, null otherwise.
    using FileStep =
        std::function<void(engine_detail::Output& out, engine_detail::OutputSheet* sheet, const std::string& path)>;
    // Lists, filters and joins the inputs, runs `step` on each with failures
    // wrapped, then saves. `single_sheet` adds the sheet "合并表" first.
    void run(const std::vector<std::string>& extensions, bool single_sheet, const FileStep& step);

    // The passwords of the merge under way: the caller's source behind the
    // memory of those that worked. Set by run() for its files only.
    formats::PasswordSource* passwords_ = nullptr;
};

// The parts of the frame that callers and tests can check on their own.
// The extension from the last "." on; none when only dots precede it.
std::string name_extension(const std::string& name);
// Joins like the platform's path join: a separator unless `folder` ends in one.
std::string join_folder(const std::string& folder, const std::string& name);
// Fails exactly as a merge would on a folder that cannot be listed, so that a
// front end can refuse one the moment it is given.
void check_folder(const std::string& folder);
