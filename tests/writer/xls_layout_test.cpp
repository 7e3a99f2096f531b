// Record-level facts of the written stream that a lenient reader would not notice.
#include <gtest/gtest.h>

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

// The stream is read back into memory before dir goes out of scope, so nothing returned depends on
// the temporary file.
std::string saved_stream(const formats::XlsWorkbook& wb) {
    testing_support::TempDir dir;
    const std::string path = dir / "t.xls";
    wb.save(path);
    return writer_test::workbook_stream(path);
}

TEST(SstLayout, SplitsFollowTheContinueRules) {
    formats::XlsWorkbook wb;
    auto& s = wb.add_sheet("Sheet1");
    const auto strings = writer_test::sst_split_strings();
    for (std::size_t i = 0; i < strings.size(); ++i) s.write(static_cast<std::uint32_t>(i), 0, strings[i]);
    s.write(9, 0, strings[0]);             // a second reference to a stored string
    s.write(10, 0, std::string("orphan"));  // stored, then no longer referenced
    s.write(10, 0, 1.0);
    const std::string stream = saved_stream(wb);

    const auto recs = records_from(stream);
    // sst_pos follows the byte position of record number at: each record passed adds its 4-byte
    // header and its data. It ends on the SST's own header.
    std::size_t at = 0, sst_pos = 0;
    while (recs[at].type != kSst) sst_pos += 4 + recs[at++].data.size();
    // Both counts are 7 for different reasons: the repeat of strings[0] adds a reference but no
    // string, while the overwritten "orphan" adds a string but no reference.
    EXPECT_EQ(u32_at(recs[at].data, 0), 7u) << "references from cells";
    EXPECT_EQ(u32_at(recs[at].data, 4), 7u) << "distinct strings";

    // (length, first data byte) of SST and each CONTINUE. A continued string's
    // record begins with its width flag: 0 one-byte, 1 two-byte. The last
    // begins with the header of "end" (3 characters).
    const std::vector<std::pair<std::size_t, int>> want = {{8224, 7}, {8223, 0}, {8224, 1},
                                                           {8221, 0}, {8222, 1}, {15, 3}};
    std::vector<std::pair<std::size_t, int>> got;
    // The run ends at the first record of another type, which the EXTSST check below expects right
    // after the wanted six. The SST's own first byte is the low byte of its reference count, hence
    // the 7 in want.
    for (std::size_t i = at; recs[i].type == kSst || recs[i].type == kContinue; ++i)
        got.push_back({recs[i].data.size(), static_cast<unsigned char>(recs[i].data[0])});
    EXPECT_EQ(got, want);

    // EXTSST points at the first string's header: 9000 one-byte characters.
    const auto& ext = recs[at + want.size()];
    ASSERT_EQ(ext.type, kExtSst);
    // 12 is the 4-byte record header plus the two 4-byte counts. EXTSST holds this place twice: as
    // a stream position at byte 2, and relative to the SST record's start at byte 6.
    EXPECT_EQ(u32_at(ext.data, 2), sst_pos + 12);
    EXPECT_EQ(u16_at(ext.data, 6), 12);
    EXPECT_EQ(u16_at(stream, sst_pos + 12), 9000);
    EXPECT_EQ(stream[sst_pos + 14], 0);
}

TEST(StreamLayout, SheetsAreFoundWhereBoundSheetSays) {
    formats::XlsWorkbook wb;
    wb.add_sheet("一").write(0, 0, 1.0);
    auto& second = wb.add_sheet("二");
    second.write(2, 3, std::string("x"));
    second.write(5, 1, true);
    wb.add_sheet("三");
    const std::string stream = saved_stream(wb);
    EXPECT_GE(stream.size(), 4096u) << "small streams would land in the mini stream";

    std::vector<std::uint32_t> offsets;
    // This walk stops at the globals' end record, so it sees BOUNDSHEET records but no sheet
    // contents.
    for (const auto& r : records_from(stream))
        if (r.type == kBoundSheet) offsets.push_back(u32_at(r.data, 0));
    ASSERT_EQ(offsets.size(), 3u);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        // Fatal on a mismatch, because the record walk below makes sense only from a real BOF.
        ASSERT_EQ(u16_at(stream, offsets[i]), kBof);
        // Skips the 4-byte record header and the 2-byte version to reach the substream type.
        EXPECT_EQ(u16_at(stream, offsets[i] + 6), 0x0010) << "worksheet BOF";
        for (const auto& r : records_from(stream, offsets[i])) {
            if (r.type == kWindow2) {
                // Both bits must be set on the first sheet and both clear on the others.
                EXPECT_EQ(u16_at(r.data, 0) & 0x0600, i == 0 ? 0x0600 : 0) << "sheet " << i;
            }
            if (r.type == kDimensions && i == 1) {
                // Cells (2,3) and (5,1) give first row 2, first column 1, and ends one past the
                // last: row 6, column 4. Rows take 4 bytes each, columns 2.
                EXPECT_EQ(u32_at(r.data, 0), 2u);
                EXPECT_EQ(u32_at(r.data, 4), 6u);
                EXPECT_EQ(u16_at(r.data, 8), 1);
                EXPECT_EQ(u16_at(r.data, 10), 4);
            }
        }
    }
}

}  // namespace
