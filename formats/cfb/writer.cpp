/*
 * Writes a compound file front to back in one pass, holding back only what cannot be placed yet.
 * The directory tree is planned first, then the streams are produced: large ones go straight to
 * the output, small ones are held and joined into the mini stream. Its table, the directory and
 * the allocation table follow, each needing the positions of what came before. Each part starts on
 * a sector boundary, and its place is kept as a chain until the allocation table is built. The
 * header's space is reserved at the start and overwritten at the end, when the counts are known.
 */
#include "formats/cfb/writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "formats/cfb/layout.h"

namespace formats::cfb {

namespace {

// One directory entry in the making. Its index among the nodes is its entry number in the file, so
// nodes may not be reordered once links are set.
struct Node {
    std::u16string name;
    EntryType type = EntryType::kStream;
    std::vector<std::size_t> children;
    std::uint32_t left = kNoEntry, right = kNoEntry, child = kNoEntry;
    Color color = Color::kBlack;
    std::uint32_t start = kEndOfChain;
    std::uint64_t size = 0;
};

// A run of consecutive sectors, noted as it is written and turned into table links later.
struct Chain {
    std::uint32_t start;
    std::uint64_t length;
};

std::u16string checked_name(std::string_view utf8) {
    const std::u16string name = utf16_name(utf8);
    if (name.empty() || name.size() > kMaxNameChars)
        throw std::invalid_argument("a stream name must have 1 to 31 characters");
    if (name.find_first_of(u"/\\:!") != std::u16string::npos)
        throw std::invalid_argument("a stream name holds / \\ : or !");
    return name;
}

// The directory as nodes, root first, and for each source the node it fills.
std::vector<std::size_t> plan_directory(std::vector<Node>& nodes, const std::vector<StreamSource>& streams) {
    // The root has to be node 0, both for the parent index each path starts from and for its place
    // in the written directory.
    nodes.push_back({u"Root Entry", EntryType::kRoot, {}, kNoEntry, kNoEntry, kNoEntry, Color::kBlack, kEndOfChain, 0});
    std::vector<std::size_t> target;
    for (const auto& source : streams) {
        std::size_t parent = 0;
        std::string_view rest = source.path;
        for (;;) {
            const std::size_t slash = rest.find('/');
            // Without a slash the position is npos, and substr then takes all that is left. An
            // empty part, as in "a//b", is refused by the name check.
            const std::u16string name = checked_name(rest.substr(0, slash));
            const bool last = slash == std::string_view::npos;
            const auto& siblings = nodes[parent].children;
            const auto same = std::find_if(siblings.begin(), siblings.end(),
                                           [&](std::size_t i) { return same_name(nodes[i].name, name); });
            if (same != siblings.end()) {
                // After "a/b", the path "a/c" goes on inside the storage a, while "a" alone is
                // refused, as is "a/b/c", which would need a stream to act as a storage.
                if (last || nodes[*same].type != EntryType::kStorage)
                    throw std::invalid_argument("two entries named alike in one storage: " + source.path);
                parent = *same;
            } else {
                // Adding a node may move them all, so siblings must not be used from here on; the
                // parent is looked up afresh below.
                nodes.push_back({name,
                                 last ? EntryType::kStream : EntryType::kStorage,
                                 {},
                                 kNoEntry,
                                 kNoEntry,
                                 kNoEntry,
                                 Color::kBlack,
                                 kEndOfChain,
                                 0});
                nodes[parent].children.push_back(nodes.size() - 1);
                parent = nodes.size() - 1;
            }
            if (last) break;
            rest.remove_prefix(slash + 1);
        }
        target.push_back(parent);
    }
    return target;
}

// Each storage's children as a balanced search tree. Every level but the
// deepest is full, so colouring the deepest level red (when it is not full
// itself) and all else black makes it a valid red-black tree.
void build_trees(std::vector<Node>& nodes) {
    for (auto& storage : nodes) {
        if (storage.children.empty()) continue;
        std::vector<std::size_t> sorted = storage.children;
        // Has to be the order of compare_names(), since a reader may descend the tree by comparing
        // names that way.
        std::sort(sorted.begin(), sorted.end(),
                  [&](std::size_t a, std::size_t b) { return compare_names(nodes[a].name, nodes[b].name) < 0; });
        std::vector<std::pair<std::size_t, unsigned>> depth_of;
        unsigned deepest = 0;
        const auto build = [&](auto&& self, std::size_t lo, std::size_t hi, unsigned depth) -> std::uint32_t {
            if (lo >= hi) return kNoEntry;
            // Taking the middle as the root of each part keeps the two sides within one node of
            // each other. Five names put the third on top, the second and fifth below it, and the
            // first and fourth at depth 3.
            const std::size_t mid = lo + (hi - lo) / 2;
            Node& n = nodes[sorted[mid]];
            n.left = self(self, lo, mid, depth + 1);
            n.right = self(self, mid + 1, hi, depth + 1);
            depth_of.emplace_back(sorted[mid], depth);
            deepest = std::max(deepest, depth);
            return static_cast<std::uint32_t>(sorted[mid]);
        };
        storage.child = build(build, 0, sorted.size(), 1);
        // Three children fill two levels, as 2^2 - 1 is 3, and all stay black. Five do not fill
        // three levels, so the two at depth 3 turn red.
        const bool full = sorted.size() == (std::size_t{1} << deepest) - 1;
        for (const auto& [i, depth] : depth_of)
            nodes[i].color = !full && depth == deepest ? Color::kRed : Color::kBlack;
    }
}

// Counts what has been written after the header, in whole sectors once padded.
class Emitter {
public:
    Emitter(Output& out, std::size_t sector_size) : out_(out), sector_size_(sector_size) {}
    // The path for everything after the header; output that bypassed it would not be counted, and
    // later sector numbers would be too low.
    void bytes(const void* p, std::size_t n) {
        out_.append(static_cast<const std::uint8_t*>(p), n);
        written_ += n;
    }
    // Adds nothing on a boundary. The zeros are as long as the largest sector size allowed.
    void pad_to_sector() {
        static const std::uint8_t zeros[4096] = {};
        if (const std::size_t rest = written_ % sector_size_) bytes(zeros, sector_size_ - rest);
    }
    void table(const std::vector<std::uint32_t>& entries) {
        std::vector<std::uint8_t> b(entries.size() * 4);
        for (std::size_t i = 0; i < entries.size(); ++i) put32(b.data() + 4 * i, entries[i]);
        bytes(b.data(), b.size());
    }
    // Rounds down, so it names the start of the next part only when the output stands on a
    // boundary.
    std::uint32_t next_sector() const { return static_cast<std::uint32_t>(written_ / sector_size_); }

private:
    Output& out_;
    std::size_t sector_size_;
    std::uint64_t written_ = 0;
};

std::uint32_t sectors_for(std::uint64_t bytes, std::size_t unit) {
    return static_cast<std::uint32_t>((bytes + unit - 1) / unit);
}

// Start 3 and length 3 set entry 3 to 4, entry 4 to 5 and entry 5 to the end marker. The table
// must already reach start + length; a length of 0 writes nothing.
void append_chain(std::vector<std::uint32_t>& table, std::uint32_t start, std::uint64_t length) {
    for (std::uint64_t i = 0; i < length; ++i)
        table[start + i] = i + 1 == length ? kEndOfChain : static_cast<std::uint32_t>(start + i + 1);
}

std::array<std::uint8_t, kEntrySize> entry_bytes(const Node& n, const std::array<std::uint8_t, 16>* class_id) {
    std::array<std::uint8_t, kEntrySize> b{};
    for (std::size_t i = 0; i < n.name.size(); ++i) put16(b.data() + entry::kName + 2 * i, n.name[i]);
    // In bytes and with the terminating zero: 22 for "Root Entry". The zero itself is there
    // because the array starts cleared and checked_name() allows at most 31 characters.
    put16(b.data() + entry::kNameBytes, static_cast<std::uint16_t>((n.name.size() + 1) * 2));
    b[entry::kType] = static_cast<std::uint8_t>(n.type);
    b[entry::kColor] = static_cast<std::uint8_t>(n.color);
    put32(b.data() + entry::kLeft, n.left);
    put32(b.data() + entry::kRight, n.right);
    put32(b.data() + entry::kChild, n.child);
    if (class_id) std::memcpy(b.data() + entry::kClassId, class_id->data(), class_id->size());
    // A storage has no bytes of its own and gets 0; an empty stream keeps the end marker.
    put32(b.data() + entry::kStartSector, n.type == EntryType::kStorage ? 0 : n.start);
    put64(b.data() + entry::kSize, n.size);
    return b;
}

}  // namespace

void write(Output& out, const std::vector<StreamSource>& streams, const WriteOptions& options) {
    if (options.sector_shift != 9 && options.sector_shift != 12)
        throw std::invalid_argument("sectors are 512 or 4096 bytes");
    const std::size_t ss = std::size_t{1} << options.sector_shift;
    const std::size_t per_sector = ss / 4;

    std::vector<Node> nodes;
    // No node may be added after this: target holds indices, and the loop below keeps a reference
    // to a node while its stream is produced.
    const std::vector<std::size_t> target = plan_directory(nodes, streams);
    build_trees(nodes);

    // The header's place; it is filled in last.
    const std::vector<std::uint8_t> blank(ss, 0);
    out.append(blank.data(), blank.size());
    Emitter em(out, ss);
    std::vector<Chain> chains;
    std::vector<std::pair<std::size_t, std::string>> small;  // node, bytes: bound for the mini stream

    for (std::size_t k = 0; k < streams.size(); ++k) {
        Node& node = nodes[target[k]];
        std::string held;
        bool big = false;
        std::uint64_t size = 0;
        // The sink refers to locals of this round, so produce must have made all its calls by the
        // time it returns. Bytes are held until the cutoff is reached, because only then is it
        // known where the stream belongs.
        streams[k].produce([&](const std::uint8_t* p, std::size_t n) {
            size += n;
            if (big) return em.bytes(p, n);
            held.append(reinterpret_cast<const char*>(p), n);
            // A stream of exactly 4096 bytes counts as large, in keeping with the cutoff stored in
            // the header: below it a stream is looked for in the mini stream.
            if (held.size() < kMiniStreamCutoff) return;
            big = true;
            // The output stands on a boundary here because each large stream before this one was
            // padded.
            node.start = em.next_sector();
            em.bytes(held.data(), held.size());
            // Swapping with an empty string gives the buffer's memory back at once instead of at
            // the end of the stream.
            std::string().swap(held);
        });
        node.size = size;
        if (big) {
            em.pad_to_sector();
            chains.push_back({node.start, sectors_for(size, ss)});
        } else {
            small.emplace_back(target[k], std::move(held));
        }
    }

    // Small streams, each from a mini sector of its own, in one stream of big sectors.
    std::vector<std::uint32_t> mini_fat;
    std::string mini;
    for (auto& [i, bytes] : small) {
        // An empty stream gets no mini sector and keeps the end marker as its start.
        if (bytes.empty()) continue;
        // The division is exact, since mini is padded to whole mini sectors after each stream. A
        // first stream of 100 bytes takes 2 and leaves mini at 128, so the next one starts at 2.
        const std::uint32_t start = sectors_for(mini.size(), kMiniSectorSize);
        const std::uint32_t length = sectors_for(bytes.size(), kMiniSectorSize);
        nodes[i].start = start;
        mini_fat.resize(start + length);
        append_chain(mini_fat, start, length);
        mini += bytes;
        mini.resize(std::size_t{start + length} * kMiniSectorSize, '\0');
    }
    if (!mini.empty()) {
        // The root entry's start and size describe the mini stream, so they must be set before the
        // directory is written.
        nodes[0].start = em.next_sector();
        nodes[0].size = mini.size();
        em.bytes(mini.data(), mini.size());
        em.pad_to_sector();
        chains.push_back({nodes[0].start, sectors_for(mini.size(), ss)});
    }
    std::uint32_t first_mini_fat = kEndOfChain, mini_fat_sectors = 0;
    if (!mini_fat.empty()) {
        first_mini_fat = em.next_sector();
        mini_fat_sectors = sectors_for(mini_fat.size() * 4, ss);
        // Fills up the last table sector with free entries; zeros would read as links to mini
        // sector 0.
        mini_fat.resize(std::size_t{mini_fat_sectors} * per_sector, kFreeSector);
        em.table(mini_fat);
        chains.push_back({first_mini_fat, mini_fat_sectors});
    }

    const std::uint32_t first_directory = em.next_sector();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto b = entry_bytes(nodes[i], i == 0 ? &options.root_class_id : nullptr);
        em.bytes(b.data(), b.size());
    }
    // Unused entries fill the last directory sector: zero but for "no sibling, no child".
    std::array<std::uint8_t, kEntrySize> empty_entry{};
    for (const std::size_t at : {entry::kLeft, entry::kRight, entry::kChild}) put32(empty_entry.data() + at, kNoEntry);
    // With 4 entries to a 512-byte sector, 6 nodes are followed by 2 unused ones, which also ends
    // the directory on a boundary.
    for (std::size_t i = nodes.size(); i % (ss / kEntrySize); ++i) em.bytes(empty_entry.data(), empty_entry.size());
    const std::uint32_t directory_sectors = em.next_sector() - first_directory;
    chains.push_back({first_directory, directory_sectors});

