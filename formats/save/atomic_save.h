#pragma once
// Replacing a file without ever leaving it half written.
#include <cstdio>
#include <functional>
#include <string>

namespace formats::save {

// Runs `write` on a new temporary file in the folder of `path`, makes it
// durable, then renames it over `path`. On any failure the temporary file is
// removed, `path` is left as it was, and SaveError says, in Chinese and
// naming the file, why the save failed; a SaveError that `write` throws
// passes as it is.
void save_atomically(const std::string& path, const std::function<void(std::FILE*)>& write);

}  // namespace formats::save
