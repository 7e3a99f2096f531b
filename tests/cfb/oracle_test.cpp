// Containers our writer made, read back by two independent readers: python3-olefile,
// with its checks for incorrect structures turned into refusals, and libgsf's `gsf`
// tool; and every Compound File among the test files read by ours as libgsf reads it.
#include <gtest/gtest.h>
#include <nettle/sha2.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "formats/cfb/reader.h"
#include "formats/cfb/writer.h"
#include "formats/xls_writer.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"

namespace {

using formats::cfb::Reader;
using testing_support::run_command;
using testing_support::shell_quote;
using StreamMap = std::map<std::string, std::string>;  // path ("Storage/Name") -> bytes

// The probe's output is thrown away and only its exit status counts. Status starts at -1, so a run
// that never sets it reads as failure. In a build without the Python readers nothing is started,
// which leaves kHaveOlefile and kHaveGsf false.
bool tool_works(const std::string& probe) {
    if (!testing_support::kPythonReaders) return false;
    int status = -1;
    run_command(probe + " >/dev/null 2>&1", &status);
    return status == 0;
}
// Both probes run once, while the program's statics are initialized, so the tests only look at the
// stored answers.
const bool kHaveOlefile = tool_works("/usr/bin/python3 -c 'import olefile'");
const bool kHaveGsf = tool_works("gsf --help");

// Lowercase hex, high half of the byte first: 0x3F gives "3f". The result is compared as text with
// the lines of the olefile script, so letter case matters.
std::string sha256_hex(std::string_view bytes) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    std::string hex;
    for (const std::uint8_t b : digest) {
        static const char* kDigits = "0123456789abcdef";
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// Every stream below `storage`. Storages that point back up are cut off by the depth.
void collect(const Reader& r, std::size_t storage, const std::string& prefix, StreamMap& out, int depth = 0) {
    // The root's children are read at depth 0 and up to eight nested storages are followed; a
    // ninth throws. CorruptFile is the type the comparison test counts as a refusal, so a looping
    // directory ends as a refused file instead of endless recursion.
    if (depth > 8) throw formats::cfb::CorruptFile("storages nested too deep");
    for (const std::size_t i : r.children(storage)) {
        const std::string path = prefix + formats::cfb::utf8_name(r.entry(i).name);
        if (r.entry(i).type == formats::cfb::EntryType::kStorage) collect(r, i, path + "/", out, depth + 1);
        else out[path] = std::string(r.stream(i).bytes);
    }
}

// Entry 0 is the root storage, and the empty prefix keeps top-level names free of a leading slash.
// The streams are copied into the map, so they outlive the temporary Reader. CorruptFile passes
// through to the caller.
StreamMap ours(const std::string& file) {
    StreamMap out;
    collect(Reader(file), 0, "", out);
    return out;
}

// Error text is dropped so that the returned string holds just the stream's bytes; failure shows
// in *status. Quoting is needed because stream names contain spaces and control characters.
std::string gsf_cat(const std::string& path, const std::string& stream, int* status) {
    return run_command("gsf cat " + shell_quote(path) + " " + shell_quote(stream) + " 2>/dev/null", status);
}

// The names `gsf list` shows for the streams, as paths.
std::set<std::string> gsf_stream_names(const std::string& path, int* status) {
    std::istringstream in(run_command("gsf list " + shell_quote(path) + " 2>/dev/null", status));
    // Matches lines marked "f", with or without a timestamp, then a size, and takes all the rest
    // as the name: "f     4095 just under" gives "just under". Lines of another form, such as
    // those for storages, are skipped.
    static const std::regex kLine(R"(^f +(?:\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)? +\d+ (.*)$)");
    std::set<std::string> names;
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, m, kLine)) names.insert(m[1]);
    return names;
}

// i * 131 alone repeats every 256 bytes, which would make all full sectors of a stream equal and
// hide sectors read in the wrong order. The i / 251 term shifts the values from one sector to the
// next.
std::string pattern(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 17 + i / 251) & 0xFF);
    return s;
}

struct Written {
    std::string what, path;
    StreamMap streams;
};

