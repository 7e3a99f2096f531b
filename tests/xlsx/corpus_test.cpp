// Every .xlsx and .xlsm of the shared corpus of real workbooks is read; where
// an independent reader (python3-openpyxl) dumped the first sheet, our values
// match it, apart from the differences listed below with their reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "formats/workbook_reader.h"
#include "support/xlrd_read.h"

namespace {

namespace fs = std::filesystem;
using formats::Cell;

const std::string kCorpus = SHARED_DIR "/corpus";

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

struct ExpectedCell {
    char kind;
    std::string value;
};
struct Expected {
    std::string failure;  // the oracle itself could not read the file
    std::map<std::pair<int, int>, ExpectedCell> cells;
};

Expected load_expected(const std::string& json) {
    int status = 0;
    const std::string out = testing_support::run_command(
        "/usr/bin/python3 " + testing_support::shell_quote(SOURCE_DIR "/tests/xlsx/expected_cells.py") + " " +
            testing_support::shell_quote(json),
        &status);
    EXPECT_EQ(status, 0) << json;
    Expected e;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("X\t", 0) == 0) {
            e.failure = line.substr(2);
            continue;
        }
        std::istringstream f(line);
        std::string tag, row, col, kind, value;
        std::getline(f, tag, '\t');
        std::getline(f, row, '\t');
        std::getline(f, col, '\t');
        std::getline(f, kind, '\t');
        std::getline(f, value);
        e.cells[{std::stoi(row), std::stoi(col)}] = {kind[0], value};
    }
    return e;
}

std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

bool same_number(double got, const std::string& want) {
    const double w = std::strtod(want.c_str(), nullptr);
    return got == w || std::fabs(got - w) <= 1e-9 * std::max(1.0, std::fabs(w));
}

bool matches(const Cell& got, const ExpectedCell& want) {
    switch (want.kind) {
        case 's': return std::holds_alternative<std::string>(got) && escape(std::get<std::string>(got)) == want.value;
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

std::vector<std::string> corpus_files() {
    std::vector<std::string> out;
    for (const char* folder : {"calamine", "xlrd"}) {
        for (const auto& entry : fs::directory_iterator(kCorpus + "/" + folder)) {
            const auto ext = entry.path().extension().string();
            if (ext == ".xlsx" || ext == ".xlsm") out.push_back(std::string(folder) + "/" + entry.path().filename().string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string dump_name(std::string file) {
    std::replace(file.begin(), file.end(), '/', '_');
    return kCorpus + "/expected/" + file + ".json";
}

TEST(XlsxCorpus, EveryWorkbookReadsOrFailsClearlyAndMatchesTheOracle) {
    const auto files = corpus_files();
    ASSERT_GT(files.size(), 50u);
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
        if (!fs::exists(dump_name(file))) continue;
        const Expected expected = load_expected(dump_name(file));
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
