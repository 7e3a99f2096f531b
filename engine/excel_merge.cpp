/*
 * Provides the frame the merge operations share: run() lists the folder, filters by extension,
 * hands each path to the caller's step and saves once at the end. A step such as the one in
 * workbook_csv_merge does the reading and placing, and reaches each_sheet(), shown_name(),
 * passwords_ and report_ through the same object. Those two pointers refer to locals of run(), so
 * they are valid just while it executes. Failures inside a step come out reworded for the user,
 * and because saving is the last fallible stage, a throw before it writes no result.
 */
#include "engine/excel_merge.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <system_error>

#include "engine/file_names.h"
#include "engine/folder_tree.h"
#include "engine/merge_report.h"
#include "engine/natural_order.h"
#include "engine/output.h"
#include "engine/password_memory.h"
#include "engine/sheet_rows.h"
#include "formats/cell_sink.h"
#include "formats/file_io.h"
#include "formats/path.h"
#include "formats/system_reason.h"

namespace {

const std::string kOutputName = "合并表.xls";
const std::string kXlsxOutputName = "合并表.xlsx";
const std::string kSheetName = "合并表";

// Names straight from the folder, in natural order: the file system's own
// order differs from one disk to the next, and from the order users see.
std::vector<std::string> list_folder(const std::string& folder) {
    // The error code form keeps the system's reason at hand, so that fail_to_list() can report it
    // together with the folder.
    std::error_code ec;
    std::vector<std::string> names = formats::folder_names(folder, ec);
    if (ec) engine_detail::fail_to_list(folder, ec);
    engine_detail::sort_naturally(names);
    return names;
}

}  // namespace

std::string name_extension(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    // all_of is true on an empty range, so ".csv" has no extension, and neither has "..csv";
    // "a.b.csv" passes this test and gives ".csv".
    if (std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dot), [](char c) { return c == '.'; }))
        return {};
    return name.substr(dot);
}

std::string join_folder(const std::string& folder, const std::string& name) {
    return formats::join_path(folder, name);
}

// The names are thrown away; the call matters for the exception list_folder() raises.
void check_folder(const std::string& folder) { list_folder(folder); }

bool excel_merge::output_exists() const {
    std::error_code ec;
    // With an error code, exists() returns false instead of throwing when the file's status cannot
    // be read, so that case counts as no earlier result.
    return std::filesystem::exists(formats::to_path(_save_path), ec);
}

std::string excel_merge::shown_name(const std::string& path) const {
    // relative_ is filled in recursive merges alone, so otherwise the lookup misses and the bare
    // file name is used. run() clears it at its start, not its end, which keeps these names
    // available after a merge.
    const auto found = relative_.find(path);
    return found != relative_.end() ? found->second : formats::file_name(path);
}

void excel_merge::each_sheet(const std::string& path, const engine_detail::TakeSheet& take) {
    // The report names each sheet and what its file was read as.
    engine_detail::each_chosen_sheet(path, shown_name(path), options, passwords_, options.report, skipped_files, take);
}

std::string engine_detail::file_stem_of(const std::string& path) {
    std::string name = formats::file_name(path);
    // Only the last extension goes: "2024.01.xlsx" becomes "2024.01", while ".xlsx" stays whole
    // because name_extension() finds none in it.
    name.resize(name.size() - name_extension(name).size());
    return name;
}

excel_merge::excel_merge(std::optional<std::string> folder, MergeOptions options) : options(std::move(options)) {
    if (!folder) throw std::runtime_error("还没有选择文件夹，请先点“选择目标文件”选择要合并的文件夹");
    filepath = std::move(*folder);
    // this-> is needed: the parameter of the same name hides the member and has already been moved
    // from.
    _save_path = join_folder(filepath, this->options.xlsx ? kXlsxOutputName : kOutputName);
}

SheetLimitError::SheetLimitError(std::string reason, Met met) : MergeError(std::move(reason)), met_(std::move(met)) {}

[[noreturn]] void excel_merge::fail_at_limit(const formats::WriterLimits& limits,
                                             const engine_detail::SheetLimitExceeded& e) const {
    // The number reported comes from `limits`, not from the exception, so callers must pass the
    // limits of the output on which `e` was raised.
    const bool rows = e.dimension == SheetDimension::Rows;
    throw SheetLimitError(std::string("错误的原因是：") + e.what(),
                          {limits.kind, e.dimension, rows ? limits.rows : limits.cols,
                           e.path.empty() ? std::string() : shown_name(e.path), e.row});
}