    // The allocation table covers everything, itself and its own index included.
    const std::uint32_t data_sectors = em.next_sector();
    std::uint32_t fat_sectors = 0, difat_sectors = 0;
    // Repeats until the counts hold, because table sectors need entries too. With 512-byte sectors
    // and 128 data sectors, the first round gives 1, the second has 129 to cover and gives 2, and
    // the third has 130 and still gives 2.
    for (;;) {
        const std::uint32_t fat = sectors_for(std::uint64_t{data_sectors} + fat_sectors + difat_sectors, per_sector);
        const std::uint32_t difat =
            fat > kHeaderDifatEntries ? sectors_for(fat - kHeaderDifatEntries, per_sector - 1) : 0;
        if (fat == fat_sectors && difat == difat_sectors) break;
        fat_sectors = fat;
        difat_sectors = difat;
    }
    // Starts out free throughout, so entries beyond the last sector of the file need no further
    // step.
    std::vector<std::uint32_t> fat(std::size_t{fat_sectors} * per_sector, kFreeSector);
    for (const Chain& c : chains) append_chain(fat, c.start, c.length);
    std::vector<std::uint32_t> fat_at;
    for (std::uint32_t i = 0; i < fat_sectors; ++i) {
        // Table sectors are marked, not chained; they are found through the numbers collected in
        // fat_at.
        fat[data_sectors + i] = kFatSector;
        fat_at.push_back(data_sectors + i);
    }
    // The index follows the table directly, which has to match the order in which the two are
    // written below.
    const std::uint32_t first_difat = difat_sectors ? data_sectors + fat_sectors : kEndOfChain;
    for (std::uint32_t i = 0; i < difat_sectors; ++i) fat[first_difat + i] = kDifatSector;
    em.table(fat);
    for (std::uint32_t d = 0; d < difat_sectors; ++d) {
        std::vector<std::uint32_t> index(per_sector, kFreeSector);
        for (std::size_t k = 0; k + 1 < per_sector; ++k) {
            // The header takes the first 109 numbers. With 512-byte sectors, the first index
            // sector then holds numbers 109 to 235, and its last slot links to the next.
            const std::size_t i = kHeaderDifatEntries + d * (per_sector - 1) + k;
            if (i < fat_at.size()) index[k] = fat_at[i];
        }
        index.back() = d + 1 < difat_sectors ? first_difat + d + 1 : kEndOfChain;
        em.table(index);
    }

