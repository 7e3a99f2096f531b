#pragma once
// How the options name a file to the user: in the source column, and as the
// name of its sheet.
#include <string>

namespace engine_detail {

// The file name a path ends in, without its folder and its extension.
std::string file_stem_of(const std::string& path);

}  // namespace engine_detail