// Containers of each shape we write, in files.
std::vector<Written> write_samples(const testing_support::TempDir& dir) {
    std::vector<Written> out;
    // The sizes sit on both sides of the format's 4096-byte cutoff: 4095 bytes still go to the
    // mini stream, 4096 go to ordinary sectors. A slash in a name places the stream inside a
    // storage. The \x05 escape ends before the S, which is no hex digit.
    const std::vector<std::pair<std::string, std::string>> mixed = {
        {"Workbook", pattern(10000, 1)},
        {"small", pattern(100, 2)},
        {"just under", pattern(4095, 3)},
        {"at the cutoff", pattern(4096, 4)},
        {"empty", ""},
        {"Storage/inner", pattern(300, 5)},
        {"Storage/Deeper/big", pattern(5000, 6)},
        {"\x05SummaryInformation", pattern(200, 7)},
    };
    // Files are numbered by the samples so far, so names don't clash. The shift is the power of
    // two of the sector size: 9 gives 512 bytes, 12 gives 4096.
    const auto add = [&](const std::string& what, const std::vector<std::pair<std::string, std::string>>& streams,
                         unsigned shift) {
        formats::cfb::WriteOptions options;
        options.sector_shift = shift;
        const std::string path = dir / (std::to_string(out.size()) + ".cfb");
        testing_support::write_file(path, formats::cfb::write_to_string(streams, options));
        out.push_back({what, path, StreamMap(streams.begin(), streams.end())});
    };
    add("mixed, 512-byte sectors", mixed, 9);
    add("mixed, 4096-byte sectors", mixed, 12);
    add("encrypted package", {{"EncryptionInfo", pattern(248, 8)}, {"EncryptedPackage", pattern(9000, 9)}}, 9);
    // 7,500,000 bytes fill 14,649 sectors of 512 bytes. One table sector maps 128 of them, so at
    // least 115 are needed, more than the 109 the header can list; the others must be listed in a
    // chained sector.
    add("table index in a chain", {{"Workbook", pattern(7'500'000, 10)}, {"x", "x"}}, 9);
    for (const unsigned rows : {1u, 60000u}) {
        const auto book_owned = formats::make_xls_workbook();
        auto& book = *book_owned;
        auto& sheet = book.add_sheet("0");
        for (unsigned r = 0; r < rows; ++r) sheet.write(r, 0, formats::Cell(double(r)));
        const std::string path = dir / ("book" + std::to_string(rows) + ".xls");
        book.save(path);
        // The workbook writer doesn't hand over its streams, so the expected ones come from our
        // own reader. For these samples the test shows that the other readers agree with it.
        out.push_back({".xls of " + std::to_string(rows) + " rows", path, ours(testing_support::read_file(path))});
    }
    return out;
}

TEST(CfbOracles, OlefileAndLibgsfReadWhatWeWrite) {
    SKIP_WITHOUT_PYTHON_READERS();
    if (!kHaveOlefile && !kHaveGsf) GTEST_SKIP() << "neither python3-olefile nor gsf (libgsf-bin) is installed";
    const testing_support::TempDir dir("cfb-oracles");
    for (const auto& w : write_samples(dir)) {
        if (kHaveOlefile) {
            int status = -1;
            // Error output joins the listing, so a complaint from the script appears in the
            // failure message and also makes the sets differ.
            const std::string listing = run_command(
                "/usr/bin/python3 " + shell_quote(OLEFILE_STREAMS) + " " + shell_quote(w.path) + " 2>&1", &status);
            std::set<std::string> expected, got;
            for (const auto& [path, bytes] : w.streams)
                expected.insert(path + "\t" + std::to_string(bytes.size()) + "\t" + sha256_hex(bytes));
            std::istringstream in(listing);
            for (std::string line; std::getline(in, line);) got.insert(line);
            EXPECT_EQ(status, 0) << w.what << ": " << listing;
            EXPECT_EQ(got, expected) << w.what << ": olefile";
        }
        if (kHaveGsf) {
            int status = -1;
            std::set<std::string> expected;
            for (const auto& [path, bytes] : w.streams) expected.insert(path);
            EXPECT_EQ(gsf_stream_names(w.path, &status), expected) << w.what << ": gsf list";
            EXPECT_EQ(status, 0) << w.what;
            for (const auto& [path, bytes] : w.streams) {
                // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of stream
                // data.
                EXPECT_TRUE(gsf_cat(w.path, path, &status) == bytes) << w.what << ": gsf cat " << path;
                EXPECT_EQ(status, 0) << w.what << ": gsf cat " << path;
            }
        }
    }
}

// Every Compound File among the test files, stream by stream, through ours
// and through libgsf: the same names and the same bytes, and where libgsf
// refuses a file, ours refuses it too.
TEST(CfbOracles, TestFilesReadAsLibgsfReadsThem) {
    SKIP_WITHOUT_PYTHON_READERS();
    if (!kHaveGsf) GTEST_SKIP() << "gsf (libgsf-bin) is not installed";
    std::size_t compared = 0;
    for (const char* folder : {"tests/corpus", "tests/regression/files", "fuzz/seeds"}) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(SOURCE_DIR) + "/" + folder)) {
            if (!e.is_regular_file()) continue;
            const std::string path = e.path().string();
            const std::string file = testing_support::read_file(path);
            // rfind from position 0 tests only the start of the file, so this skips files without
            // the Compound File signature.
            if (file.rfind(formats::cfb::kMagic, 0) != 0) continue;
            int status = -1;
            const std::set<std::string> gsf_names = gsf_stream_names(path, &status);
            // Saved now because the gsf_cat calls below overwrite status.
            const bool gsf_reads = status == 0;
            StreamMap mine;
            bool ours_reads = true;
            try {
                mine = ours(file);
            } catch (const formats::cfb::CorruptFile&) {
                ours_reads = false;
            }
            EXPECT_EQ(ours_reads, gsf_reads) << path;
            if (!ours_reads || !gsf_reads) continue;
            std::set<std::string> names;
            for (const auto& [name, bytes] : mine) {
                names.insert(name);
                EXPECT_TRUE(gsf_cat(path, name, &status) == bytes) << path << ": " << name;
            }
            EXPECT_EQ(names, gsf_names) << path;
            ++compared;
        }
    }
    // Guards against passing with nothing compared, say after a folder was emptied. Files refused
    // by both readers are not counted.
    EXPECT_GT(compared, 40u);
}

}  // namespace