void excel_merge::run(const std::vector<std::string>& extensions, bool single_sheet, const FileStep& step) {
    std::vector<engine_detail::TreeFile> files;
    relative_.clear();
    skipped_files.clear();
    if (options.recursive) {
        files = engine_detail::list_tree(filepath);
    } else {
        // Braced initializers are evaluated left to right, so the path is joined before `name` is
        // moved away.
        for (std::string& name : list_folder(filepath))
            files.push_back({join_folder(filepath, name), {}, std::move(name)});
    }
    std::vector<std::string> paths;
    for (engine_detail::TreeFile& file : files) {
        if (std::find(extensions.begin(), extensions.end(), name_extension(file.name)) == extensions.end()) continue;
        // An earlier result, of either format, is never an input. It is not
        // deleted either: only a successful save replaces it, so a failed
        // merge leaves it intact.
        if (file.name == kOutputName || file.name == kXlsxOutputName) continue;
        // This must precede the next line, which moves file.path away; here the path is copied as
        // the key.
        if (options.recursive) relative_.emplace(file.path, std::move(file.relative));
        paths.push_back(std::move(file.path));
    }
    if (paths.empty()) throw MergeError("文件夹没有文件!!!∑(ﾟДﾟノ)ノ");

    std::size_t done = 0;
    const auto report = [&](const std::string& note) {
        if (options.progress) options.progress(done, paths.size(), note);
    };
    // Progress starts at zero: three files give 0, 1, 2 and 3 of 3, with password notes in between
    // repeating the current count.
    report({});

    PasswordMemory memory(options.passwords, [&](const std::string& path) {
        report("正在打开加密的" + formats::quoted_name(path) + "，它的密码要算几秒钟");
    });
    passwords_ = &memory;
    // Holds references to the two members and nulls them on return and on a throw alike, so
    // neither is left pointing at a local of run().
    struct Forget {
        formats::PasswordSource*& p;
        engine_detail::MergeReport*& r;
        ~Forget() {
            p = nullptr;
            r = nullptr;
        }
    } forget{passwords_, report_};
    std::optional<engine_detail::MergeReport> merge_report;
    if (options.report) report_ = &merge_report.emplace();

    engine_detail::Output out(options.xlsx ? formats::OutputKind::Xlsx : formats::OutputKind::Xls, _save_path);
    engine_detail::OutputSheet* sheet = single_sheet ? &out.add_sheet(kSheetName) : nullptr;
    for (const std::string& path : paths) {
        try {
            step(out, sheet, path);
        } catch (const formats::RowLimitReached&) {
            // A reader that stops at its row limit ends in the same SheetLimitError as a placement
            // that runs past the sheet, so front ends handle one type.
            fail_at_limit(out.limits(), engine_detail::too_many_rows(path, out.limits()));
        } catch (const engine_detail::SheetLimitExceeded& e) {
            fail_at_limit(out.limits(), e);
        } catch (const formats::SaveError&) {
            throw;  // the output's failure, not the file's
        } catch (const formats::PasswordDeclined&) {
            throw MergeError("没有输入" + formats::quoted_name(path) + "的打开密码，合并已停止");
        } catch (const std::bad_alloc&) {
            throw MergeError(std::string("错误的原因是：") + "内存不足，无法读完" + formats::quoted_name(path));
        } catch (const std::exception& e) {
            // Handlers are tried in order, so this general one has to stay last or it would
            // swallow the specific cases above.
            throw MergeError(std::string("错误的原因是：") + e.what());
        }
        ++done;
        report({});
    }
    // A result without anything taken would pass for a merge that worked.
    if (skipped_files.size() == paths.size() || out.empty()) {
        // When a sheet was chosen by name, the message repeats that name so the user can check it.
        if (options.sheet_by_name)
            throw MergeError("没有一个工作簿有名为“" + options.sheet_name + "”的工作表，没有合并任何内容");
        throw MergeError("这些工作簿里没有可以合并的工作表，没有合并任何内容");
    }
    if (merge_report) {
        const std::string sheet = options.sheet_by_name ? options.sheet_name : std::string();
        // Skipped workbooks enter the report after the loop, so they follow the entries the steps
        // added.
        for (const engine_detail::SkippedFile& skipped : skipped_files) merge_report->skip(skipped.file, sheet, skipped.reason);
        try {
            merge_report->write(out);
        } catch (const engine_detail::SheetLimitExceeded& e) {
            // The report is written outside the loop's try block, so its own overflow needs this
            // separate conversion.
            fail_at_limit(out.limits(), e);
        }
        merged = {merge_report->files(), merge_report->rows()};
    }
    // Must follow the report, which is written into the same output. A failure here leaves run()
    // unwrapped, as the loop's handlers no longer apply.
    out.save(_save_path);
    std::cout << "合并表已经创建！" << std::endl;
}
