#pragma once
// Reads the streams of a Compound File held whole in memory. Every structure
// inside is checked before it is followed: allocation chains that loop, run
// past the file or hold more sectors than the file has, directory trees that
// loop or point nowhere, and stream sizes larger than their chains are all
// refused, so that any input ends in a result or a CorruptFile.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formats/cfb/layout.h"

namespace formats::cfb {

// The container cannot be trusted. The message is English detail for tests
// and logs; callers word what a user sees.
class CorruptFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Entry {
    std::u16string name;
    EntryType type = EntryType::kEmpty;
    std::uint32_t left = kNoEntry, right = kNoEntry, child = kNoEntry;
    std::uint32_t start = kEndOfChain;
    std::uint64_t size = 0;
};

// One stream's bytes: a view straight into the file where its sectors lie in
// a row, otherwise into `owned`, gathered from the scattered sectors.
struct StreamBytes {
    std::string_view bytes;
    std::shared_ptr<const std::string> owned;
};

// Not safe to share between threads: the mini stream is gathered on first use.
class Reader {
public:
    // Checks the header and loads the allocation tables and the directory.
    // `file` must outlive the reader and every view it hands out.
    // Throws CorruptFile.
    explicit Reader(std::string_view file);

    std::size_t entry_count() const { return entries_.size(); }
    // Index 0 is the root storage. Precondition: index < entry_count().
    const Entry& entry(std::size_t index) const { return entries_[index]; }
    // The streams and storages directly inside storage `storage`, in the order
    // of its tree (name order, where the tree is sound). Precondition:
    // storage < entry_count(). Throws CorruptFile for a tree that loops or
    // points past the directory.
    std::vector<std::size_t> children(std::size_t storage) const;
    // The stream or storage in `storage` called `name` (UTF-8), letter case aside.
    std::optional<std::size_t> find(std::size_t storage, std::string_view name) const;
    // The bytes of stream `index`. Throws CorruptFile, also for an entry that is no stream.
    StreamBytes stream(std::size_t index) const;
    // The 16 stored bytes of the root storage's class id.
    std::string_view root_class_id() const { return root_class_id_; }

private:
    std::string_view sector(std::uint32_t s) const;
    const StreamBytes& mini_stream() const;

    std::string_view file_;
    std::size_t sector_size_ = 512;
    std::uint32_t sectors_in_file_ = 0;
    std::uint32_t mini_cutoff_ = kMiniStreamCutoff;
    bool wide_sizes_ = false;  // only 4096-byte-sector files keep the size's high half
    std::vector<std::uint32_t> fat_;
    std::vector<Entry> entries_;
    std::string_view root_class_id_;
    mutable std::vector<std::uint32_t> mini_fat_;
    mutable std::optional<StreamBytes> mini_stream_;
};

}  // namespace formats::cfb
