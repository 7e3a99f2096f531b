// Times putting a folder's names in merge order: 1,000 names of the kinds
// folders hold (numbered reports, months, departments in Chinese numerals,
// dated exports), shuffled, sorted again and again as a merge sorts them.
// Prints the median time of one sort, beside a sort by plain byte comparison
// for scale.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/natural_order.h"

namespace {

std::vector<std::string> folder_names() {
    const char* numerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "十二"};
    std::vector<std::string> names;
    for (int i = 1; i <= 400; ++i) names.push_back("报表" + std::to_string(i) + ".xls");
    for (int y = 2019; y <= 2026; ++y)
        for (int m = 1; m <= 12; ++m) names.push_back(std::to_string(y) + "年" + std::to_string(m) + "月账单.xlsx");
    for (const char* n : numerals)
        for (const char* d : numerals) names.push_back(std::string("销售") + n + "部" + d + "月.xls");
    for (int i = 0; names.size() < 1000; ++i)
        names.push_back("ERP导出_20250" + std::to_string(1 + i % 9) + std::to_string(10 + i % 18) + "_" +
                        std::to_string(i) + ".xls");
    return names;
}

template <class Sort>
double median_microseconds(const std::vector<std::string>& shuffled, Sort sort) {
    std::vector<double> times;
    for (int run = 0; run < 301; ++run) {
        std::vector<std::string> names = shuffled;
        const auto start = std::chrono::steady_clock::now();
        sort(names);
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    std::vector<std::string> names = folder_names();
    std::shuffle(names.begin(), names.end(), std::mt19937(1));
    const double keyed = median_microseconds(names, engine_detail::sort_naturally);
    const double bytes = median_microseconds(names, [](auto& v) { std::sort(v.begin(), v.end()); });
    std::printf("%zu names, median of 301 sorts: merge order %.0f us, byte order %.0f us\n", names.size(), keyed,
                bytes);
}
