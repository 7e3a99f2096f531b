#pragma once
// Looks inside a written .xls: the Compound File header and the BIFF records
// of its Workbook stream. The container itself is held against olefile and
// libgsf by the Compound File tests; here it only carries the records.
#include <cstdint>
#include <string>
#include <vector>

namespace writer_test {

// The Workbook stream; throws std::runtime_error when the container cannot be read
// (formats::cfb::CorruptFile is one).
std::string workbook_stream(const std::string& path);

struct Record {
    std::uint16_t type;
    std::string data;
    std::size_t at = 0;  // where its header starts in the stream
};
// Every record from `offset` up to and including the next EOF.
std::vector<Record> records_from(const std::string& stream, std::size_t offset = 0);

// The class id of the root storage, as its 16 stored bytes.
std::string root_class_id(const std::string& path);

// Little-endian fields of raw bytes.
std::uint16_t u16_at(const std::string& bytes, std::size_t at);
std::uint32_t u32_at(const std::string& bytes, std::size_t at);

}  // namespace writer_test
