#pragma once
// How one merge is run, beyond its folder and header-row count. A plain
// aggregate, so that callers name only the fields they set.
#include <cstddef>
#include <functional>

struct MergeOptions {
    // Told (files done, files total) on the merging thread: once with
    // (0, total) as soon as the input files are known, then after each file.
    // Empty: nothing is reported. The front end decides what to show.
    std::function<void(std::size_t done, std::size_t total)> progress;
};
