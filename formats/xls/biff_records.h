#pragma once
// Little-endian fields and the record layer of a BIFF stream: every record is
// a 2-byte type, a 2-byte length and that many bytes of data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace formats::xls {

inline std::uint16_t le16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(u[0] | (u[1] << 8));
}
inline std::uint32_t le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint32_t>(u[0]) | (static_cast<std::uint32_t>(u[1]) << 8) |
           (static_cast<std::uint32_t>(u[2]) << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}
inline double le_double(const char* p) {
    std::uint64_t bits = le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Record types this reader acts on.
namespace rt {
inline constexpr std::uint16_t kBof = 0x0809;         // start of a substream (BIFF5 and later)
inline constexpr std::uint16_t kBof2 = 0x0009;        // ... in BIFF2, BIFF3 and BIFF4 streams
inline constexpr std::uint16_t kBof3 = 0x0209;
inline constexpr std::uint16_t kBof4 = 0x0409;
inline constexpr std::uint16_t kEof = 0x000A;
inline constexpr std::uint16_t kContinue = 0x003C;
inline constexpr std::uint16_t kFilePass = 0x002F;    // the rest of the stream is encrypted
inline constexpr std::uint16_t kCodePage = 0x0042;
inline constexpr std::uint16_t kDateMode = 0x0022;    // 1 = dates count from 1904
inline constexpr std::uint16_t kBoundSheet = 0x0085;  // one per sheet, in the workbook's order
inline constexpr std::uint16_t kSst = 0x00FC;         // the shared string table
inline constexpr std::uint16_t kFormat = 0x041E;      // a number format string and its id
inline constexpr std::uint16_t kXf = 0x00E0;          // a cell style; points at its number format
inline constexpr std::uint16_t kXf3 = 0x0243;
inline constexpr std::uint16_t kXf4 = 0x0443;
inline constexpr std::uint16_t kLabelSst = 0x00FD;
inline constexpr std::uint16_t kLabel = 0x0204;
inline constexpr std::uint16_t kRString = 0x00D6;
inline constexpr std::uint16_t kNumber = 0x0203;
inline constexpr std::uint16_t kRk = 0x027E;
inline constexpr std::uint16_t kMulRk = 0x00BD;
inline constexpr std::uint16_t kBoolErr = 0x0205;
inline constexpr std::uint16_t kFormula = 0x0006;
inline constexpr std::uint16_t kFormula3 = 0x0206;    // FORMULA as BIFF3 numbers it
inline constexpr std::uint16_t kFormula4 = 0x0406;    // ... and BIFF4
inline constexpr std::uint16_t kString = 0x0207;      // a string formula result
inline constexpr std::uint16_t kShrFmla = 0x04BC;     // may sit between FORMULA and STRING
inline constexpr std::uint16_t kArray = 0x0221;
inline constexpr std::uint16_t kTable = 0x0236;
}  // namespace rt

// Substream type in a BOF record (after the 2-byte version).
inline constexpr std::uint16_t kWorkbookGlobals = 0x0005;
inline constexpr std::uint16_t kWorksheetSubstream = 0x0010;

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
