#pragma once
// Writes a Compound File: streams, optionally inside storages, each produced
// in turn. A stream of 4096 bytes or more goes straight to the output as it is
// produced, in sectors that lie in a row; smaller ones are kept until the end
// and packed into the mini stream. The output is the same for the same input:
// times and state bits are zero, the header's class id too.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace formats::cfb {

// Where the container's bytes go: in file order, except that the header,
// known only at the end, is written last over the start of the file.
class Output {
public:
    virtual ~Output() = default;
    virtual void append(const std::uint8_t* p, std::size_t n) = 0;
    virtual void overwrite_start(const std::uint8_t* p, std::size_t n) = 0;
};

using Sink = std::function<void(const std::uint8_t*, std::size_t)>;

struct StreamSource {
    // "Name", or "Storage/Name" inside storages, which are made as needed.
    // Names are UTF-8, at most 31 UTF-16 units, without '/', '\\', ':' or '!'.
    std::string path;
    std::function<void(const Sink&)> produce;
};

struct WriteOptions {
    unsigned sector_shift = 9;  // 512-byte sectors; 12 for 4096
    std::array<std::uint8_t, 16> root_class_id{};
};

// Writes the streams in the order given. Throws std::invalid_argument for a
// bad name, a name given twice (letter case aside) or a stream where a storage
// is wanted, before anything is written; whatever `out` or a producer throws
// passes through.
void write(Output& out, const std::vector<StreamSource>& streams, const WriteOptions& options = {});

// The whole container in memory, from (path, bytes) pairs: for tests.
std::string write_to_string(const std::vector<std::pair<std::string, std::string>>& streams,
                            const WriteOptions& options = {});

}  // namespace formats::cfb
