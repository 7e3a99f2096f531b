// Every .xlsx and .xlsm of the shared corpus of real workbooks is read; where
// an independent reader (python3-openpyxl) dumped the first sheet, our values
// match it, apart from the differences listed below with their reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "formats/workbook_reader.h"
#include "support/corpus.h"
#include "support/xlrd_read.h"

namespace {

namespace fs = std::filesystem;
using formats::Cell;

using testing_support::CorpusDump;
using testing_support::DumpCell;
using testing_support::escape_dump_text;
const std::string& kCorpus = testing_support::kCorpusDir;

// Files where we knowingly differ from the dump, and why.
const std::map<std::string, std::string> kDifferences = {
    // openpyxl keeps the _xHHHH_ escape as literal text; Excel shows the
    // carriage return it stands for.
    {"calamine/has_x000D_.xlsx", "_x000D_ escape decoded"},
    {"calamine/has_x000D_inline.xlsx", "_x000D_ escape decoded"},
    // openpyxl keeps the XML whitespace around a <t> that lacks
    // xml:space="preserve"; Excel drops it, and so do we.
    {"calamine/whitespace_trim.xlsx", "unpreserved whitespace trimmed"},
};

bool same_number(double got, const std::string& want) {
    const double w = std::strtod(want.c_str(), nullptr);
    return got == w || std::fabs(got - w) <= 1e-9 * std::max(1.0, std::fabs(w));
}

bool matches(const Cell& got, const DumpCell& want) {
    switch (want.kind) {
        case 's':
            return std::holds_alternative<std::string>(got) && escape_dump_text(std::get<std::string>(got)) == want.value;
        case 'n': return std::holds_alternative<double>(got) && same_number(std::get<double>(got), want.value);
        // openpyxl rounds times to the microsecond, hence the tolerance.
        case 'd':
            return std::holds_alternative<formats::DateTime>(got) &&
                   std::fabs(std::get<formats::DateTime>(got).serial - std::strtod(want.value.c_str(), nullptr)) < 1e-8;
        case 'b': return std::holds_alternative<bool>(got) && std::get<bool>(got) == (want.value == "1");
        case 'e':
            return std::holds_alternative<formats::CellError>(got) &&
                   formats::error_text(std::get<formats::CellError>(got).code) == want.value;
    }
    return false;
}

TEST(XlsxCorpus, EveryWorkbookReadsOrFailsClearlyAndMatchesTheOracle) {
    SKIP_WITHOUT_PYTHON_READERS();
    const auto files = testing_support::corpus_files({".xlsx", ".xlsm"});
    ASSERT_GT(files.size(), 50u);
    const auto dumps = testing_support::load_corpus_dumps(files);
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        formats::Rows rows;
        std::string failure;
        try {
            rows = formats::read_first_sheet(kCorpus + "/" + file);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (!failure.empty()) {
            // A failure must be ours, in Chinese, naming the file.
            const std::string name = fs::path(file).filename().string();
            EXPECT_NE(failure.find("“" + name + "”"), std::string::npos) << failure;
        }
        const auto dump = dumps.find(file);
        if (dump == dumps.end()) continue;
        const CorpusDump& expected = dump->second;
        if (!expected.failure.empty()) continue;  // the oracle failed; ours must just read or fail clearly
        EXPECT_EQ(failure, "") << "the oracle read this file";
        if (kDifferences.count(file)) continue;

        std::set<std::pair<int, int>> seen;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                const Cell& got = rows[r][c];
                if (formats::is_empty(got)) continue;
                const auto key = std::make_pair(static_cast<int>(r), static_cast<int>(c));
                seen.insert(key);
                const auto it = expected.cells.find(key);
                if (it == expected.cells.end()) {
                    ADD_FAILURE() << "(" << r << "," << c << ") we read " << formats::describe(got) << ", dump has none";
                } else if (!matches(got, it->second)) {
                    ADD_FAILURE() << "(" << r << "," << c << ") we read " << formats::describe(got) << ", dump has "
                                  << it->second.kind << " " << it->second.value;
                }
            }
        }
        for (const auto& [key, cell] : expected.cells)
            if (!seen.count(key))
                ADD_FAILURE() << "(" << key.first << "," << key.second << ") dump has " << cell.kind << " "
                              << cell.value << ", we read nothing";
        // Rows run to the last row that holds a value, each row to its last value.
        if (!rows.empty()) {
            EXPECT_FALSE(rows.back().empty());
        }
        for (const auto& row : rows) {
            if (!row.empty()) {
                EXPECT_FALSE(formats::is_empty(row.back()));
            }
        }
    }
}

}  // namespace
