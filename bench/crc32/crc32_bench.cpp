// Times the CRC-32 zip entries carry (formats/zip/crc32.h, ISA-L's
// crc32_gzip_refl) against zlib's crc32_z, over pieces of the sizes the
// .xlsx reader checks (each inflate call's output) and the writer computes
// (a batch of rows).
//
//   crc32_bench [MEGABYTES]     (default 2048 per piece size)
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "formats/zip/crc32.h"

namespace {

template <class Crc>
double seconds_for(const std::string& piece, std::size_t rounds, Crc crc, std::uint32_t& sink) {
    const auto start = std::chrono::steady_clock::now();
    std::uint32_t c = 0;
    for (std::size_t i = 0; i < rounds; ++i) c = crc(c, piece);
    sink ^= c;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2048;
    std::mt19937 random(1);
    std::uint32_t sink = 0;
    std::printf("piece_bytes zip_crc32_s zlib_s (%zu MB each)\n", megabytes);
    for (const std::size_t size : {4096u, 65536u, 1u << 20}) {
        std::string piece(size, '\0');
        for (auto& c : piece) c = static_cast<char>(random());
        const std::size_t rounds = (megabytes << 20) / size;
        const double ours = seconds_for(piece, rounds, [](std::uint32_t c, const std::string& p) {
            return formats::zip::crc32_of(p, c);
        }, sink);
        const double zlib = seconds_for(piece, rounds, [](std::uint32_t c, const std::string& p) {
            return static_cast<std::uint32_t>(crc32_z(c, reinterpret_cast<const Bytef*>(p.data()), p.size()));
        }, sink);
        std::printf("%zu %.3f %.3f\n", size, ours, zlib);
    }
    return sink == 1 ? 1 : 0;
}
