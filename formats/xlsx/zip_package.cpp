#include "formats/xlsx/zip_package.h"

#include <zip.h>

#include <memory>
#include <stdexcept>

#include "formats/file_io.h"

namespace formats::xlsx {

namespace {

[[noreturn]] void fail(const std::string& name, const std::string& why) {
    throw std::runtime_error(quoted_name(name) + why);
}

// Why libzip could not open the archive, in the user's words. The content
// sniffer only hands us files that start like a zip, so a missing central
// directory almost always means the file was cut short in a download or copy.
std::string open_failure(int code) {
    switch (code) {
        case ZIP_ER_NOZIP:
        case ZIP_ER_EOF:
            return " 不完整：文件被截断了（可能没有下载或复制完），无法读取";
        case ZIP_ER_MULTIDISK:
            return " 是分卷压缩包的一部分，不是完整的 Excel 工作簿";
        case ZIP_ER_MEMORY:
            return " 太大，内存不足，无法读取";
        default:
            return " 已损坏：zip 压缩包的目录有错误，无法读取";
    }
}

std::string read_failure(int code, std::string_view part) {
    const std::string p(part);
    switch (code) {
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD:
        case ZIP_ER_ENCRNOTSUPP:
            return " 里的 " + p + " 被加密了，无法读取";
        case ZIP_ER_COMPNOTSUPP:
            return " 里的 " + p + " 使用了不支持的压缩方式，无法读取";
        case ZIP_ER_EOF:
            return " 不完整：文件被截断了（可能没有下载或复制完），无法读取";
        default:
            return " 已损坏：" + p + " 的压缩数据有错误，无法读取";
    }
}

struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

std::string normalized_part_name(std::string_view part) {
    std::string out;
    out.reserve(part.size());
    for (char c : part) {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        out += c;
    }
    const auto first = out.find_first_not_of('/');
    return first == std::string::npos ? std::string() : out.substr(first);
}

ZipPackage::ZipPackage(std::string_view bytes, const std::string& name) : name_(name) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) fail(name_, " 太大，内存不足，无法读取");
    zip_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!zip_) {
        zip_source_free(source);
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        fail(name_, open_failure(code));
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(zip_, 0);
    if (count < 0 || static_cast<std::size_t>(count) > kMaxEntries) {
        zip_discard(zip_);
        fail(name_, " 的 zip 目录里有 " + std::to_string(count) + " 个条目，远超正常工作簿，不予读取");
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* entry = zip_get_name(zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (entry) index_.emplace(normalized_part_name(entry), i);  // the first of duplicates wins
    }
}

ZipPackage::~ZipPackage() {
    if (zip_) zip_discard(zip_);
}

std::optional<long long> ZipPackage::index_of(std::string_view part) const {
    const auto it = index_.find(normalized_part_name(part));
    if (it == index_.end()) return std::nullopt;
    return it->second;
}

bool ZipPackage::has(std::string_view part) const { return index_of(part).has_value(); }

std::optional<std::string> ZipPackage::read(std::string_view part, std::size_t max_bytes) const {
    const auto index = index_of(part);
    if (!index) return std::nullopt;
    const auto at = static_cast<zip_uint64_t>(*index);
    const std::string too_big = " 里的 " + std::string(part) + " 解压后超过 " + std::to_string(max_bytes >> 20) +
                                " MB，可能是恶意构造的压缩包，不予读取";

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, at, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size > max_bytes)
        fail(name_, too_big);

    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip_, at, 0));
    if (!file) fail(name_, read_failure(zip_error_code_zip(zip_get_error(zip_)), part));

    // The declared size only sizes the first allocation: the loop below is
    // what enforces the cap, since a bomb may lie about its size.
    std::string out;
    if (st.valid & ZIP_STAT_SIZE) out.reserve(static_cast<std::size_t>(st.size));
    char buffer[1 << 16];
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
        if (got < 0) fail(name_, read_failure(zip_error_code_zip(zip_file_get_error(file.get())), part));
        if (got == 0) break;
        if (out.size() + static_cast<std::size_t>(got) > max_bytes) fail(name_, too_big);
        out.append(buffer, static_cast<std::size_t>(got));
    }
    return out;
}

std::optional<std::string> ZipPackage::read_compressed(std::string_view part, std::size_t* inflated_size) const {
    const auto index = index_of(part);
    if (!index) return std::nullopt;
    const auto at = static_cast<zip_uint64_t>(*index);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, at, 0, &st) != 0 || !(st.valid & ZIP_STAT_COMP_SIZE) || st.comp_size > kMaxPartBytes)
        return std::nullopt;
    if (inflated_size) *inflated_size = static_cast<std::size_t>(st.size);
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip_, at, ZIP_FL_COMPRESSED));
    if (!file) return std::nullopt;
    std::string out(static_cast<std::size_t>(st.comp_size), '\0');
    if (zip_fread(file.get(), out.data(), out.size()) != static_cast<zip_int64_t>(out.size())) return std::nullopt;
    return out;
}

}  // namespace formats::xlsx
