// Every .xls of the shared corpus of real workbooks is read; where an
// independent reader (python3-xlrd) dumped the first sheet, our values match.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "formats/file_io.h"
#include "formats/xls/xls_reader.h"
#include "support/corpus.h"
#include "support/xlrd_read.h"

namespace {

using formats::Cell;

using testing_support::CorpusDump;
using testing_support::escape_dump_text;
const std::string& kCorpus = testing_support::kCorpusDir;

// We match python3-xlrd on every file it reads; there is no known
// difference to excuse. Where it fails, these cells, checked by eye (and by
// calamine's own tests), show that we read the file right.
struct Fact {
    const char* file;
    std::size_t row, col;
    const char* text;
};
const Fact kFactsWhereTheOracleFails[] = {
    {"calamine/gh548_incorrect_sst_unique_count.xls", 9, 2, "11th May 2023"},  // last string of an SST that miscounts
    {"xlrd/corrupted_error.xls", 0, 0, "ПРАЙС-ЛИСТ"},  // a sector listed twice, which xlrd refuses
};

// Empty when `got` is what the dump says.
std::string mismatch(const Cell& got, char kind, const std::string& value) {
    const auto num = [&] { return std::strtod(value.c_str(), nullptr); };
    bool same = false;
    switch (kind) {
        case 's':
            same = std::holds_alternative<std::string>(got) && escape_dump_text(std::get<std::string>(got)) == value;
            break;
        case 'n': same = std::holds_alternative<double>(got) && std::get<double>(got) == num(); break;
        case 'd': same = std::holds_alternative<formats::DateTime>(got) && std::get<formats::DateTime>(got).serial == num(); break;
        case 'b': same = std::holds_alternative<bool>(got) && std::get<bool>(got) == (value == "1"); break;
        case 'e':
            same = std::holds_alternative<formats::CellError>(got) &&
                   formats::error_text(std::get<formats::CellError>(got).code) == value;
            break;
    }
    return same ? "" : "expected " + std::string(1, kind) + " " + value + ", got " + formats::describe(got);
}

TEST(XlsCorpus, EveryFileReadsOrFailsClearlyAndMatchesTheOracle) {
    SKIP_WITHOUT_PYTHON_READERS();
    const auto files = testing_support::corpus_files({".xls"});
    ASSERT_GT(files.size(), 40u);
    const auto dumps = testing_support::load_corpus_dumps(files);
    std::size_t facts_checked = 0;

    for (const auto& rel : files) {
        const std::string path = kCorpus + "/" + rel;
        const auto dump = dumps.find(rel);
        const CorpusDump expected = dump != dumps.end() ? dump->second : CorpusDump{"no dump", {}};

        formats::Rows rows;
        try {
            rows = formats::read_xls(formats::read_whole_file(path), path);
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(formats::quoted_name(path)), std::string::npos) << e.what();
            EXPECT_FALSE(expected.failure.empty()) << rel << ": we fail (" << e.what() << ") where the oracle reads it";
            std::printf("%s: %s\n", rel.c_str(), e.what());  // shows that the message is clear
            continue;
        }
        for (const auto& fact : kFactsWhereTheOracleFails)
            if (rel == fact.file) {
                ASSERT_GT(rows.size(), fact.row) << rel;
                ASSERT_GT(rows[fact.row].size(), fact.col) << rel;
                EXPECT_EQ(rows[fact.row][fact.col], Cell(std::string(fact.text))) << rel;
                ++facts_checked;
            }
        if (!expected.failure.empty()) continue;

        int reported = 0;
        std::size_t matched = 0;
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                const Cell& got = rows[r][c];
                const auto it = expected.cells.find({static_cast<int>(r), static_cast<int>(c)});
                std::string diff;
                if (it == expected.cells.end()) {
                    if (!formats::is_empty(got)) diff = "expected empty, got " + formats::describe(got);
                } else {
                    ++matched;
                    diff = mismatch(got, it->second.kind, it->second.value);
                }
                if (!diff.empty() && reported++ < 5) ADD_FAILURE() << rel << " (" << r << "," << c << "): " << diff;
            }
        EXPECT_EQ(matched, expected.cells.size()) << rel << ": cells the oracle has and we lack";
    }
    EXPECT_EQ(facts_checked, std::size(kFactsWhereTheOracleFails));
}

}  // namespace
