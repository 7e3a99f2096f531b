// Reads the first sheet of every .xls in a folder, several rounds, and prints
// the best round's processor time (steadier than wall time on a shared
// machine). Each file's rows are dropped before the next is read, as a merge
// does. That may let glibc give the heap top back to the system after a file
// and fault it in again for the next, and on a virtual machine such page
// faults can cost as much as the reading. So the rounds run twice, first with
// glibc's defaults, then with heap trimming turned off: a gap between the two
// lines is glibc's, the second line is the reader's own cost.
// Usage: bench_reader_xls DIR [ROUNDS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/file_io.h"
#include "formats/path.h"
#include "formats/xls/xls_reader.h"

namespace {

double seconds_since(std::clock_t start) { return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC; }

// One round; returns its processor time and counts the cells read.
double round_of(const std::vector<std::string>& files, std::size_t& cells) {
    cells = 0;
    const std::clock_t start = std::clock();
    for (const auto& f : files) {
        const formats::Rows rows = formats::read_xls(formats::read_whole_file(f), f);
        for (const auto& row : rows) cells += row.size();
    }
    return seconds_since(start);
}

}  // namespace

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

    for (const char* mode : {"glibc-defaults", "no-heap-trim"}) {
        if (mode[0] == 'n') mallopt(M_TRIM_THRESHOLD, 1 << 30);
        double best = 1e100;
        std::size_t cells = 0;
        for (int round = 0; round < rounds; ++round) best = std::min(best, round_of(files, cells));
        std::printf("%-14s files %zu cells %zu cpu-seconds %.4f\n", mode, files.size(), cells, best);
    }
    return 0;
}
