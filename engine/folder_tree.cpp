/*
 * Walks a folder depth first, reading and sorting one level at a time. All levels append to the
 * one vector that list_tree() owns, so the files come out already in order and nothing is sorted
 * at the end. A folder that cannot be listed ends the whole walk by exception, and the files found
 * so far are lost with it.
 */
#include "engine/folder_tree.h"

#include <stdexcept>
#include <unordered_set>

#include "engine/natural_order.h"
#include "formats/path.h"
#include "formats/printable_name.h"
#include "formats/system_reason.h"

namespace engine_detail {

void fail_to_list(const std::string& folder, const std::error_code& ec) {
    const std::string shown = folder.empty() ? std::string("（空路径）") : "“" + formats::printable_name(folder) + "”";
    throw std::runtime_error("无法读取文件夹" + shown + "：" + formats::system_reason(ec, formats::FileTask::List));
}

namespace {

void walk(const std::string& folder, const std::string& relative, std::vector<TreeFile>& files) {
    std::error_code ec;
    std::vector<formats::FolderEntry> entries = formats::folder_entries(folder, ec);
    if (ec) fail_to_list(folder, ec);
    std::vector<std::string> names;
    std::unordered_set<std::string> folders;
    for (formats::FolderEntry& entry : entries) {
        // Followed, a link to a folder above would repeat the tree without end.
        if (entry.is_link && entry.is_folder) continue;
        if (entry.is_folder) folders.insert(entry.name);
        names.push_back(std::move(entry.name));
    }
    sort_naturally(names);
    for (std::string& name : names) {
        std::string path = formats::join_path(folder, name);
        // Built before name is moved into the file's entry below. The top level has no prefix, so
        // "01月" there gives "01月/北京.xlsx" one level down.
        std::string shown = relative.empty() ? name : relative + "/" + name;
        if (folders.count(name)) walk(path, shown, files);
        else files.push_back({std::move(path), std::move(shown), std::move(name)});
    }
}

}  // namespace

std::vector<TreeFile> list_tree(const std::string& folder) {
    std::vector<TreeFile> files;
    walk(folder, "", files);
    return files;
}

}  // namespace engine_detail
