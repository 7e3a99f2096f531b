#include "formats/xlsx/zip_package.h"

#include <zip.h>
#include <zlib.h>

#include <climits>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "formats/file_io.h"
#include "formats/xlsx/crc32.h"

namespace formats::xlsx {

namespace {

struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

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

ZipPackage::ZipPackage(std::string_view bytes, const std::string& name) : name_(name), archive_bytes_(bytes.size()) {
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

static std::string too_big_message(std::string_view part, std::size_t max_bytes) {
    return " 里的 " + std::string(part) + " 解压后超过 " + std::to_string(max_bytes >> 20) +
           " MB，可能是恶意构造的压缩包，不予读取";
}

PartStream::PartStream(std::string name, std::string part, std::size_t max_bytes)
    : name_(std::move(name)), part_(std::move(part)), max_bytes_(max_bytes) {}

PartStream::~PartStream() {
    if (z_) inflateEnd(z_.get());
}

void PartStream::fail(const std::string& why) const { formats::xlsx::fail(name_, why); }

void PartStream::fail_corrupt() const { fail(" 已损坏：" + part_ + " 的压缩数据有错误，无法读取"); }

std::size_t PartStream::read(char* out, std::size_t max) {
    if (done_ || max == 0) return 0;
    if (!z_) {
        const std::size_t n = std::min(max, whole_.size() - whole_at_);
        std::copy_n(whole_.data() + whole_at_, n, out);
        whole_at_ += n;
        done_ = whole_at_ == whole_.size();
        return n;
    }
    return inflate_into(out, max);
}

// Deflated parts, nearly all of them, are inflated here with zlib straight
// into the caller's buffer: libzip's layered reading costs more than the
// inflating itself on large sheets.
std::size_t PartStream::inflate_into(char* out, std::size_t max) {
    z_stream& z = *z_;
    z.next_out = reinterpret_cast<Bytef*>(out);
    z.avail_out = static_cast<uInt>(std::min<std::size_t>(max, UINT_MAX));
    const uInt room = z.avail_out;
    while (z.avail_out > 0 && !done_) {
        if (z.avail_in == 0) {
            if (fed_ == deflated_.size()) fail_corrupt();  // the stream ends before its end marker
            const std::size_t chunk = std::min<std::size_t>(deflated_.size() - fed_, UINT_MAX);
            z.next_in = reinterpret_cast<Bytef*>(deflated_.data() + fed_);
            z.avail_in = static_cast<uInt>(chunk);
            fed_ += chunk;
        }
        const int status = inflate(&z, Z_NO_FLUSH);
        if (status == Z_STREAM_END) done_ = true;
        else if (status != Z_OK) fail_corrupt();
    }
    const std::size_t produced = room - z.avail_out;
    total_ += produced;
    if (total_ > max_bytes_) fail(too_big_message(part_, max_bytes_));
    crc_ = crc32_update(crc_, out, produced);
    if (done_) finish_checks();
    return produced;
}

void PartStream::finish_checks() const {
    if (total_ != declared_size_ || crc_ != declared_crc_) fail_corrupt();
}

std::unique_ptr<PartStream> ZipPackage::open(std::string_view part, std::size_t max_bytes) const {
    const auto index = index_of(part);
    if (!index) return nullptr;
    const auto at = static_cast<zip_uint64_t>(*index);
    std::unique_ptr<PartStream> stream(new PartStream(name_, std::string(part), max_bytes));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, at, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size > max_bytes)
        stream->fail(too_big_message(part, max_bytes));
    constexpr zip_uint64_t kNeeded =
        ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    if ((st.valid & kNeeded) != kNeeded || st.comp_method != ZIP_CM_DEFLATE || st.encryption_method != ZIP_EM_NONE) {
        stream->whole_ = read_through_libzip(at, st, part, max_bytes);
        stream->done_ = stream->whole_.empty();
        return stream;
    }
    // The directory may claim more compressed bytes than the whole file holds.
    if (st.comp_size > archive_bytes_) fail(name_, read_failure(ZIP_ER_INCONS, part));
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip_, at, ZIP_FL_COMPRESSED));
    if (!file) fail(name_, read_failure(zip_error_code_zip(zip_get_error(zip_)), part));
    stream->deflated_.resize(static_cast<std::size_t>(st.comp_size));
    const zip_int64_t got = zip_fread(file.get(), stream->deflated_.data(), stream->deflated_.size());
    if (got < 0 || static_cast<std::size_t>(got) != stream->deflated_.size())
        fail(name_, read_failure(got < 0 ? zip_error_code_zip(zip_file_get_error(file.get())) : ZIP_ER_EOF, part));
    stream->declared_size_ = st.size;
    stream->declared_crc_ = st.crc;
    stream->crc_ = 0;
    stream->z_ = std::make_unique<z_stream>();
    if (inflateInit2(stream->z_.get(), -MAX_WBITS) != Z_OK) {
        stream->z_.reset();
        fail(name_, " 太大，内存不足，无法读取");
    }
    if (st.size == 0 && st.comp_size == 0) stream->done_ = true;
    return stream;
}

std::optional<std::string> ZipPackage::read(std::string_view part, std::size_t max_bytes) const {
    const auto stream = open(part, max_bytes);
    if (!stream) return std::nullopt;
    std::string out(std::min<std::size_t>(stream->declared_size_, max_bytes) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == out.size()) out.resize(std::min(out.size() * 2, max_bytes + 1));
        const std::size_t got = stream->read(out.data() + filled, out.size() - filled);
        if (got == 0) break;
        filled += got;
    }
    out.resize(filled);
    return out;
}

std::string ZipPackage::read_through_libzip(std::uint64_t at, const zip_stat_t& st, std::string_view part,
                                            std::size_t max_bytes) const {
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip_, at, 0));
    if (!file) fail(name_, read_failure(zip_error_code_zip(zip_get_error(zip_)), part));
    // The declared size only sizes the first allocation: the loop below is
    // what enforces the cap, since a bomb may lie about its size.
    std::string out;
    out.resize(st.valid & ZIP_STAT_SIZE ? static_cast<std::size_t>(st.size) + 1 : std::size_t{1} << 16);
    std::size_t filled = 0;
    for (;;) {
        if (filled == out.size()) {
            if (out.size() > max_bytes) fail(name_, too_big_message(part, max_bytes));
            out.resize(std::min(out.size() * 2, max_bytes + 1));
        }
        const zip_int64_t got = zip_fread(file.get(), out.data() + filled, out.size() - filled);
        if (got < 0) fail(name_, read_failure(zip_error_code_zip(zip_file_get_error(file.get())), part));
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > max_bytes) fail(name_, too_big_message(part, max_bytes));
    out.resize(filled);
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
