#pragma once
// How one merge is run, beyond its folder and header-row count. A plain
// aggregate, so that callers name only the fields they set. Each merge uses
// the options that apply to it and passes over the others.
#include <cstddef>
#include <functional>
#include <string>

#include "formats/password.h"

struct MergeOptions {
    // Told (files done, files total, note) on the merging thread: once with
    // (0, total) as soon as the input files are known, then after each file.
    // The note is empty, except while a file keeps the merge for seconds
    // (an encrypted workbook whose password hash has millions of rounds):
    // then a line in Chinese naming it, told when it begins. Empty: nothing
    // is reported. The front end decides what to show.
    std::function<void(std::size_t done, std::size_t total, const std::string& note)> progress;

    // Asked, on the merging thread, for the password of an encrypted workbook
    // that Excel's built-in password does not open. Null: such a workbook
    // fails the merge as encrypted. Passwords that opened a file are kept
    // until the merge ends and tried first on every later file, so one typed
    // once is not asked for again; then they are zeroed. Not owned.
    formats::PasswordSource* passwords = nullptr;

    // The stacked merges (workbooks, CSV, XML): a first column "来源文件"
    // naming the file each row came from.
    bool source_column = false;
    // The sheet-per-workbook merge: each sheet named after its file, not 0, 1, 2...
    bool sheet_names = false;
    // The stacked merges, with at least one header row: each column placed by
    // its header text rather than its position.
    bool align_headers = false;
    // Workbook inputs: cells keep the number formats of their source cells.
    bool keep_formats = false;
    // CSV, HTML and text inputs: fields that are plain decimal numbers are
    // written as numbers.
    bool numbers = false;
    // Every merge: the result is "合并表.xlsx", which holds 1,048,576 rows and
    // 16,384 columns a sheet, instead of "合并表.xls".
    bool xlsx = false;

    // The workbook merges: every sheet of each workbook, in its order, rather
    // than the first; each counts as a file of its own. Chart, macro and
    // dialog sheets and very hidden ones are never taken; hidden ones are.
    bool all_sheets = false;
    // The workbook merges: the sheet named `sheet_name`, letter case aside,
    // from each workbook. A workbook without it fails the merge, or with
    // skip_missing_sheet is passed over (excel_merge::skipped_files).
    bool sheet_by_name = false;
    std::string sheet_name{};  // kept while sheet_by_name is off, so that the window remembers it
    bool skip_missing_sheet = false;
    // Every merge: the files of sub-folders at any depth as well.
    bool recursive = false;
    // The stacked merges: data rows whose first value reads as a total
    // (合计, 小计, Total...) are left out.
    bool drop_totals = false;
    // The stacked merges: a data row equal, cell for cell, to an earlier one
    // of the merge is left out.
    bool dedupe = false;
    // Every merge: a last sheet "合并说明" telling, for each file, the rows
    // read, left out and written, and where they went.
    bool report = false;
};
