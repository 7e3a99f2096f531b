/*
 * Opens a saved workbook with the project's own Compound File reader, copies out the Workbook
 * stream or the root class id, and cuts the stream into records whose fields the little-endian
 * helpers decode.
 */
#include "compound_file.h"

#include <stdexcept>

#include "formats/cfb/reader.h"
#include "formats/file_io.h"

namespace writer_test {

// Going through unsigned char keeps bytes from 0x80 up from turning negative and spoiling the OR;
// at() throws std::out_of_range past the end.
std::uint16_t u16_at(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b.at(at)) |
                                      (static_cast<unsigned char>(b.at(at + 1)) << 8));
}

std::uint32_t u32_at(const std::string& b, std::size_t at) {
    return u16_at(b, at) | (static_cast<std::uint32_t>(u16_at(b, at + 2)) << 16);
}

std::string root_class_id(const std::string& path) {
    const std::string file = formats::read_whole_file(path);
    return std::string(formats::cfb::Reader(file).root_class_id());
}

std::string workbook_stream(const std::string& path) {
    const std::string file = formats::read_whole_file(path);
    const formats::cfb::Reader cfb(file);
    const auto stream = cfb.find(0, "Workbook");
    if (!stream) throw std::runtime_error("no Workbook stream");
    return std::string(cfb.stream(*stream).bytes);
}

std::vector<Record> records_from(const std::string& s, std::size_t offset) {
    std::vector<Record> out;
    while (offset + 4 <= s.size()) {
        const std::uint16_t type = u16_at(s, offset), len = u16_at(s, offset + 2);
        // substr clips data that would run past the end of the stream; offset then passes the size
        // and the loop ends.
        out.push_back({type, s.substr(offset + 4, len), offset});
        offset += 4 + len;
        if (type == 0x000A) break;
    }
    return out;
}

}  // namespace writer_test
