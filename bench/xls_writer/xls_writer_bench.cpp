// Writes the benchmark sheet (see bench_cells.py for the same cells in Python)
// and reports the time taken (wall clock and CPU), the peak memory and the file size.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/writer_figures.h"
#include "formats/xls_writer.h"

namespace {

constexpr std::uint32_t kCols = 20;

// Left half numbers, right half text; 3 of every 10 texts come from a small
// pool and so repeat.
formats::Cell cell_at(std::uint32_t row, std::uint32_t col) {
    if (col < kCols / 2) return row * 0.37 + col;
    const std::uint64_t k = static_cast<std::uint64_t>(row) * (kCols / 2) + (col - kCols / 2);
    if (k % 10 < 3) return "重复文本-" + std::to_string(k % 997);
    return "客户" + std::to_string(k) + "-abc";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.xls [ROWS]\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    const std::uint32_t rows = argc > 2 ? static_cast<std::uint32_t>(std::atoi(argv[2])) : 65536;
    const auto start = std::chrono::steady_clock::now();
    {
        const auto wb = formats::make_xls_workbook();
        auto& sheet = wb->add_sheet("合并表");
        for (std::uint32_t r = 0; r < rows; ++r)
            for (std::uint32_t c = 0; c < kCols; ++c) sheet.write(r, c, cell_at(r, c));
        wb->save(out);
    }
    print_writer_figures(start, out);
    return 0;
}
