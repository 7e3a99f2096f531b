// Runs the XML Spreadsheet merge once on a folder and prints its wall time,
// so that run.sh can measure time and peak memory of the merge alone.
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "engine/excel_merge.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_xml_merge FOLDER [N]\n");
        return 2;
    }
    const int n = argc > 2 ? std::stoi(argv[2]) : 1;
    const auto start = std::chrono::steady_clock::now();
    try {
        excel_merge(std::string(argv[1])).workbook_xml_merge(n);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.3f\n", took.count());
    return 0;
}
