#include "formats/xls/decrypt_stream.h"

#include "formats/crypto/biff_cipher.h"

namespace formats::xls {

namespace {

// Records whose data Excel never encrypts: those needed to find and open the
// stream and its substreams, and those read before a password is known.
bool left_in_clear(std::uint16_t type) {
    switch (type) {
        case rt::kBof:
        case rt::kBof2:
        case rt::kBof3:
        case rt::kBof4:
        case rt::kFilePass:
        case rt::kUsrExcl:  // who has the shared workbook open
        case rt::kFileLock:
        case rt::kInterfaceHdr:  // the code page the user interface ran in
        case rt::kRrdInfo:       // revision log information
        case rt::kRrdHead: return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<Record> find_filepass(std::string_view stream) {
    RecordCursor cursor(stream, 0);
    Record r;
    if (cursor.next(r) != RecordCursor::Step::Ok || !is_bof(r.type)) return std::nullopt;
    // WRITEPROT may stand between the BOF and FILEPASS.
    while (cursor.next(r) == RecordCursor::Step::Ok) {
        if (r.type == rt::kFilePass) return r;
        if (r.type != rt::kWriteProt) break;
    }
    return std::nullopt;
}

std::string decrypt_stream(std::string_view stream, const Record& filepass, const std::string& name,
                           PasswordSource* passwords) {
    const auto cipher = crypto::open_biff_cipher(filepass.data, name, passwords);
    std::string plain(stream);
    auto* bytes = reinterpret_cast<std::uint8_t*>(plain.data());
    RecordCursor cursor(stream, filepass.offset);
    Record r;
    // A record cut short by the end of the stream is left for the reader to
    // refuse as damaged.
    while (cursor.next(r) == RecordCursor::Step::Ok) {
        if (left_in_clear(r.type) || r.data.empty()) continue;
        std::size_t offset = r.offset + 4;
        std::size_t n = r.data.size();
        // BOUNDSHEET's first field, the offset of the sheet's BOF, stays in
        // clear so that sheets can be found without the password.
        if (r.type == rt::kBoundSheet) {
            if (n <= 4) continue;
            offset += 4;
            n -= 4;
        }
        cipher->decrypt(bytes + offset, n, offset, r.data.size());
    }
    return plain;
}

}  // namespace formats::xls
