// Deflated parts come out whole however the reader slices its reads, and a
// deflate stream that never reaches its end is refused rather than read as
// complete or waited on for ever. The streams are made with zlib, the
// packages laid down byte by byte.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>

#include "formats/xlsx/zip_package.h"
#include "support/failure_of.h"

namespace {

void put16(std::string& out, std::uint32_t v) { out += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
void put32(std::string& out, std::uint32_t v) { put16(out, v & 0xFFFF), put16(out, v >> 16); }

// Raw deflate of `data`; `finish` false ends it with a sync flush, so that
// its last block is not marked final.
std::string deflated(const std::string& data, bool finish = true) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, data.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, finish ? Z_FINISH : Z_SYNC_FLUSH), finish ? Z_STREAM_END : Z_OK);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// One deflated entry "part.xml" whose directory states `content`'s size and CRC.
std::string zip_of(const std::string& content, const std::string& stored) {
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
    const std::string name = "part.xml";
    std::string out;
    put32(out, 0x04034b50), put16(out, 20), put16(out, 0), put16(out, 8), put32(out, 0x5A210000);
    put32(out, crc), put32(out, static_cast<std::uint32_t>(stored.size()));
    put32(out, static_cast<std::uint32_t>(content.size())), put16(out, static_cast<std::uint32_t>(name.size()));
    put16(out, 0);
    out += name + stored;
    const auto directory_at = static_cast<std::uint32_t>(out.size());
    std::string directory;
    put32(directory, 0x02014b50), put16(directory, 20), put16(directory, 20), put16(directory, 0), put16(directory, 8);
    put32(directory, 0x5A210000), put32(directory, crc), put32(directory, static_cast<std::uint32_t>(stored.size()));
    put32(directory, static_cast<std::uint32_t>(content.size())), put16(directory, static_cast<std::uint32_t>(name.size()));
    put16(directory, 0), put16(directory, 0), put16(directory, 0), put16(directory, 0), put32(directory, 0);
    put32(directory, 0);
    directory += name;
    out += directory;
    put32(out, 0x06054b50), put16(out, 0), put16(out, 0), put16(out, 1), put16(out, 1);
    put32(out, static_cast<std::uint32_t>(directory.size())), put32(out, directory_at), put16(out, 0);
    return out;
}

// Rows of sheet XML, repetitive as real ones are, with runs that only a long
// match reaches back to.
std::string sheet_like(std::size_t rows) {
    std::string xml;
    for (std::size_t r = 0; r < rows; ++r)
        xml += "<row r=\"" + std::to_string(r + 1) + "\"><c r=\"A" + std::to_string(r + 1) +
               "\" t=\"inlineStr\"><is><t>第" + std::to_string(r * 7919 % 100003) + "行</t></is></c><c><v>" +
               std::to_string(r * 0.25) + "</v></c></row>";
    return xml;
}

std::string read_in_slices(const std::string& zip, std::size_t slice) {
    formats::xlsx::ZipPackage package(zip, "book.xlsx");
    const auto part = package.open("part.xml");
    std::string out, buffer(slice, '\0');
    for (std::size_t got; (got = part->read(buffer.data(), slice)) > 0;) out.append(buffer.data(), got);
    return out;
}

TEST(PartInflate, EverySliceOfReadsGivesThePartWhole) {
    const std::string xml = sheet_like(20000);
    const std::string zip = zip_of(xml, deflated(xml));
    for (std::size_t slice : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{40000},
                              std::size_t{1} << 16, std::size_t{1} << 22})
        EXPECT_TRUE(read_in_slices(zip, slice) == xml) << "reads of " << slice << " bytes";
}

TEST(PartInflate, StreamsThatNeverEndAreRefused) {
    const std::string xml = sheet_like(3000);
    const std::string whole = deflated(xml);
    const struct {
        const char* name;
        std::string stored;
    } cases[] = {
        {"no final block", deflated(xml, false)},
        {"cut before its end", whole.substr(0, whole.size() - 3)},
        {"cut to a few bytes", whole.substr(0, 5)},
    };
    for (const auto& c : cases) {
        const std::string zip = zip_of(xml, c.stored);
        for (std::size_t slice : {std::size_t{1}, std::size_t{1} << 20}) {
            const std::string message = testing_support::failure_of([&] { read_in_slices(zip, slice); });
            EXPECT_NE(message.find("已损坏"), std::string::npos) << c.name << ", reads of " << slice << ": " << message;
        }
    }
}

}  // namespace
