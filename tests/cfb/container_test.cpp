// Our Compound File writer and reader against each other: what is written
// reads back, stream by stream, and every kind of lie in the container's
// tables ends in CorruptFile rather than a loop, a crash or a read past the file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "formats/cfb/layout.h"
#include "formats/cfb/reader.h"
#include "formats/cfb/writer.h"

namespace {

using formats::cfb::CorruptFile;
using formats::cfb::Reader;
using formats::cfb::WriteOptions;
using Streams = std::vector<std::pair<std::string, std::string>>;

std::string pattern(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 17 + i / 251) & 0xFF);
    return s;
}

// The stream at `path` ("Storage/Name"), found one name at a time.
formats::cfb::StreamBytes stream_at(const Reader& r, const std::string& path) {
    std::size_t at = 0, from = 0;
    for (;;) {
        const std::size_t slash = path.find('/', from);
        const auto found = r.find(at, path.substr(from, slash - from));
        if (!found) throw std::runtime_error("no entry " + path);
        at = *found;
        if (slash == std::string::npos) return r.stream(at);
        from = slash + 1;
    }
}

// Fields of a container our writer made: one directory sector and one
// allocation table sector are enough for the small files the lies are told in.
struct Layout {
    std::string& file;
    std::size_t sector_size() const { return std::size_t{1} << formats::cfb::le16(file, 0x1E); }
    std::size_t sector_offset(std::uint32_t s) const { return (s + 1) * sector_size(); }
    std::uint32_t header(std::size_t at) const { return formats::cfb::le32(file, at); }
    std::size_t entry(std::size_t i) const { return sector_offset(header(0x30)) + 128 * i; }
    std::size_t fat(std::uint32_t s) const { return sector_offset(header(0x4C)) + 4 * s; }
    std::size_t mini_fat(std::uint32_t s) const { return sector_offset(header(0x3C)) + 4 * s; }
    std::uint32_t get(std::size_t at) const { return formats::cfb::le32(file, at); }
    void set(std::size_t at, std::uint32_t v) const {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(v >> (8 * i));
    }
};

TEST(CfbContainer, WhatIsWrittenReadsBack) {
    const Streams streams = {
        {"Workbook", pattern(10000, 1)},      // sectors in a row, read in place
        {"small", pattern(100, 2)},           // the mini stream
        {"just under", pattern(4095, 3)},     // the largest mini stream stream
        {"at the cutoff", pattern(4096, 4)},  // the smallest in big sectors
        {"empty", ""},
        {"Storage/inner", pattern(300, 5)},
        {"Storage/Deeper/big", pattern(5000, 6)},
        {"\x05SummaryInformation", pattern(200, 7)},
        {"名字", pattern(64, 8)},
    };
    for (const unsigned shift : {9u, 12u}) {
        WriteOptions options;
        options.sector_shift = shift;
        options.root_class_id[0] = 0x20;
        const std::string file = formats::cfb::write_to_string(streams, options);
        EXPECT_EQ(file, formats::cfb::write_to_string(streams, options)) << "the same input gives the same bytes";
        EXPECT_EQ(file.size() % (std::size_t{1} << shift), 0u);
        const Reader r(file);
        for (const auto& [path, bytes] : streams) {
            const auto got = stream_at(r, path);
            EXPECT_EQ(got.bytes, bytes) << path << " with sector shift " << shift;
        }
        EXPECT_EQ(r.root_class_id()[0], '\x20');
        EXPECT_EQ(stream_at(r, "WORKBOOK").bytes, streams[0].second) << "names match in any letter case";
        const auto big = stream_at(r, "Workbook");
        EXPECT_FALSE(big.owned);
        EXPECT_TRUE(big.bytes.data() > file.data() && big.bytes.data() < file.data() + file.size()) << "read in place";
        EXPECT_EQ(r.children(0).size(), 8u);  // Storage counts once
    }
}

TEST(CfbContainer, WriterRefusesNamesItCannotStore) {
    for (const Streams& bad :
         {Streams{{"a", "1"}, {"A", "2"}}, Streams{{"a", "1"}, {"a/b", "2"}}, Streams{{std::string(32, 'x'), ""}},
          Streams{{"", ""}}, Streams{{"a:b", ""}}, Streams{{"a//b", ""}}})
        EXPECT_THROW(formats::cfb::write_to_string(bad), std::invalid_argument) << bad[0].first;
}

// A stream whose sectors are out of order is gathered into a buffer of its own.
TEST(CfbContainer, ScatteredSectorsAreGathered) {
    const std::string bytes = pattern(3 * 512, 9);
    std::string file = formats::cfb::write_to_string({{"s", bytes}});
    const Layout l{file};
    const std::uint32_t first = l.get(l.entry(1) + 0x74);
    // Swap the second and third sectors, in the data and in the chain.
    std::string second = file.substr(l.sector_offset(first + 1), 512);
    file.replace(l.sector_offset(first + 1), 512, file.substr(l.sector_offset(first + 2), 512));
    file.replace(l.sector_offset(first + 2), 512, second);
    l.set(l.fat(first), first + 2);
    l.set(l.fat(first + 2), first + 1);
    l.set(l.fat(first + 1), formats::cfb::kEndOfChain);
    const Reader r(file);
    const auto got = r.stream(1);
    EXPECT_EQ(got.bytes, bytes);
    EXPECT_TRUE(got.owned);
}

