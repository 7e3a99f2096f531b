#include "formats/xlsx/zip_package.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "formats/file_io.h"
#include "formats/zip/crc32.h"
#include "formats/zip/zip_layout.h"

// The zip directory is read here rather than through libzip: libzip turns
// every entry's DOS time into local time with mktime(), which with TZ unset
// makes glibc look at /etc/localtime again for each entry (a sixth of a merge
// of many small workbooks), and it never tells where an entry's bytes start,
// so they would have to be copied out before inflating. A package only needs the
// central directory and the local headers, laid down in the ZIP application
// note (APPNOTE.TXT): the end record (with its Zip64 form), one directory
// record per entry, and a local header in front of each entry's bytes.

namespace formats::xlsx {

namespace {

using namespace zip;

[[noreturn]] void fail(const std::string& name, const std::string& why) {
    throw std::runtime_error(quoted_name(name) + why);
}

// The content sniffer only hands us files that start like a zip, so a
// missing end record almost always means the file was cut short in a
// download or copy.
const char* const kTruncated = " 不完整：文件被截断了（可能没有下载或复制完），无法读取";
const char* const kBadDirectory = " 已损坏：zip 压缩包的目录有错误，无法读取";

std::string corrupt_part(std::string_view part) { return " 已损坏：" + std::string(part) + " 的压缩数据有错误，无法读取"; }

std::string too_big_message(std::string_view part, std::size_t max_bytes) {
    return " 里的 " + std::string(part) + " 解压后超过 " + std::to_string(max_bytes >> 20) +
           " MB，可能是恶意构造的压缩包，不予读取";
}

// Where the directory lies and how many entries it claims.
struct Directory {
    std::uint64_t offset = 0, size = 0, entries = 0;
    bool split = false;  // the archive spans several disks
};

// The end record's Zip64 form, which the 32-bit end record defers to when
// one of its fields is saturated. False when there is none or it is unusable.
bool read_end64(std::string_view b, std::size_t end_at, Directory& d) {
    if (end_at < locator::kSize || le32(b, end_at - locator::kSize) != kLocatorSignature) return false;
    const std::uint64_t at = le64(b, end_at - locator::kSize + locator::kEnd64Offset);
    if (at > end_at - locator::kSize || end_at - locator::kSize - at < end64::kSize || le32(b, at) != kEnd64Signature)
        return false;
    d.split = le32(b, at + end64::kDisk) != 0 || le32(b, at + end64::kDirectoryDisk) != 0 ||
              le64(b, at + end64::kDiskEntries) != le64(b, at + end64::kEntries);
    d.entries = le64(b, at + end64::kEntries);
    d.size = le64(b, at + end64::kDirectorySize);
    d.offset = le64(b, at + end64::kDirectoryOffset);
    return true;
}

// The end record nearest the end of the file whose directory lies before it
// and starts like one. The comment after it may hide what looks like another.
std::optional<Directory> find_directory(std::string_view b) {
    if (b.size() < end::kSize) return std::nullopt;
    // The comment's size is a 16-bit field.
    const std::size_t lowest = b.size() - end::kSize > 0xFFFF ? b.size() - end::kSize - 0xFFFF : 0;
    for (std::size_t at = b.size() - end::kSize + 1; at-- > lowest;) {
        if (le32(b, at) != kEndSignature) continue;
        Directory d;
        d.split = le16(b, at + end::kDisk) != 0 || le16(b, at + end::kDirectoryDisk) != 0 ||
                  le16(b, at + end::kDiskEntries) != le16(b, at + end::kEntries);
        d.entries = le16(b, at + end::kEntries);
        d.size = le32(b, at + end::kDirectorySize);
        d.offset = le32(b, at + end::kDirectoryOffset);
        if ((d.entries == kSaturated16 || d.size == kSaturated32 || d.offset == kSaturated32) && !read_end64(b, at, d))
            continue;
        if (d.offset > at || d.size > at - d.offset) continue;
        if (d.entries > 0 && (d.size < 4 || le32(b, d.offset) != kEntrySignature)) continue;
        return d;
    }
    return std::nullopt;
}

// The Zip64 extra field holds, in this order, each of the sizes and the
// offset whose 32-bit field is saturated.
bool apply_zip64_extra(std::string_view extra, bool size_saturated, bool stored_saturated, bool offset_saturated,
                       std::uint64_t& size, std::uint64_t& stored_size, std::uint64_t& offset) {
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::uint16_t id = le16(extra, at), length = le16(extra, at + 2);
        if (length > extra.size() - at - 4) return false;
        if (id == kZip64ExtraId) {
            std::string_view field = extra.substr(at + 4, length);
            for (auto [saturated, value] : {std::pair{size_saturated, &size}, std::pair{stored_saturated, &stored_size},
                                             std::pair{offset_saturated, &offset}}) {
                if (!saturated) continue;
                if (field.size() < 8) return false;
                *value = le64(field, 0);
                field.remove_prefix(8);
            }
            return true;
        }
        at += 4 + std::size_t{length};
    }
    return !size_saturated && !stored_saturated && !offset_saturated;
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

ZipPackage::ZipPackage(std::string_view bytes, const std::string& name) : name_(name), bytes_(bytes) {
    read_directory();
}

ZipPackage::~ZipPackage() = default;

void ZipPackage::read_directory() {
    const auto found = find_directory(bytes_);
    if (!found) fail(name_, kTruncated);
    const Directory& d = *found;
    if (d.split) fail(name_, " 是分卷压缩包的一部分，不是完整的 Excel 工作簿");
    if (d.entries > kMaxEntries)
        fail(name_, " 的 zip 目录里有 " + std::to_string(d.entries) + " 个条目，远超正常工作簿，不予读取");
    const std::string_view directory = bytes_.substr(d.offset, d.size);
    entries_.reserve(d.entries);
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < d.entries; ++i) {
        if (directory.size() - at < entry::kSize || le32(directory, at) != kEntrySignature) fail(name_, kBadDirectory);
        const std::size_t name_size = le16(directory, at + entry::kNameSize),
                          extra_size = le16(directory, at + entry::kExtraSize),
                          comment_size = le16(directory, at + entry::kCommentSize);
        if (directory.size() - at - entry::kSize < name_size + extra_size + comment_size) fail(name_, kBadDirectory);
        Entry e;
        e.flags = le16(directory, at + entry::kFlags);
        e.method = le16(directory, at + entry::kMethod);
        e.crc = le32(directory, at + entry::kCrc);
        e.stored_size = le32(directory, at + entry::kStoredSize);
        e.size = le32(directory, at + entry::kRawSize);
        e.local_header = le32(directory, at + entry::kLocalOffset);
        const std::string_view entry_name = directory.substr(at + entry::kSize, name_size);
        const std::string_view extra = directory.substr(at + entry::kSize + name_size, extra_size);
        if (!apply_zip64_extra(extra, e.size == kSaturated32, e.stored_size == kSaturated32,
                               e.local_header == kSaturated32, e.size, e.stored_size, e.local_header))
            fail(name_, kBadDirectory);
        // Readers disagree on which of two same-named entries counts, so the
        // same file would merge differently depending on who reads it.
        if (!index_.emplace(normalized_part_name(entry_name), entries_.size()).second)
            fail(name_, " 已损坏：zip 压缩包里有两个同名的部件 " + std::string(entry_name) +
                            "，不同的程序会读出不同的内容，不予读取");
        entries_.push_back(e);
        at += entry::kSize + name_size + extra_size + comment_size;
    }
}

const ZipPackage::Entry* ZipPackage::entry(std::string_view part) const {
    const auto it = index_.find(normalized_part_name(part));
    return it == index_.end() ? nullptr : &entries_[it->second];
}

bool ZipPackage::has(std::string_view part) const { return entry(part) != nullptr; }

// The entry's bytes, behind its local header; a package whose directory
// points past its end is damaged.
std::string_view ZipPackage::stored_bytes(const Entry& e, std::string_view part) const {
    if (e.local_header > bytes_.size() || bytes_.size() - e.local_header < local::kSize ||
        le32(bytes_, e.local_header) != kLocalSignature)
        fail(name_, corrupt_part(part));
    const std::uint64_t start = e.local_header + local::kSize + le16(bytes_, e.local_header + local::kNameSize) +
                                le16(bytes_, e.local_header + local::kExtraSize);
    if (start > bytes_.size() || e.stored_size > bytes_.size() - start) fail(name_, corrupt_part(part));
    return bytes_.substr(start, e.stored_size);
}

PartStream::PartStream(std::string name, std::string part, std::size_t max_bytes)
    : name_(std::move(name)), part_(std::move(part)), max_bytes_(max_bytes) {}

PartStream::~PartStream() = default;

void PartStream::fail(const std::string& why) const { formats::xlsx::fail(name_, why); }

void PartStream::fail_corrupt() const { fail(corrupt_part(part_)); }

std::size_t PartStream::read(char* out, std::size_t max) {
    if (done_ || max == 0) return 0;
    return inflater_ ? inflate_into(out, max) : copy_into(out, max);
}

// Deflated parts, nearly all of them, are inflated straight from the package
// into the caller's buffer by ISA-L, which takes under half of zlib's time on
// sheet XML. It keeps the history a match may reach back into in its own
// state, so the caller's buffer may be anywhere.
std::size_t PartStream::inflate_into(char* out, std::size_t max) {
    inflate_state& s = *inflater_;
    s.next_out = reinterpret_cast<std::uint8_t*>(out);
    s.avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(max, UINT32_MAX));
    const std::uint32_t room = s.avail_out;
    while (s.avail_out > 0 && !done_) {
        if (s.avail_in == 0 && fed_ < stored_.size()) {
            const std::size_t chunk = std::min<std::size_t>(stored_.size() - fed_, UINT32_MAX);
            s.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(stored_.data() + fed_));
            s.avail_in = static_cast<std::uint32_t>(chunk);
            fed_ += chunk;
        }
        const std::uint32_t in_before = s.avail_in, out_before = s.avail_out;
        if (isal_inflate(&s) != ISAL_DECOMP_OK) fail_corrupt();
        if (s.block_state == ISAL_BLOCK_FINISH) done_ = true;
        // Input is read ahead in words, so it may all be taken while output
        // is still held back; only a call that moves nothing at all means
        // the stream ends before its end marker.
        else if (s.avail_in == in_before && s.avail_out == out_before && fed_ == stored_.size()) fail_corrupt();
    }
    const std::size_t produced = room - s.avail_out;
    count(out, produced);
    return produced;
}

