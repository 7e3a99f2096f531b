/*
 * Opens a compound file by loading its allocation table and then its directory, which later calls
 * use to find streams by name and fetch their bytes. A stream's start sector is followed through a
 * table by walk(), and gather() turns the resulting sector list into a view or a joined copy.
 * Small streams take the same two steps one level deeper, inside the mini stream that the root
 * entry owns. That mini stream and its table are loaded together on first need and kept.
 */
#include "formats/cfb/reader.h"

#include <algorithm>

namespace formats::cfb {

namespace {

// Rounds up: 513 bytes in units of 512 make 2. The sum must not overflow, so sizes from the file
// are bounded before they come here.
std::uint64_t units_for(std::uint64_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit; }

// Follows `start` through `table`: exactly `wanted` links, or up to the end
// marker when `until_end`. `limit` is how many sectors exist; none may repeat.
std::vector<std::uint32_t> walk(const std::vector<std::uint32_t>& table, std::uint32_t limit, std::uint32_t start,
                                std::uint64_t wanted, bool until_end) {
    // Tested before the reserve below, so that a huge size in a damaged entry cannot ask for a
    // huge allocation.
    if (!until_end && wanted > limit) throw CorruptFile("a stream holds more sectors than there are");
    std::vector<std::uint32_t> out;
    if (!until_end) out.reserve(static_cast<std::size_t>(wanted));
    std::vector<bool> seen(limit);
    std::uint32_t s = start;
    while (until_end ? s != kEndOfChain : out.size() < wanted) {
        // Comes before the lookup in seen, which has only `limit` places. The special sector
        // numbers are caught here too, the end marker with a message of its own.
        if (s >= limit)
            throw CorruptFile(s == kEndOfChain ? "a chain ends before its stream does" : "a sector past the end");
        if (seen[s]) throw CorruptFile("a sector chain loops");
        seen[s] = true;
        out.push_back(s);
        // A sector the table does not cover counts as free. That is refused on the next round if
        // more is wanted; with a fixed count, the link after the last wanted sector is not looked
        // at.
        s = s < table.size() ? table[s] : kFreeSector;
    }
    return out;
}

// The bytes of `size` held by `sectors` of `unit` bytes in `base`, the n-th of
// which starts at `first_offset + n * unit`.
StreamBytes gather(const std::vector<std::uint32_t>& sectors, std::uint64_t size, std::string_view base,
                   std::size_t unit, std::size_t first_offset) {
    const auto offset = [&](std::uint32_t s) { return first_offset + std::uint64_t{s} * unit; };
    // Looks for the first neighbour that is not the next number: 5, 6, 7 has none and can be
    // served as one view, 5, 7 has one and must be copied.
    const bool in_a_row = std::adjacent_find(sectors.begin(), sectors.end(), [](std::uint32_t a, std::uint32_t b) {
                              return b != a + 1;
                          }) == sectors.end();
    if (sectors.empty() || size == 0) return {};
    if (in_a_row) {
        if (offset(sectors.front()) + size > base.size()) throw CorruptFile("a stream runs past the end");
        return {base.substr(static_cast<std::size_t>(offset(sectors.front())), static_cast<std::size_t>(size)),
                nullptr};
    }
    auto owned = std::make_shared<std::string>();
    owned->reserve(static_cast<std::size_t>(size));
    for (const std::uint32_t s : sectors) {
        // The last sector gives only what is still missing: 1000 bytes from sectors of 512 are
        // taken as 512 and 488.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(unit, size - owned->size()));
        if (offset(s) + n > base.size()) throw CorruptFile("a stream runs past the end");
        owned->append(base.substr(static_cast<std::size_t>(offset(s)), n));
    }
    // The view points into the shared string, so whoever keeps the view must keep the owner as
    // well.
    return {*owned, owned};
}

// Allocation table entries of the sectors `sectors`; a sector the file cuts
// short supplies what it holds, the rest count as free.
void append_table(std::vector<std::uint32_t>& table, std::string_view bytes, std::size_t sector_size) {
    // Adds a full sector's worth of entries whatever the length of bytes, because an entry's
    // position in the table is its sector number; adding fewer would shift all that follow.
    for (std::size_t at = 0; at < sector_size; at += 4)
        table.push_back(at + 4 <= bytes.size() ? le32(bytes, at) : kFreeSector);
}

Entry parse_entry(std::string_view b, bool wide_sizes) {
    Entry e;
    // The stored length is in bytes and counts the terminating zero: 22 for "Root Entry", so 11
    // units, of which the zero ends the loop. The cap keeps a wrong length inside the 64-byte name
    // field.
    const std::size_t chars = std::min<std::size_t>(le16(b, entry::kNameBytes) / 2, kMaxNameChars + 1);
    for (std::size_t i = 0; i < chars; ++i) {
        const char16_t c = le16(b, entry::kName + 2 * i);
        if (c == 0) break;
        e.name += c;
    }
    switch (static_cast<unsigned char>(b[entry::kType])) {
        case 1: e.type = EntryType::kStorage; break;
        case 2: e.type = EntryType::kStream; break;
        case 5: e.type = EntryType::kRoot; break;
        default: e.type = EntryType::kEmpty;
    }
    e.left = le32(b, entry::kLeft);
    e.right = le32(b, entry::kRight);
    e.child = le32(b, entry::kChild);
    e.start = le32(b, entry::kStartSector);
    // Old writers leave garbage in the high half of the size in 512-byte-sector files.
    e.size = wide_sizes ? le64(b, entry::kSize) : le32(b, entry::kSize);
    return e;
}

}  // namespace

// The order matters: sector() needs the sector size, the directory's chain needs the complete
// allocation table, and each entry's size is parsed according to wide_sizes_.
Reader::Reader(std::string_view file) : file_(file) {
    if (file.size() < kHeaderSize || file.substr(0, kMagic.size()) != kMagic) throw CorruptFile("not a compound file");
    if (le16(file, header::kByteOrder) != 0xFFFE) throw CorruptFile("unknown byte order");
    const unsigned shift = le16(file, header::kSectorShift);
    if (shift != 9 && shift != 12) throw CorruptFile("unknown sector size");
    if (le16(file, header::kMiniSectorShift) != 6) throw CorruptFile("unknown mini sector size");
    sector_size_ = std::size_t{1} << shift;
    wide_sizes_ = shift == 12;
    // The header takes up one whole sector, so it is left out of the count: 1536 bytes with
    // sectors of 512 hold 2. A last sector that is cut short still counts.
    const std::uint64_t sectors = file.size() > sector_size_ ? units_for(file.size() - sector_size_, sector_size_) : 0;
    // The cap keeps the count below the special sector numbers, so one comparison with it refuses
    // those as well.
    sectors_in_file_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(sectors, kMaxRegularSector + 1ull));
    mini_cutoff_ = le32(file, header::kMiniStreamCutoff);

