// Reads the first sheet of every .xls in a folder, several rounds, and prints
// the best round's time. Usage: bench_reader_xls DIR [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/file_io.h"
#include "formats/path.h"
#include "formats/xls/xls_reader.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [ROUNDS]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(formats::to_path(argv[1])))
        if (e.path().extension() == ".xls") files.push_back(formats::from_path(e.path()));
    std::sort(files.begin(), files.end());

    double best = 1e100;
    std::size_t cells = 0;
    for (int round = 0; round < rounds; ++round) {
        cells = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const auto& f : files) {
            const formats::Rows rows = formats::read_xls(formats::read_whole_file(f), f);
            for (const auto& row : rows) cells += row.size();
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    std::printf("files %zu cells %zu seconds %.4f\n", files.size(), cells, best);
    return 0;
}
