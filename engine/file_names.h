#pragma once
// How a sheet named after its file (MergeOptions::sheet_names) is named.
#include <string>

namespace engine_detail {

// The file name a path ends in, without its folder and its extension.
std::string file_stem_of(const std::string& path);

}  // namespace engine_detail
