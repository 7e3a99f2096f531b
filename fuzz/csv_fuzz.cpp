// Arbitrary bytes through the CSV file reader: the same decoding (GBK or
// UTF-8) and parsing that a merge uses, once whole and once in windows of a
// few bytes, which must read the same wherever their edges cut. The bytes
// live in an anonymous in-memory file reached by its /proc path, so no
// temporary file is left.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "formats/csv_reader.h"
#include "fuzz/check.h"

namespace {

int memory_file() {
    static const int fd = memfd_create("fuzz.csv", 0);
    if (fd < 0) fuzzing::fail("memfd_create", "");
    return fd;
}

// Rows as one text: each row's field count, then its fields.
std::string flat(const formats::Rows& rows) {
    std::string out;
    for (const auto& row : rows) {
        out += std::to_string(row.size()) + ":";
        for (const auto& cell : row) out += std::get<std::string>(cell) + '\x1F';
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = memory_file();
    if (ftruncate(fd, 0) != 0) fuzzing::fail("ftruncate", "");
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) fuzzing::fail("pwrite", "");
        done += static_cast<std::size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    // The whole file under the checks of every target; then the windows, which
    // agree with it on every field, or fail alike.
    std::string whole, windows;
    try {
        const formats::Rows rows = formats::read_csv(path);
        fuzzing::check_rows(rows);
        whole = flat(rows);
    } catch (const std::runtime_error& e) {
        fuzzing::check_message(e);
        whole = std::string("failed: ") + e.what();
    }
    formats::CsvBounds bounds;
    bounds.window = size == 0 ? 1 : 1 + data[0] % 16;
    try {
        formats::read_csv_batches(path, {}, bounds,
                                  [&](const formats::CsvTable& table, std::size_t) { windows += flat(table.to_rows()); });
    } catch (const std::runtime_error& e) {
        windows = std::string("failed: ") + e.what();
    }
    if (whole != windows) fuzzing::fail("windows read otherwise than the whole file", windows);
    return 0;
}
