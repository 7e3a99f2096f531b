#pragma once
// Deflate data in pieces that can be laid end to end: each is compressed on
// its own, refers to nothing before its start, and ends on a byte boundary,
// so a part can be compressed a stretch at a time and its pieces stored in
// any place until the package is put together. Only a part's last piece is
// marked final.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace formats::xlsx_writer {

class PieceCompressor {
public:
    PieceCompressor();
    ~PieceCompressor();
    PieceCompressor(const PieceCompressor&) = delete;
    PieceCompressor& operator=(const PieceCompressor&) = delete;

    // Appends the compressed form of `data` to `out`.
    void compress(std::string_view data, bool final, std::string& out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace formats::xlsx_writer
