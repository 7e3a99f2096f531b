// Record-level facts of the written stream that a lenient reader would not notice.
#include <gtest/gtest.h>

#include <algorithm>

#include "compound_file.h"
#include "formats/xls_writer.h"
#include "sst_fixture.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"

namespace {

using writer_test::records_from;
using writer_test::u16_at;
using writer_test::u32_at;

constexpr std::uint16_t kBof = 0x0809, kSst = 0x00FC, kContinue = 0x003C, kExtSst = 0x00FF,
                        kBoundSheet = 0x0085, kDimensions = 0x0200, kWindow2 = 0x023E;

std::string saved_stream(const formats::WorkbookWriter& wb) {
    testing_support::TempDir dir;
    const std::string path = dir / "t.xls";
    wb.save(path);
    return writer_test::workbook_stream(path);
}

TEST(SstLayout, SplitsFollowTheContinueRules) {
    const auto wb_owned = formats::make_xls_workbook();
    auto& wb = *wb_owned;
    auto& s = wb.add_sheet("Sheet1");
    const auto strings = writer_test::sst_split_strings();
    for (std::size_t i = 0; i < strings.size(); ++i) s.write(static_cast<std::uint32_t>(i), 0, strings[i]);
    s.write(9, 0, strings[0]);             // a second reference to a stored string
    s.write(10, 0, std::string("orphan"));  // stored, then no longer referenced
    s.write(10, 0, 1.0);
    const std::string stream = saved_stream(wb);

    const auto recs = records_from(stream);
    std::size_t at = 0, sst_pos = 0;
    while (recs[at].type != kSst) sst_pos += 4 + recs[at++].data.size();
    EXPECT_EQ(u32_at(recs[at].data, 0), 7u) << "references from cells";
    EXPECT_EQ(u32_at(recs[at].data, 4), 7u) << "distinct strings";

    // (length, first data byte) of SST and each CONTINUE. A continued string's
    // record begins with its width flag: 0 one-byte, 1 two-byte. The last
    // begins with the header of "end" (3 characters).
    const std::vector<std::pair<std::size_t, int>> want = {{8224, 7}, {8223, 0}, {8224, 1},
                                                           {8221, 0}, {8222, 1}, {15, 3}};
    std::vector<std::pair<std::size_t, int>> got;
    for (std::size_t i = at; recs[i].type == kSst || recs[i].type == kContinue; ++i)
        got.push_back({recs[i].data.size(), static_cast<unsigned char>(recs[i].data[0])});
    EXPECT_EQ(got, want);

    // EXTSST points at the first string's header: 9000 one-byte characters.
    const auto& ext = recs[at + want.size()];
    ASSERT_EQ(ext.type, kExtSst);
    EXPECT_EQ(u32_at(ext.data, 2), sst_pos + 12);
    EXPECT_EQ(u16_at(ext.data, 6), 12);
    EXPECT_EQ(u16_at(stream, sst_pos + 12), 9000);
    EXPECT_EQ(stream[sst_pos + 14], 0);
}

// The string whose header starts at `at`, in a record that ends at
// `record_end`: its length in characters, a width flag, the characters; past
// the record's end they go on after the next record's header and a fresh
// width flag. Characters of the BMP only.
std::string sst_string_at(const std::string& stream, std::size_t at, std::size_t record_end) {
    std::size_t chars = u16_at(stream, at);
    bool wide = stream[at + 2] == 1;
    std::size_t p = at + 3;
    std::u16string units;
    while (chars > 0) {
        if (p == record_end) {
            record_end = p + 4 + u16_at(stream, p + 2);
            wide = stream[p + 4] == 1;
            p += 5;
        }
        units += wide ? static_cast<char16_t>(u16_at(stream, p)) : static_cast<unsigned char>(stream[p]);
        p += wide ? 2 : 1;
        --chars;
    }
    std::string utf8;
    for (const char16_t u : units) {
        if (u < 0x80) utf8 += static_cast<char>(u);
        else if (u < 0x800) utf8 += {static_cast<char>(0xC0 | u >> 6), static_cast<char>(0x80 | (u & 0x3F))};
        else
            utf8 += {static_cast<char>(0xE0 | u >> 12), static_cast<char>(0x80 | (u >> 6 & 0x3F)),
                     static_cast<char>(0x80 | (u & 0x3F))};
    }
    return utf8;
}

// EXTSST divides the table into buckets of count / 128 + 1 strings, at least
// 8; each entry gives where its bucket's first string starts, in the stream
// and within its record.
TEST(SstLayout, ExtSstBucketsFollowTheStringCount) {
    const struct {
        std::size_t strings, per_bucket, buckets;
    } cases[] = {{0, 8, 0}, {20, 8, 3}, {1023, 8, 128}, {1024, 9, 114}, {5000, 40, 125}};
    for (const auto& c : cases) {
        const auto wb_owned = formats::make_xls_workbook();
        auto& wb = *wb_owned;
        auto& s = wb.add_sheet("Sheet1");
        for (std::size_t i = 0; i < c.strings; ++i)
            s.write(static_cast<std::uint32_t>(i % 60000), static_cast<std::uint32_t>(i / 60000),
                    "字符串" + std::to_string(i));
        const std::string stream = saved_stream(wb);
        const auto recs = records_from(stream);
        const auto ext = std::find_if(recs.begin(), recs.end(), [](const auto& r) { return r.type == kExtSst; });
        ASSERT_NE(ext, recs.end());
        EXPECT_EQ(u16_at(ext->data, 0), c.per_bucket) << c.strings << " strings";
        ASSERT_EQ(ext->data.size(), 2 + 8 * c.buckets) << c.strings << " strings";
        for (std::size_t b = 0; b < c.buckets; ++b) {
            const std::size_t at = u32_at(ext->data, 2 + 8 * b);
            const auto rec = std::prev(std::find_if(recs.begin(), recs.end(), [&](const auto& r) { return r.at > at; }));
            EXPECT_EQ(u16_at(ext->data, 6 + 8 * b), at - rec->at) << "bucket " << b;
            EXPECT_EQ(sst_string_at(stream, at, rec->at + 4 + rec->data.size()), "字符串" + std::to_string(b * c.per_bucket)) << "bucket " << b;
        }
    }
}

TEST(StreamLayout, SheetsAreFoundWhereBoundSheetSays) {
    const auto wb_owned = formats::make_xls_workbook();
    auto& wb = *wb_owned;
    wb.add_sheet("一").write(0, 0, 1.0);
    auto& second = wb.add_sheet("二");
    second.write(2, 3, std::string("x"));
    second.write(5, 1, true);
    wb.add_sheet("三");
    const std::string stream = saved_stream(wb);
    EXPECT_GE(stream.size(), 4096u) << "small streams would land in the mini stream";

    std::vector<std::uint32_t> offsets;
    for (const auto& r : records_from(stream))
        if (r.type == kBoundSheet) offsets.push_back(u32_at(r.data, 0));
    ASSERT_EQ(offsets.size(), 3u);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        ASSERT_EQ(u16_at(stream, offsets[i]), kBof);
        EXPECT_EQ(u16_at(stream, offsets[i] + 6), 0x0010) << "worksheet BOF";
        for (const auto& r : records_from(stream, offsets[i])) {
            if (r.type == kWindow2) {
                EXPECT_EQ(u16_at(r.data, 0) & 0x0600, i == 0 ? 0x0600 : 0) << "sheet " << i;
            }
            if (r.type == kDimensions && i == 1) {
                EXPECT_EQ(u32_at(r.data, 0), 2u);
                EXPECT_EQ(u32_at(r.data, 4), 6u);
                EXPECT_EQ(u16_at(r.data, 8), 1);
                EXPECT_EQ(u16_at(r.data, 10), 4);
            }
        }
    }
}

}  // namespace
