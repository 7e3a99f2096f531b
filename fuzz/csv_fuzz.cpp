// Arbitrary bytes through the CSV file reader: the same decoding (GBK or
// UTF-8) and parsing that a merge uses. The bytes live in an anonymous
// in-memory file reached by its /proc path, so no temporary file is left.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/csv_reader.h"
#include "fuzz/check.h"

namespace {

int memory_file() {
    static const int fd = memfd_create("fuzz.csv", 0);
    if (fd < 0) fuzzing::fail("memfd_create", "");
    return fd;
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
    fuzzing::run_reader([&] { return formats::read_csv(path); });
    return 0;
}
