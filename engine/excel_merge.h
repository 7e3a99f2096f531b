#pragma once
// Merges the spreadsheet files lying in one folder into "合并表.xls" there.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/merge_options.h"
#include "formats/cell.h"

namespace formats {
class XlsWorkbook;
class XlsSheet;
}

class MergeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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
    using FileStep = std::function<void(formats::XlsWorkbook& book, formats::XlsSheet* sheet, const std::string& path)>;
    // Lists, filters and joins the inputs, runs `step` on each with failures
    // wrapped, then saves. `single_sheet` adds the sheet "合并表" first.
    void run(const std::vector<std::string>& extensions, bool single_sheet, const FileStep& step);
};

// Header-row dropping and placement shared by the stacked merges: applies the
// stacking rule to `rows`, writes them below `running_rows`, and advances it.
// `path` names the file in the message when the sheet would pass 65,536 rows.
void stack_rows(formats::XlsSheet& sheet, formats::Rows rows, int n, long long& running_rows, const std::string& path);

// The parts of the frame that callers and tests can check on their own.
// The extension from the last "." on; none when only dots precede it.
std::string name_extension(const std::string& name);
// Joins like the platform's path join: a separator unless `folder` ends in one.
std::string join_folder(const std::string& folder, const std::string& name);
// Fails exactly as a merge would on a folder that cannot be listed, so that a
// front end can refuse one the moment it is given.
void check_folder(const std::string& folder);
