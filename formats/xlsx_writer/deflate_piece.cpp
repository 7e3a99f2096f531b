#include "formats/xlsx_writer/deflate_piece.h"

#include <isa-l/igzip_lib.h>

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

}  // namespace formats::xlsx_writer
