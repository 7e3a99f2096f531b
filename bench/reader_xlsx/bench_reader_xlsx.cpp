// Reads the first sheet of every .xlsx in a folder, and times inflating the
// same sheet parts alone, with ISA-L (as the reader inflates) and with zlib:
// what reading costs beyond inflating, and what ISA-L saves over zlib.
// Usage: bench_reader_xlsx FOLDER [REPEATS]
#include <isa-l/igzip_lib.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/file_io.h"
#include "formats/path.h"
#include "formats/workbook_reader.h"
#include "formats/xlsx/zip_package.h"

namespace {

// CPU time of this process: the machines that run this are shared, and
// other work inflates wall-clock times unevenly.
double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Deflated {
    std::string data;
    std::size_t inflated_size = 0;
};

// Every fixture is written by openpyxl, which puts the first sheet here.
Deflated sheet_stream(const std::string& path) {
    const std::string bytes = formats::read_whole_file(path);
    formats::xlsx::ZipPackage zip(bytes, path);
    Deflated d;
    auto raw = zip.read_compressed("xl/worksheets/sheet1.xml", &d.inflated_size);
    if (!raw) throw std::runtime_error("no sheet1.xml in " + path);
    d.data = std::move(*raw);
    return d;
}

std::size_t inflate_sheet(const Deflated& s) {
    std::string out(s.inflated_size, '\0');
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data.data()));
    z.avail_in = static_cast<uInt>(s.data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
    const std::size_t total = z.total_out;
    inflateEnd(&z);
    return total;
}

std::size_t inflate_sheet_isal(const Deflated& s) {
    std::string out(s.inflated_size, '\0');
    inflate_state state;
    isal_inflate_init(&state);
    state.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(s.data.data()));
    state.avail_in = static_cast<std::uint32_t>(s.data.size());
    state.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    state.avail_out = static_cast<std::uint32_t>(out.size());
    if (isal_inflate(&state) != ISAL_DECOMP_OK || state.block_state != ISAL_BLOCK_FINISH) std::abort();
    return state.total_out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [REPEATS]\n", argv[0]);
        return 2;
    }
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(formats::to_path(argv[1])))
        if (e.path().extension() == ".xlsx") files.push_back(formats::from_path(e.path()));
    std::sort(files.begin(), files.end());

    std::vector<Deflated> streams;
    for (const auto& f : files) streams.push_back(sheet_stream(f));

    // Alternate the two file by file: on shared machines busy spells come
    // and go within a second, and a whole pass of one side could fall in a
    // quiet spell while the other's falls in a busy one.
    double best_read = 1e300, best_floor = 1e300, best_isal = 1e300;
    std::size_t cells = 0, xml_bytes = 0;
    for (int r = 0; r < repeats; ++r) {
        double read_ms = 0, floor_ms = 0, isal_ms = 0;
        cells = xml_bytes = 0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const double t0 = cpu_ms();
            {
                const auto rows = formats::read_first_sheet(files[i]);
                for (const auto& row : rows) cells += row.size();
            }
            const double t1 = cpu_ms();
            xml_bytes += inflate_sheet(streams[i]);
            const double t2 = cpu_ms();
            if (inflate_sheet_isal(streams[i]) != streams[i].inflated_size) std::abort();
            read_ms += t1 - t0;
            floor_ms += t2 - t1;
            isal_ms += cpu_ms() - t2;
        }
        best_read = std::min(best_read, read_ms);
        best_floor = std::min(best_floor, floor_ms);
        best_isal = std::min(best_isal, isal_ms);
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("files %zu, cells %zu, sheet XML %.1f MB, peak RSS %.1f MB\n", files.size(), cells, xml_bytes / 1e6,
                usage.ru_maxrss / 1024.0);
    std::printf("floor: zlib inflating the sheet parts, best of %d (CPU ms): %.1f\n", repeats, best_floor);
    std::printf("isa-l: ISA-L inflating the sheet parts, best of %d (CPU ms): %.1f\n", repeats, best_isal);
    std::printf("ours: reading the first sheets, best of %d (CPU ms): %.1f\n", repeats, best_read);
    return 0;
}
