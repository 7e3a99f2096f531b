#include "faults/folder_state.h"

#include <filesystem>

#include "formats/path.h"
#include "support/temp_dir.h"

namespace faults {

FolderState folder_state(const std::string& folder) {
    namespace fs = std::filesystem;
    FolderState state;
    const fs::path root = formats::to_path(folder);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = formats::from_path(entry.path().lexically_relative(root));
        if (entry.is_symlink())
            state[name] = "link:" + formats::from_path(fs::read_symlink(entry.path()));
        else if (entry.is_directory())
            state[name] = "dir";
        else if (entry.is_regular_file())
            state[name] = "file:" + testing_support::read_file(formats::from_path(entry.path()));
        else
            state[name] = "other";
    }
    return state;
}

}  // namespace faults
