#include <algorithm>
#include <stdexcept>
#include <string>

#include "formats/csv_reader.h"
#include "formats/file_io.h"
#include "formats/text_decode.h"

namespace formats {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// 1-based line of `offset`, counting CR LF, CR and LF each as one line end.
std::size_t line_of(std::string_view bytes, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes[i] == '\n') ++line;
        else if (bytes[i] == '\r' && !(i + 1 < bytes.size() && bytes[i + 1] == '\n')) ++line;
    }
    return line;
}

bool has_non_ascii(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Text saved as UTF-16 ("Unicode text") keeps its byte-order mark; a last
// odd byte is half a character, so the file is cut short.
std::string decode_utf16(std::string_view body, bool big_endian, const std::string& path) {
    if (body.size() % 2 != 0)
        throw std::runtime_error(quoted_name(path) + " 是 UTF-16 文本，但最后一个字符不完整，文件可能没有保存完整");
    const auto* units = reinterpret_cast<const unsigned char*>(body.data());
    return big_endian ? utf16be_to_utf8(units, body.size() / 2) : utf16le_to_utf8(units, body.size() / 2);
}

}  // namespace

// GBK (read as GB18030, which holds it whole and adds what it lacks: rare
// names, ㊣) is what these files are usually saved in, but "CSV UTF-8"
// exports are common too: a byte-order mark, or non-ASCII bytes that form
// valid UTF-8, mark those. Reading them as GBK would fail or merge garbled
// text.
std::string decode_text_file(std::string_view bytes, const std::string& path) {
    if (bytes.starts_with("\xFF\xFE")) return decode_utf16(bytes.substr(2), false, path);
    if (bytes.starts_with("\xFE\xFF")) return decode_utf16(bytes.substr(2), true, path);
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        const std::string_view body = bytes.substr(kUtf8Bom.size());
        std::size_t bad = 0;
        if (auto text = decode_codepage(body, 65001, &bad)) return std::move(*text);
        throw std::runtime_error(quoted_name(path) + " 第 " + std::to_string(line_of(body, bad)) +
                                 " 行含有 UTF-8 无法解码的字节");
    }
    if (has_non_ascii(bytes) && is_valid_utf8(bytes)) return std::string(bytes);
    std::size_t bad = 0;
    if (auto text = decode_codepage(bytes, 54936, &bad)) return std::move(*text);
    throw std::runtime_error(quoted_name(path) + " 第 " + std::to_string(line_of(bytes, bad)) +
                             " 行含有 GBK 无法解码的字节");
}

CsvTable read_csv_table(const std::string& path, const ReadLimits& limits) {
    // A file far longer than the rows left is refused as soon as the part
    // read holds too many records, before the rest is read or any of it
    // decoded: for hundreds of megabytes that took seconds and gigabytes.
    // UTF-16 text has its line ends in two bytes, and characters whose bytes
    // look like line ends; it is counted once decoded.
    const auto stop_past_limit = [&](std::string_view bytes) {
        if (bytes.size() < limits.max_rows || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ||
            bytes.find('\0') != std::string_view::npos)
            return;
        if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
        if (csv_records_end(bytes, limits.max_rows) != std::string_view::npos) throw RowLimitReached(limits.max_rows);
    };
    const bool limited = limits.max_rows != ReadLimits{}.max_rows;
    std::string bytes = read_whole_file(path, kMaxInputBytes, limited ? ReadProgress(stop_past_limit) : ReadProgress());
    if (limited) stop_past_limit(bytes);
    std::string text = decode_text_file(bytes, path);
    bytes = std::string();
    try {
        return parse_csv_table(std::move(text), limits);
    } catch (const RowLimitReached&) {
        throw;  // the caller names the file and its own limit
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(quoted_name(path) + " " + e.what());
    }
}

Rows read_csv(const std::string& path) { return read_csv_table(path).to_rows(); }

}  // namespace formats