// Over 109 allocation table sectors: the rest are listed in a chain of their own.
TEST(CfbContainer, LargeFileListsItsTableInAChain) {
    const std::string big = pattern(7'500'000, 10);
    std::string file = formats::cfb::write_to_string({{"Workbook", big}, {"small", "x"}});
    Layout l{file};
    ASSERT_GT(l.header(0x2C), 109u);
    ASSERT_EQ(l.header(0x48), 1u);
    EXPECT_EQ(Reader(file).stream(1).bytes, big);

    // The chain looping onto itself while more of the table is wanted.
    l.set(l.sector_offset(l.header(0x44)) + 508, l.header(0x44));
    l.set(0x2C, l.header(0x2C) + 127);
    EXPECT_THROW(Reader{file}, CorruptFile);
}

TEST(CfbContainer, LiesInTheTablesAreRefused) {
    const std::string base =
        formats::cfb::write_to_string({{"big", pattern(5000, 11)}, {"mini", pattern(3000, 12)}, {"other", "x"}});
    const Layout probe{const_cast<std::string&>(base)};
    ASSERT_EQ(probe.get(probe.entry(1) + 0x74), 0u) << "the big stream starts at sector 0";
    struct Case {
        const char* what;
        std::function<void(const Layout&)> lie;
        const char* stream;  // read after opening; none when opening must fail
    };
    const Case cases[] = {
        {"not a compound file", [](const Layout& l) { l.file[0] = 'X'; }, nullptr},
        {"sector size of 1024", [](const Layout& l) { l.file[0x1E] = 10; }, nullptr},
        {"cut inside the header", [](const Layout& l) { l.file.resize(300); }, nullptr},
        {"more table sectors than the file has", [](const Layout& l) { l.set(0x2C, 1000); }, nullptr},
        {"table sector past the end", [](const Layout& l) { l.set(0x4C, 0x00FFFFFF); }, nullptr},
        {"directory chain loops", [](const Layout& l) { l.set(l.fat(l.header(0x30)), l.header(0x30)); }, nullptr},
        {"no root entry", [](const Layout& l) { l.file[l.entry(0) + 0x42] = 1; }, nullptr},
        {"stream chain loops to its start", [](const Layout& l) { l.set(l.fat(5), 0); }, "big"},
        {"stream chain loops on itself", [](const Layout& l) { l.set(l.fat(0), 0); }, "big"},
        {"stream chain ends early", [](const Layout& l) { l.set(l.fat(3), formats::cfb::kEndOfChain); }, "big"},
        {"stream chain runs into free sectors", [](const Layout& l) { l.set(l.fat(3), formats::cfb::kFreeSector); },
         "big"},
        {"stream starts past the end", [](const Layout& l) { l.set(l.entry(1) + 0x74, 0x00FFFFF0); }, "big"},
        {"size past the chain", [](const Layout& l) { l.set(l.entry(1) + 0x78, 5000 + 512); }, "big"},
        {"size past the file", [](const Layout& l) { l.set(l.entry(1) + 0x78, 0x7FFFFFF0); }, "big"},
        {"mini chain loops", [](const Layout& l) { l.set(l.mini_fat(2), 0); }, "mini"},
        {"mini chain ends early", [](const Layout& l) { l.set(l.mini_fat(2), formats::cfb::kEndOfChain); }, "mini"},
        {"mini stream past its end", [](const Layout& l) { l.set(l.entry(2) + 0x74, 1000); }, "mini"},
        {"mini stream shorter than its streams", [](const Layout& l) { l.set(l.entry(0) + 0x78, 128); }, "mini"},
        {"mini stream chain loops",
         [](const Layout& l) { l.set(l.fat(l.get(l.entry(0) + 0x74)), l.get(l.entry(0) + 0x74)); }, "mini"},
        {"child past the directory", [](const Layout& l) { l.set(l.entry(0) + 0x4C, 1000); }, "big"},
        {"sibling past the directory", [](const Layout& l) { l.set(l.entry(l.get(l.entry(0) + 0x4C)) + 0x44, 77); },
         "big"},
        {"tree loops back to its top",
         [](const Layout& l) {
             const std::uint32_t top = l.get(l.entry(0) + 0x4C);
             l.set(l.entry(top) + 0x48, top);
         },
         "big"},
        {"tree loops to the root", [](const Layout& l) { l.set(l.entry(l.get(l.entry(0) + 0x4C)) + 0x44, 0); }, "big"},
    };
    for (const auto& c : cases) {
        std::string file = base;
        c.lie(Layout{file});
        EXPECT_THROW(
            {
                const Reader r(file);
                if (c.stream) stream_at(r, c.stream);
            },
            CorruptFile)
            << c.what;
    }
}

}  // namespace
