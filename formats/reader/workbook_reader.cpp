#include "formats/workbook_reader.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "formats/crypto/package_decrypt.h"
#include "formats/file_io.h"
#include "formats/reader/bare_biff.h"
#include "formats/reader/lookalike.h"
#include "formats/text_decode.h"
#include "formats/xls/cfb_stream.h"
#include "formats/xls/xls_reader.h"
#include "formats/xlsx/xlsx_reader.h"

namespace formats {

namespace {

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool contains_nocase(std::string_view hay, std::string_view needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           }) != hay.end();
}

// What a file that is no workbook seems to be, for the message.
std::string guess_kind(std::string_view bytes) {
    if (bytes.empty()) return "一个空文件";
    std::string_view head = bytes.substr(0, 4096);
    if (starts_with(head, "\xEF\xBB\xBF")) head.remove_prefix(3);
    const auto first = head.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && head[first] == '<') {
        if (contains_nocase(head, "<html") || contains_nocase(head, "<!doctype html")) return "一个 HTML 网页";
        return "一个 XML 文档";
    }
    if (starts_with(bytes, "%PDF")) return "一个 PDF 文件";
    const bool text = std::none_of(head.begin(), head.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\t' && u != '\r' && u != '\n';
    });
    return text ? "一个纯文本文件" : "未知格式的文件";
}

}  // namespace

// A BOF record (type 0x0009, 0x0209, 0x0409 or 0x0809, then a short length)
// opens the bare BIFF stream that Excel 2.x to 4.0 saved for a single sheet.
bool is_bare_biff(std::string_view b) {
    if (b.size() < 8 || b[0] != '\x09') return false;
    const auto hi = static_cast<unsigned char>(b[1]);
    const auto len = static_cast<unsigned char>(b[2]) | (static_cast<unsigned char>(b[3]) << 8);
    return (hi == 0x00 || hi == 0x02 || hi == 0x04 || hi == 0x08) && len >= 4 && len <= 32;
}

// A Compound File holds either a workbook stream or, for an encrypted .xlsx,
// the encrypted package, which decrypts to the zip the .xlsx reader reads.
namespace {

void read_workbook_or_package(const xls::WorkbookStream& ws, const std::string& path, CellSink& sink,
                              const ReadLimits& limits, PasswordSource* passwords) {
    if (!ws.encrypted_package) return xls::read_workbook_stream(ws.bytes, ws.named_book, path, sink, limits, passwords);
    read_xlsx(crypto::decrypt_package(ws.encryption_info, ws.package, path, passwords), path, sink, limits);
}

}  // namespace

void read_compound_file(std::string_view bytes, const std::string& path, CellSink& sink, const ReadLimits& limits,
                        PasswordSource* passwords) {
    read_workbook_or_package(xls::workbook_stream(bytes, path), path, sink, limits, passwords);
}

Rows read_compound_file(std::string_view bytes, const std::string& path, PasswordSource* passwords) {
    RowsCollector rows;
    read_compound_file(bytes, path, rows, {}, passwords);
    return rows.take();
}

void read_first_sheet(const std::string& path, CellSink& sink, const ReadLimits& limits, PasswordSource* passwords) {
    const std::string bytes = read_whole_file(path);
    if (starts_with(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return read_compound_file(bytes, path, sink, limits, passwords);
    if (is_bare_biff(bytes)) return read_xls(bytes, path, sink, limits, passwords);
    if (starts_with(bytes, "PK\x03\x04") || starts_with(bytes, "PK\x05\x06")) return read_xlsx(bytes, path, sink, limits);
    bool untyped = false;
    if (auto rows = read_lookalike(bytes, path, &untyped)) {
        deliver(std::move(*rows), sink, limits, untyped);
        return;
    }
    throw std::runtime_error(quoted_name(path) + " 不是 Excel 工作簿，看起来是" + guess_kind(bytes));
}

Rows read_first_sheet(const std::string& path, const ReadLimits& limits, PasswordSource* passwords) {
    RowsCollector rows;
    read_first_sheet(path, rows, limits, passwords);
    return rows.take();
}

}  // namespace formats
