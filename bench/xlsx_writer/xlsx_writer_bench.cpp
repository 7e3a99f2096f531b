// Writes the benchmark sheet (see bench_cells.py for the same cells in Python)
// and reports the time taken (wall clock and CPU), the peak memory and the file size.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/writer_figures.h"
#include "formats/workbook_reader.h"
#include "formats/xlsx_writer.h"

namespace {

constexpr std::uint32_t kCols = 20;

// Left half numbers, right half text; 3 of every 10 texts come from a small
// pool and so repeat.
void write_cell(formats::SheetWriter& sheet, std::uint32_t row, std::uint32_t col, std::string& text) {
    if (col < kCols / 2) return sheet.write(row, col, formats::Cell(row * 0.37 + col));
    const std::uint64_t k = static_cast<std::uint64_t>(row) * (kCols / 2) + (col - kCols / 2);
    text.assign(k % 10 < 3 ? "重复文本-" : "客户");
    text += std::to_string(k % 10 < 3 ? k % 997 : k);
    if (k % 10 >= 3) text += "-abc";
    sheet.write_text(row, col, text);
}

}  // namespace

// Whether two workbooks hold the same first sheet, as our reader reads them.
// Numbers may differ in their last binary digit: python3-xlsxwriter writes
// 16 significant digits, which do not always read back as the same double
// (0.37 * 3 is written as 1.11); we write the shortest text that does.
int compare(const std::string& a, const std::string& b) {
    const formats::Rows x = formats::read_first_sheet(a), y = formats::read_first_sheet(b);
    const auto close = [](const formats::Cell& u, const formats::Cell& v) {
        const auto* p = std::get_if<double>(&u);
        const auto* q = std::get_if<double>(&v);
        return u == v || (p && q && std::fabs(*p - *q) <= 1e-15 * std::max(std::fabs(*p), std::fabs(*q)));
    };
    bool same = x.size() == y.size();
    for (std::size_t r = 0; same && r < x.size(); ++r) {
        same = x[r].size() == y[r].size();
        for (std::size_t c = 0; same && c < x[r].size(); ++c) same = close(x[r][c], y[r][c]);
    }
    if (!same) std::fprintf(stderr, "%s and %s hold different cells\n", a.c_str(), b.c_str());
    return same ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--compare") return compare(argv[2], argv[3]);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.xlsx [ROWS]\n       %s --compare A.xlsx B.xlsx\n", argv[0], argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    const std::uint32_t rows = argc > 2 ? static_cast<std::uint32_t>(std::atoi(argv[2])) : 200000;
    const auto start = std::chrono::steady_clock::now();
    {
        const auto wb = formats::make_xlsx_workbook();
        auto& sheet = wb->add_sheet("合并表");
        std::string text;
        for (std::uint32_t r = 0; r < rows; ++r)
            for (std::uint32_t c = 0; c < kCols; ++c) write_cell(sheet, r, c, text);
        wb->save(out);
    }
    print_writer_figures(start, out);
    return 0;
}
