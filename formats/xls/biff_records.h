#pragma once
// Little-endian fields and the record layer of a BIFF stream: every record is
// a 2-byte type, a 2-byte length and that many bytes of data.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/biff/record_ids.h"
#include "formats/little_endian.h"

namespace formats::xls {

// The record ids and substream kinds are shared with the writer.
namespace rt = biff::record;
using biff::kWorkbookGlobals;
using biff::kWorksheetSubstream;

inline bool is_bof(std::uint16_t type) {
    return type == rt::kBof || type == rt::kBof2 || type == rt::kBof3 || type == rt::kBof4;
}

struct Record {
    std::uint16_t type = 0;
    std::string_view data;
    std::size_t offset = 0;  // of the record header within the stream
};

// Walks the records of a stream from a given offset. Every record's length is
// checked against the stream before its data is handed out.
class RecordCursor {
public:
    RecordCursor(std::string_view stream, std::size_t offset) : s_(stream), pos_(offset) {}

    enum class Step { Ok, End, Overrun };

    Step next(Record& r) {
        if (pos_ >= s_.size() || s_.size() - pos_ < 4) return Step::End;
        const std::uint16_t type = le16(s_.data() + pos_);
        const std::size_t len = le16(s_.data() + pos_ + 2);
        if (s_.size() - pos_ - 4 < len) return Step::Overrun;
        r.type = type;
        r.offset = pos_;
        r.data = s_.substr(pos_ + 4, len);
        pos_ += 4 + len;
        return Step::Ok;
    }

    // Type of the record that next() would return, or 0 at the end.
    std::uint16_t peek_type() const {
        if (pos_ >= s_.size() || s_.size() - pos_ < 4) return 0;
        return le16(s_.data() + pos_);
    }

    std::size_t position() const { return pos_; }

private:
    std::string_view s_;
    std::size_t pos_;
};

}  // namespace formats::xls