    // As long as the blank block written first, so with 4096-byte sectors the rest of the header's
    // sector stays zero.
    std::vector<std::uint8_t> h(ss, 0);
    std::memcpy(h.data(), kMagic.data(), kMagic.size());
    put16(h.data() + header::kMinorVersion, 0x003E);
    put16(h.data() + header::kMajorVersion, ss == 4096 ? 4 : 3);
    put16(h.data() + header::kByteOrder, 0xFFFE);
    put16(h.data() + header::kSectorShift, static_cast<std::uint16_t>(options.sector_shift));
    put16(h.data() + header::kMiniSectorShift, 6);
    // The count is given only with 4096-byte sectors; with 512 the field stays zero.
    put32(h.data() + header::kDirectorySectors, ss == 4096 ? directory_sectors : 0);
    put32(h.data() + header::kFatSectors, fat_sectors);
    put32(h.data() + header::kFirstDirectorySector, first_directory);
    put32(h.data() + header::kMiniStreamCutoff, kMiniStreamCutoff);
    put32(h.data() + header::kFirstMiniFatSector, first_mini_fat);
    put32(h.data() + header::kMiniFatSectors, mini_fat_sectors);
    put32(h.data() + header::kFirstDifatSector, first_difat);
    put32(h.data() + header::kDifatSectors, difat_sectors);
    for (std::size_t i = 0; i < kHeaderDifatEntries; ++i)
        put32(h.data() + header::kDifat + 4 * i, i < fat_at.size() ? fat_at[i] : kFreeSector);
    // Goes around the emitter, as the header is not part of the sector count.
    out.overwrite_start(h.data(), h.size());
}

std::string write_to_string(const std::vector<std::pair<std::string, std::string>>& streams,
                            const WriteOptions& options) {
    struct StringOutput : Output {
        std::string bytes;
        void append(const std::uint8_t* p, std::size_t n) override {
            bytes.append(reinterpret_cast<const char*>(p), n);
        }
        // Copies over existing bytes without growing the string, so at least n must have been
        // appended before; write() does that with its blank block.
        void overwrite_start(const std::uint8_t* p, std::size_t n) override { std::memcpy(bytes.data(), p, n); }
    } out;
    std::vector<StreamSource> sources;
    for (const auto& stream : streams)
        sources.push_back({stream.first, [&bytes = stream.second](const Sink& sink) {
                               sink(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
                           }});
    write(out, sources, options);
    // A member of a local is not moved on return by itself; without the move the whole file would
    // be copied.
    return std::move(out.bytes);
}

}  // namespace formats::cfb
