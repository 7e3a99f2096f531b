#pragma once
// What a writer bench prints when done, a "name value" line each for its run
// script: the wall-clock seconds since `start`, the process's CPU seconds and
// peak memory, and the size of the file it wrote.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

inline void print_writer_figures(std::chrono::steady_clock::time_point start, const std::string& written) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    std::printf("seconds %.3f\ncpu_seconds %.3f\npeak_kb %ld\nfile_bytes %ju\n", seconds,
                secs(usage.ru_utime) + secs(usage.ru_stime), usage.ru_maxrss,
                static_cast<std::uintmax_t>(std::filesystem::file_size(written)));
}
