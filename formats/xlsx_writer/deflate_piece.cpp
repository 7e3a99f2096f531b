#include "formats/xlsx_writer/deflate_piece.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace formats::xlsx_writer {

// ISA-L's level 1: sheet XML compresses to within a few per cent of zlib's
// default level at several times its speed, and zlib's fastest level both
// takes longer and yields more.
struct PieceCompressor::State {
    isal_zstream stream{};
    std::vector<std::uint8_t> level_buffer = std::vector<std::uint8_t>(ISAL_DEF_LVL1_DEFAULT);
};

PieceCompressor::PieceCompressor() : state_(std::make_unique<State>()) {}
PieceCompressor::~PieceCompressor() = default;

void PieceCompressor::compress(std::string_view data, bool final, std::string& out) {
    isal_zstream& s = state_->stream;
    isal_deflate_init(&s);
    s.level = 1;
    s.level_buf = state_->level_buffer.data();
    s.level_buf_size = static_cast<std::uint32_t>(state_->level_buffer.size());
    s.gzip_flag = IGZIP_DEFLATE;
    s.end_of_stream = final ? 1 : 0;
    // A sync flush ends the piece on a byte boundary without marking it final.
    s.flush = final ? NO_FLUSH : SYNC_FLUSH;
    const auto* next = reinterpret_cast<const std::uint8_t*>(data.data());
    std::size_t left = data.size();
    const std::size_t start = out.size();
    std::size_t used = start;
    out.resize(start + data.size() / 4 + 4096);
    for (;;) {
        // avail_in is 32 bits wide: large inputs go in slices.
        if (s.avail_in == 0 && left > 0) {
            const std::size_t n = left < (std::size_t{1} << 30) ? left : (std::size_t{1} << 30);
            s.next_in = const_cast<std::uint8_t*>(next);
            s.avail_in = static_cast<std::uint32_t>(n);
            next += n;
            left -= n;
            s.end_of_stream = final && left == 0 ? 1 : 0;
            s.flush = !final && left == 0 ? SYNC_FLUSH : NO_FLUSH;
        }
        if (out.size() - used < 1024) out.resize(out.size() * 2);
        const std::size_t room = std::min<std::size_t>(out.size() - used, std::size_t{1} << 30);
        s.next_out = reinterpret_cast<std::uint8_t*>(out.data() + used);
        s.avail_out = static_cast<std::uint32_t>(room);
        if (isal_deflate(&s) != COMP_OK) throw std::runtime_error("压缩工作表数据失败");
        used += room - s.avail_out;
        const bool done =
            final ? s.internal_state.state == ZSTATE_END : s.avail_in == 0 && left == 0 && s.avail_out > 0;
        if (done) break;
    }
    out.resize(used);
}

std::uint32_t crc32_of(std::string_view data, std::uint32_t crc) {
    return crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

namespace {

// CRC-32 arithmetic on polynomials over GF(2) modulo the CRC's own, in its
// bit-reversed form: bit 31 holds the coefficient of x^0.
constexpr std::uint32_t kCrcPolynomial = 0xEDB88320;

std::uint32_t times_x(std::uint32_t v) { return v & 1 ? (v >> 1) ^ kCrcPolynomial : v >> 1; }

std::uint32_t multiply(std::uint32_t a, std::uint32_t b) {
    std::uint32_t product = 0;
    for (std::uint32_t bit = 1u << 31; bit; bit >>= 1, b = times_x(b))
        if (a & bit) product ^= b;
    return product;
}

// CRC(A then B) is CRC(A) moved past B's bits, x^(8|B|), plus CRC(B).
std::uint32_t joined_by_arithmetic(std::uint32_t a, std::uint32_t b, std::uint64_t b_size) {
    std::uint32_t shift = 1u << 31;         // x^0
    for (std::uint32_t power = 1u << 23;  // x^8: one byte
         b_size; b_size >>= 1, power = multiply(power, power))
        if (b_size & 1) shift = multiply(shift, power);
    return multiply(a, shift) ^ b;
}

}  // namespace

std::uint32_t crc32_joined(std::uint32_t a, std::uint32_t b, std::uint64_t b_size) {
    // zlib's lengths are 32 bits wide where its C library's file offsets are
    // (64-bit Windows): sheets past 2 GB are joined by our own arithmetic.
    if constexpr (sizeof(z_off_t) >= sizeof(std::uint64_t))
        return static_cast<std::uint32_t>(crc32_combine(a, b, static_cast<z_off_t>(b_size)));
    else
        return joined_by_arithmetic(a, b, b_size);
}

}  // namespace formats::xlsx_writer
