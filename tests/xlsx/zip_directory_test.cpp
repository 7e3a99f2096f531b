// The zip directory of a package: the forms producers write, and the ones
// that must be refused. The zips are laid down byte by byte here, since zip
// libraries will not write a directory that names one part twice.
#include <gtest/gtest.h>
#include <zlib.h>

#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <atomic>
#include <cstdint>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/xlsx/zip_package.h"
#include "support/failure_of.h"

namespace {

using testing_support::failure_of;

}  // namespace

#ifndef _WIN32
namespace {

// Counts the calls into the C library's mktime() from anywhere in the
// process, and passes them on.
std::atomic<int> mktime_calls{0};

}  // namespace

extern "C" std::time_t mktime(std::tm* tm) {
    ++mktime_calls;
    using Real = std::time_t (*)(std::tm*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "mktime"));
    return real(tm);
}
#endif

namespace {

void put16(std::string& out, std::uint32_t v) { out += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
void put32(std::string& out, std::uint32_t v) { put16(out, v & 0xFFFF), put16(out, v >> 16); }
void put64(std::string& out, std::uint64_t v) { put32(out, static_cast<std::uint32_t>(v)), put32(out, static_cast<std::uint32_t>(v >> 32)); }

struct Entry {
    std::string name, content;
};

struct Layout {
    bool zip64_fields = false;  // sizes and offsets saturated, the real ones in a Zip64 extra field
    std::string comment;        // after the end record
};

// Stored entries, a central directory and an end record.
std::string zip_of(const std::vector<Entry>& entries, const Layout& layout = {}) {
    std::string out, directory;
    for (const Entry& e : entries) {
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.content.data()), static_cast<uInt>(e.content.size())));
        const auto size = static_cast<std::uint32_t>(e.content.size());
        const auto offset = static_cast<std::uint32_t>(out.size());
        put32(out, 0x04034b50), put16(out, 20), put16(out, 0), put16(out, 0), put32(out, 0x5A210000);
        put32(out, crc), put32(out, size), put32(out, size), put16(out, static_cast<std::uint32_t>(e.name.size())), put16(out, 0);
        out += e.name + e.content;

        std::string extra;
        if (layout.zip64_fields) put16(extra, 1), put16(extra, 24), put64(extra, size), put64(extra, size), put64(extra, offset);
        const std::uint32_t shown_size = layout.zip64_fields ? 0xFFFFFFFF : size;
        put32(directory, 0x02014b50), put16(directory, 45), put16(directory, 45), put16(directory, 0), put16(directory, 0);
        put32(directory, 0x5A210000), put32(directory, crc), put32(directory, shown_size), put32(directory, shown_size);
        put16(directory, static_cast<std::uint32_t>(e.name.size())), put16(directory, static_cast<std::uint32_t>(extra.size()));
        put16(directory, 0), put16(directory, 0), put16(directory, 0), put32(directory, 0);
        put32(directory, layout.zip64_fields ? 0xFFFFFFFF : offset);
        directory += e.name + extra;
    }
    const auto directory_at = static_cast<std::uint32_t>(out.size());
    out += directory;
    const auto count = static_cast<std::uint32_t>(entries.size());
    put32(out, 0x06054b50), put16(out, 0), put16(out, 0), put16(out, count), put16(out, count);
    put32(out, static_cast<std::uint32_t>(directory.size())), put32(out, directory_at);
    put16(out, static_cast<std::uint32_t>(layout.comment.size()));
    return out + layout.comment;
}

std::string content_of(const std::string& zip, const std::string& part) {
    formats::xlsx::ZipPackage package(zip, "book.xlsx");
    return package.read(part).value_or("(missing)");
}

TEST(ZipDirectory, ReadsTheFormsProducersWrite) {
    const std::vector<Entry> entries = {{"xl/workbook.xml", "<workbook/>"}, {"xl/empty.xml", ""}};
    // An end record's signature inside the comment must not be taken for the real one.
    for (const Layout& layout : {Layout{}, Layout{true, ""}, Layout{false, "PK\x05\x06 made by hand"}}) {
        const std::string zip = zip_of(entries, layout);
        EXPECT_EQ(content_of(zip, "/XL/Workbook.xml"), "<workbook/>");
        EXPECT_EQ(content_of(zip, "xl/empty.xml"), "");
    }
}

// Readers disagree on which of two same-named entries counts (the first, the
// last, or the one the local headers reach first), so the same file would
// merge differently depending on who reads it. Part names ignore case.
TEST(ZipDirectory, PartNamedTwiceIsRefused) {
    for (const char* second : {"xl/workbook.xml", "XL/Workbook.XML", "/xl/workbook.xml"}) {
        SCOPED_TRACE(second);
        const std::string zip = zip_of({{"xl/workbook.xml", "<a/>"}, {"docProps/app.xml", ""}, {second, "<b/>"}});
        EXPECT_EQ(failure_of([&] { formats::xlsx::ZipPackage(zip, "/in/账单.xlsx"); }),
                  "“账单.xlsx” 已损坏：zip 压缩包里有两个同名的部件 " + std::string(second) +
                      "，不同的程序会读出不同的内容，不予读取");
    }
}

TEST(ZipDirectory, DamagedDirectoryIsRefused) {
    const std::string zip = zip_of({{"a.xml", "<a/>"}});
    std::string past_end = zip;
    past_end[past_end.find("PK\x01\x02") + 45] = '\x70';  // the local header offset, now past the end
    std::string split = zip;
    split[split.find("PK\x05\x06") + 4] = 1;  // this disk's number
    const struct {
        std::string bytes, message;
    } cases[] = {
        {zip.substr(0, zip.size() - 3), "“b.xlsx” 不完整：文件被截断了（可能没有下载或复制完），无法读取"},
        {past_end, "“b.xlsx” 已损坏：a.xml 的压缩数据有错误，无法读取"},
        {split, "“b.xlsx” 是分卷压缩包的一部分，不是完整的 Excel 工作簿"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure_of([&] { formats::xlsx::ZipPackage(c.bytes, "b.xlsx").read("a.xml"); }), c.message);
}

#ifndef _WIN32
// With TZ unset, glibc's mktime() looks at /etc/localtime again on every
// call; a directory read that converted each entry's time spent a sixth of a
// merge of many small workbooks there. Entry times mean nothing to a merge.
TEST(ZipDirectory, EntryTimesAreNeverConverted) {
    std::vector<Entry> entries;
    for (int i = 0; i < 50; ++i) entries.push_back({"part" + std::to_string(i) + ".xml", "<x/>"});
    const std::string zip = zip_of(entries);
    const char* tz = std::getenv("TZ");
    const std::string saved = tz ? tz : "";
    ::unsetenv("TZ");
    mktime_calls = 0;
    EXPECT_EQ(content_of(zip, "part49.xml"), "<x/>");
    EXPECT_EQ(mktime_calls.load(), 0);
    if (tz) ::setenv("TZ", saved.c_str(), 1);
}
#endif

}  // namespace