std::size_t PartStream::copy_into(char* out, std::size_t max) {
    const std::size_t n = std::min(max, stored_.size() - fed_);
    std::memcpy(out, stored_.data() + fed_, n);
    fed_ += n;
    done_ = fed_ == stored_.size();
    count(out, n);
    return n;
}

void PartStream::count(const char* out, std::size_t produced) {
    total_ += produced;
    if (total_ > max_bytes_) fail(too_big_message(part_, max_bytes_));
    crc_ = crc32_of(std::string_view(out, produced), crc_);
    if (done_ && (total_ != declared_size_ || crc_ != declared_crc_)) fail_corrupt();
}

std::unique_ptr<PartStream> ZipPackage::open(std::string_view part, std::size_t max_bytes) const {
    const Entry* e = entry(part);
    if (!e) return nullptr;
    std::unique_ptr<PartStream> stream(new PartStream(name_, std::string(part), max_bytes));
    if (e->flags & 1) fail(name_, " 里的 " + std::string(part) + " 被加密了，无法读取");
    if (e->method != kStored && e->method != kDeflated)
        fail(name_, " 里的 " + std::string(part) + " 使用了不支持的压缩方式，无法读取");
    if (e->size > max_bytes) stream->fail(too_big_message(part, max_bytes));
    stream->stored_ = stored_bytes(*e, part);
    stream->declared_size_ = e->size;
    stream->declared_crc_ = e->crc;
    if (e->method == kStored) {
        if (e->stored_size != e->size) stream->fail_corrupt();
    } else {
        // Not zeroed: the state holds some 85 KB of tables and buffers that
        // the initialization sets up as they are needed.
        stream->inflater_.reset(new inflate_state);
        isal_inflate_init(stream->inflater_.get());
    }
    // An empty part: nothing to inflate, but its directory entry must agree.
    if (e->size == 0 && (e->method == kStored || e->stored_size == 0)) {
        stream->done_ = true;
        if (e->crc != 0) stream->fail_corrupt();
    }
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

std::optional<std::string> ZipPackage::read_compressed(std::string_view part, std::size_t* inflated_size) const {
    const Entry* e = entry(part);
    if (!e || e->method != kDeflated) return std::nullopt;
    if (inflated_size) *inflated_size = static_cast<std::size_t>(e->size);
    return std::string(stored_bytes(*e, part));
}

}  // namespace formats::xlsx
