/*
 * Reads the first sheet of a file into a CellSink, choosing the reader from the file's content,
 * not its extension. The path-taking read_first_sheet() loads the whole file and asks
 * container_of() what it is; workbook containers go to their own readers. Anything else is tried
 * as a lookalike, and only when that finds nothing does an error say what the file seems to be.
 * The overloads that return Rows run the sink versions on a RowsCollector.
 */
#include "formats/workbook_reader.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "formats/crypto/package_decrypt.h"
#include "formats/file_io.h"
#include "formats/reader/container_kind.h"
#include "formats/reader/lookalike.h"
#include "formats/text_decode.h"
#include "formats/xls/cfb_stream.h"
#include "formats/xls/xls_reader.h"
#include "formats/xlsx/xlsx_reader.h"

namespace formats {

namespace {

// The casts matter: std::tolower() is undefined for a negative char, which bytes from 0x80 up are
// where char is signed.
bool contains_nocase(std::string_view hay, std::string_view needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           }) != hay.end();
}

// What a file that is no workbook seems to be, for the message.
std::string guess_kind(std::string_view bytes) {
    if (bytes.empty()) return "一个空文件";
    // The byte-order mark is dropped so that it cannot hide a leading '<'.
    const std::string_view head = without_utf8_bom(bytes.substr(0, 4096));
    const auto first = head.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && head[first] == '<') {
        // Searched for anywhere in the head, since an XML declaration or a comment may come before
        // the <html> tag.
        if (contains_nocase(head, "<html") || contains_nocase(head, "<!doctype html")) return "一个 HTML 网页";
        return "一个 XML 文档";
    }
    if (bytes.starts_with("%PDF")) return "一个 PDF 文件";
    // Bytes from 0x80 up pass, so UTF-8 or GB18030 text counts as text; the zero bytes of UTF-16
    // Latin text do not.
    const bool text = std::none_of(head.begin(), head.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\t' && u != '\r' && u != '\n';
    });
    return text ? "一个纯文本文件" : "未知格式的文件";
}

}  // namespace

// A Compound File holds either a workbook stream or, for an encrypted .xlsx,
// the encrypted package, which decrypts to the zip the .xlsx reader reads.
void read_compound_file(std::string_view bytes, const std::string& path, CellSink& sink, const ReadLimits& limits,
                        PasswordSource* passwords) {
    const xls::WorkbookStream ws = xls::workbook_stream(bytes, path);
    if (!ws.encrypted_package) return xls::read_workbook_stream(ws.bytes, ws.named_book, path, sink, limits, passwords);
    // The decrypted package is a temporary, which lives until read_xlsx() has returned.
    read_xlsx(crypto::decrypt_package(ws.encryption_info, ws.package, path, passwords), path, sink, limits);
}

Rows read_compound_file(std::string_view bytes, const std::string& path, PasswordSource* passwords) {
    RowsCollector rows;
    read_compound_file(bytes, path, rows, {}, passwords);
    return rows.take();
}

void read_first_sheet(const std::string& path, CellSink& sink, const ReadLimits& limits, PasswordSource* passwords) {
    const std::string bytes = read_whole_file(path);
    switch (container_of(bytes)) {
        case Container::kCompoundFile: return read_compound_file(bytes, path, sink, limits, passwords);
        case Container::kBareBiff: return read_xls(bytes, path, sink, limits, passwords);
        // No passwords are passed on: an encrypted .xlsx is a Compound File, so it takes the first
        // case.
        case Container::kZip: return read_xlsx(bytes, path, sink, limits);
        case Container::kNone: break;
    }
    // Goes on to deliver() with the rows, so that the sink's side can tell text of unstated type
    // from typed cells.
    bool untyped = false;
    if (auto rows = read_lookalike(bytes, path, &untyped)) {
        deliver(std::move(*rows), sink, limits, untyped);
        return;
    }
    throw std::runtime_error(quoted_name(path) + " 不是 Excel 工作簿，看起来是" + guess_kind(bytes));
}

// If reading throws part way, the rows gathered so far are dropped with the collector.
Rows read_first_sheet(const std::string& path, const ReadLimits& limits, PasswordSource* passwords) {
    RowsCollector rows;
    read_first_sheet(path, rows, limits, passwords);
    return rows.take();
}

}  // namespace formats
