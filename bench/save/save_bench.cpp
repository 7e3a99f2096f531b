// Times an atomic save of a large file to a folder on disk, from the first
// byte to the rename after fsync: what the early writeback in
// formats/save/atomic_save.cpp is meant to shorten.
//
//   save_bench FOLDER [MEGABYTES]     (default 256)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "formats/save/atomic_save.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [MEGABYTES]\n", argv[0]);
        return 2;
    }
    const std::size_t megabytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 256;
    const std::string path = std::string(argv[1]) + "/save_bench.out";
    std::string block(std::size_t{1} << 20, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + i / 7);
    const std::clock_t cpu = std::clock();
    const auto start = std::chrono::steady_clock::now();
    formats::save::save_atomically(path, [&](std::FILE* f) {
        for (std::size_t m = 0; m < megabytes; ++m) std::fwrite(block.data(), 1, block.size(), f);
    });
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("seconds %.3f\ncpu_seconds %.3f\n", wall, double(std::clock() - cpu) / CLOCKS_PER_SEC);
    std::remove(path.c_str());
    return 0;
}