    // Where the allocation table's sectors are: 109 in the header, the rest in a chain.
    const std::uint32_t fat_sectors = le32(file, header::kFatSectors);
    if (fat_sectors > sectors_in_file_) throw CorruptFile("more allocation table sectors than the file has");
    std::vector<std::uint32_t> fat_at;
    fat_at.reserve(fat_sectors);
    for (std::size_t i = 0; i < kHeaderDifatEntries && fat_at.size() < fat_sectors; ++i)
        fat_at.push_back(le32(file, header::kDifat + 4 * i));
    std::vector<bool> seen(sectors_in_file_);
    // The last number in an index sector links to the next one, which leaves 127 table sectors in
    // 512 bytes.
    const std::size_t per_sector = sector_size_ / 4 - 1;
    // Not entered when the header's own slots suffice; the index's first sector is then ignored,
    // whatever it says.
    for (std::uint32_t next = le32(file, header::kFirstDifatSector); fat_at.size() < fat_sectors;) {
        if (next >= sectors_in_file_) throw CorruptFile("the allocation table's index ends early");
        if (seen[next]) throw CorruptFile("the allocation table's index loops");
        seen[next] = true;
        const std::string_view d = sector(next);
        if (d.size() < sector_size_) throw CorruptFile("the allocation table's index is cut short");
        for (std::size_t k = 0; k < per_sector && fat_at.size() < fat_sectors; ++k) fat_at.push_back(le32(d, 4 * k));
        next = le32(d, 4 * per_sector);
    }
    fat_.reserve(fat_at.size() * (sector_size_ / 4));
    for (const std::uint32_t s : fat_at) {
        if (s >= sectors_in_file_) throw CorruptFile("an allocation table sector past the end");
        append_table(fat_, sector(s), sector_size_);
    }

