#include "engine/excel_merge.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <new>
#include <system_error>

#include "engine/file_names.h"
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
    std::error_code ec;
    std::vector<std::string> names = formats::folder_names(folder, ec);
    if (ec) {
        const std::string shown = folder.empty() ? std::string("（空路径）") : "“" + folder + "”";
        throw std::runtime_error("无法读取文件夹" + shown + "：" + formats::system_reason(ec, formats::FileTask::List));
    }
    engine_detail::sort_naturally(names);
    return names;
}

}  // namespace

std::string name_extension(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    if (std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dot), [](char c) { return c == '.'; }))
        return {};
    return name.substr(dot);
}

std::string join_folder(const std::string& folder, const std::string& name) {
    return formats::join_path(folder, name);
}

void check_folder(const std::string& folder) { list_folder(folder); }

std::string engine_detail::file_stem_of(const std::string& path) {
    std::string name = formats::file_name(path);
    name.resize(name.size() - name_extension(name).size());
    return name;
}

excel_merge::excel_merge(std::optional<std::string> folder, MergeOptions options) : options(std::move(options)) {
    if (!folder) throw std::runtime_error("还没有选择文件夹，请先点“选择目标文件”选择要合并的文件夹");
    filepath = std::move(*folder);
    _save_path = join_folder(filepath, this->options.xlsx ? kXlsxOutputName : kOutputName);
}

namespace {

// Only a limit of the .xls sheet is one that another format lifts.
[[noreturn]] void fail_at_limit(const formats::WriterLimits& limits, const std::string& why) {
    const std::string message = std::string("错误的原因是：") + why;
    if (std::string_view(limits.kind) == ".xls") throw SheetLimitError(message);
    throw MergeError(message);
}

}  // namespace

void excel_merge::run(const std::vector<std::string>& extensions, bool single_sheet, const FileStep& step) {
    std::vector<std::string> paths;
    for (const std::string& name : list_folder(filepath)) {
        if (std::find(extensions.begin(), extensions.end(), name_extension(name)) == extensions.end()) continue;
        std::string path = join_folder(filepath, name);
        // An earlier result, of either format, is never an input. It is not
        // deleted either: only a successful save replaces it, so a failed
        // merge leaves it intact.
        if (name == kOutputName || name == kXlsxOutputName) continue;
        paths.push_back(std::move(path));
    }
    if (paths.empty()) throw MergeError("文件夹没有文件!!!∑(ﾟДﾟノ)ノ");

    std::size_t done = 0;
    const auto report = [&] {
        if (options.progress) options.progress(done, paths.size());
    };
    report();

    PasswordMemory memory(options.passwords);
    passwords_ = &memory;
    struct Forget {
        formats::PasswordSource*& p;
        ~Forget() { p = nullptr; }
    } forget{passwords_};

    engine_detail::Output out(options.xlsx);
    engine_detail::OutputSheet* sheet = single_sheet ? &out.add_sheet(kSheetName) : nullptr;
    for (const std::string& path : paths) {
        try {
            step(out, sheet, path);
        } catch (const formats::RowLimitReached&) {
            fail_at_limit(out.limits(), engine_detail::too_many_rows(path, out.limits()));
        } catch (const engine_detail::SheetLimitExceeded& e) {
            fail_at_limit(out.limits(), e.what());
        } catch (const std::bad_alloc&) {
            throw MergeError(std::string("错误的原因是：") + "内存不足，无法读完" + formats::quoted_name(path));
        } catch (const std::exception& e) {
            throw MergeError(std::string("错误的原因是：") + e.what());
        }
        ++done;
        report();
    }
    out.save(_save_path);
    std::cout << "合并表已经创建！" << std::endl;
}
