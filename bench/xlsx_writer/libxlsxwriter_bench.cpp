// The same cells through libxlsxwriter in its constant-memory mode: the
// library the .xlsx output does not use, whose figures are the reason
// (docs/DESIGN.md). Built only where libxlsxwriter-dev is installed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <ctime>
#include <xlsxwriter.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s OUTPUT.xlsx [ROWS]\n", argv[0]);
        return 2;
    }
    const int rows = argc > 2 ? atoi(argv[2]) : 200000;
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    lxw_workbook_options options{};
    // Constant-memory mode flushes each row once a later one begins, so cells must arrive in row
    // order; that is why the row loop is the outer one.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(argv[1], &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "合并表");
    char text[64];
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 20; ++c) {
            if (c < 10) {
                worksheet_write_number(ws, r, c, r * 0.37 + c, NULL);
                continue;
            }
            // Numbers the text cells across the sheet, ten per row: row 100, column 10 gives 1000,
            // whose last digit 0 selects the repeating pool and yields "重复文本-3"; column 13 gives
            // 1003 and yields "客户1003-abc".
            const uint64_t k = (uint64_t)r * 10 + (c - 10);
            if (k % 10 < 3) snprintf(text, sizeof text, "重复文本-%llu", (unsigned long long)(k % 997));
            else snprintf(text, sizeof text, "客户%llu-abc", (unsigned long long)k);
            worksheet_write_string(ws, r, c, text, NULL);
        }
    // Closing assembles and writes the .xlsx file, so it must come before the second clock
    // reading; if it fails, no figures are printed.
    if (workbook_close(wb) != LXW_NO_ERROR) return 1;
    clock_gettime(CLOCK_MONOTONIC, &t1);
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("seconds %.3f\ncpu_seconds %.3f\npeak_kb %ld\n",
           (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9,
           usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6,
           usage.ru_maxrss);
    return 0;
}
