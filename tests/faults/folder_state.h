#pragma once
// What a folder holds, down to every byte, so that a test can show that a
// failed merge changed nothing: no input touched, no temporary file left.
#include <map>
#include <string>

namespace faults {

// Relative path → "file:" + bytes, "dir", or "link:" + target, for the folder
// and everything under it. Symbolic links are recorded, never followed.
using FolderState = std::map<std::string, std::string>;

FolderState folder_state(const std::string& folder);

}  // namespace faults