    const auto directory = walk(fat_, sectors_in_file_, le32(file, header::kFirstDirectorySector), 0, true);
    for (const std::uint32_t s : directory) {
        const std::string_view d = sector(s);
        // Only whole entries are parsed, so a directory sector cut short by the end of the file
        // gives fewer.
        for (std::size_t at = 0; at + kEntrySize <= d.size(); at += kEntrySize) {
            if (entries_.empty()) root_class_id_ = d.substr(at + entry::kClassId, 16);
            entries_.push_back(parse_entry(d.substr(at, kEntrySize), wide_sizes_));
        }
    }
    // The root must be entry 0: children() and mini_stream() rely on that index without looking
    // again.
    if (entries_.empty() || entries_[0].type != EntryType::kRoot) throw CorruptFile("no root storage");
}

// Sector 0 starts after the header, hence the one added. The number must be below
// sectors_in_file_, or substr throws std::out_of_range; the last sector may come back short.
std::string_view Reader::sector(std::uint32_t s) const {
    return file_.substr((std::size_t{s} + 1) * sector_size_, sector_size_);
}

// Walks the tree in order, left side, node, right side, with a stack of its own, so a tree that
// degenerates into a long list cannot exhaust the call stack.
std::vector<std::size_t> Reader::children(std::size_t storage) const {
    std::vector<std::size_t> out;
    std::vector<bool> seen(entries_.size());
    // Marked from the start, so a link back to the root or to the storage itself is refused as a
    // loop.
    seen[0] = seen[storage] = true;
    const auto checked = [&](std::uint32_t i) {
        if (i != kNoEntry && i >= entries_.size()) throw CorruptFile("a directory entry points past the directory");
        return i;
    };
    std::vector<std::uint32_t> stack;
    std::uint32_t node = checked(entries_[storage].child);
    while (node != kNoEntry || !stack.empty()) {
        for (; node != kNoEntry; node = checked(entries_[node].left)) {
            if (seen[node]) throw CorruptFile("the directory tree loops");
            seen[node] = true;
            stack.push_back(node);
        }
        node = stack.back();
        stack.pop_back();
        // An entry of another type is not reported, but its siblings are still followed.
        if (entries_[node].type == EntryType::kStream || entries_[node].type == EntryType::kStorage)
            out.push_back(node);
        node = checked(entries_[node].right);
    }
    return out;
}

// Compares with each child in turn rather than descending by name, so an entry is found even where
// the tree is not in name order. The first match wins.
std::optional<std::size_t> Reader::find(std::size_t storage, std::string_view name) const {
    const std::u16string wanted = utf16_name(name);
    for (const std::size_t i : children(storage))
        if (same_name(entries_[i].name, wanted)) return i;
    return std::nullopt;
}

const StreamBytes& Reader::mini_stream() const {
    if (!mini_stream_) {
        std::vector<std::uint32_t> table;
        const std::uint32_t first = le32(file_, header::kFirstMiniFatSector);
        if (first != kEndOfChain && first != kFreeSector)
            for (const std::uint32_t s : walk(fat_, sectors_in_file_, first, 0, true))
                append_table(table, sector(s), sector_size_);
        const Entry& root = entries_[0];
        // Bounds the size before units_for() and walk() work with it.
        if (root.size > file_.size()) throw CorruptFile("a mini stream larger than the file");
        const auto sectors = walk(fat_, sectors_in_file_, root.start, units_for(root.size, sector_size_), false);
        mini_stream_ = gather(sectors, root.size, file_, sector_size_, sector_size_);
        // Both members are set only once everything has succeeded; after a CorruptFile the next
        // call starts afresh.
        mini_fat_ = std::move(table);
    }
    return *mini_stream_;
}

StreamBytes Reader::stream(std::size_t index) const {
    const Entry& e = entries_[index];
    if (e.type != EntryType::kStream) throw CorruptFile("not a stream");
    if (e.size == 0) return {};
    if (e.size < mini_cutoff_) {
        // Must run before mini_fat_ is read, since this call is what fills it.
        const StreamBytes& mini = mini_stream();
        const auto limit = static_cast<std::uint32_t>(units_for(mini.bytes.size(), kMiniSectorSize));
        const auto sectors = walk(mini_fat_, limit, e.start, units_for(e.size, kMiniSectorSize), false);
        // Offsets start at 0 here because the mini stream has no header in front, unlike the file.
        StreamBytes out = gather(sectors, e.size, mini.bytes, kMiniSectorSize, 0);
        if (!out.owned) out.owned = mini.owned;  // a view into the gathered mini stream keeps it alive
        return out;
    }
    if (e.size > file_.size()) throw CorruptFile("a stream larger than the file");
    const auto sectors = walk(fat_, sectors_in_file_, e.start, units_for(e.size, sector_size_), false);
    return gather(sectors, e.size, file_, sector_size_, sector_size_);
}

}  // namespace formats::cfb
