#pragma once
// The files of a folder and of its sub-folders at any depth, for merges that
// take the files of a whole tree (a folder per month or per branch).
#include <string>
#include <system_error>
#include <vector>

namespace engine_detail {

struct TreeFile {
    std::string path;      // the folder joined with each step down, as the platform joins paths
    std::string relative;  // from the folder, its steps joined by "/" on every system ("01月/北京.xlsx")
    std::string name;      // the last step
};

// Every entry that is no folder, in natural order of the relative path,
// folder by folder: a sub-folder's files come where the sub-folder's name
// sorts among its neighbours. Symbolic links to folders are passed over, not
// followed, so that a link back up the tree cannot loop; links to files are
// taken as files. Throws std::runtime_error (Chinese, naming the folder) for
// a folder that cannot be listed, the top one or any below it.
std::vector<TreeFile> list_tree(const std::string& folder);

// The failure for a folder that cannot be listed, as every merge words it.
[[noreturn]] void fail_to_list(const std::string& folder, const std::error_code& ec);

}  // namespace engine_detail
