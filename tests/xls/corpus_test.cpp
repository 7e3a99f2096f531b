// Every .xls of the shared corpus of real workbooks is read; where an
// independent reader (python3-xlrd) dumped the first sheet, our values match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "formats/file_io.h"
#include "formats/path.h"
#include "formats/xls/xls_reader.h"
#include "support/xlrd_read.h"

namespace {

namespace fs = std::filesystem;
using formats::Cell;

const std::string kCorpus = SHARED_DIR "/corpus";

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

struct Expected {
    std::string failure;  // set when the oracle itself could not read the file
    std::map<std::pair<int, int>, std::pair<char, std::string>> cells;
};

// The dumps of all `jsons`, by path, from one run of the converter.
std::map<std::string, Expected> load_expected(const std::vector<std::string>& jsons) {
    std::string command = "/usr/bin/python3 " + testing_support::shell_quote(SOURCE_DIR "/tests/xls/expected_lines.py");
    for (const auto& j : jsons) command += " " + testing_support::shell_quote(j);
    int status = 0;
    const std::string out = testing_support::run_command(command, &status);
    EXPECT_EQ(status, 0);
    std::map<std::string, Expected> all;
    Expected* e = nullptr;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string tag, row, col, kind, value;
        std::getline(f, tag, '\t');
        if (tag == "F") {
            std::getline(f, value);
            e = &all[value];
        } else if (tag == "X" && e) {
            std::getline(f, e->failure);
        } else if (tag == "C" && e) {
            std::getline(f, row, '\t');
            std::getline(f, col, '\t');
            std::getline(f, kind, '\t');
            std::getline(f, value);
            e->cells[{std::stoi(row), std::stoi(col)}] = {kind[0], value};
        }
    }
    return all;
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

// Empty when `got` is what the dump says.
std::string mismatch(const Cell& got, char kind, const std::string& value) {
    const auto num = [&] { return std::strtod(value.c_str(), nullptr); };
    bool same = false;
    switch (kind) {
        case 's': same = std::holds_alternative<std::string>(got) && escape(std::get<std::string>(got)) == value; break;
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

std::vector<std::string> corpus_files() {
    std::vector<std::string> files;
    for (const char* dir : {"calamine", "xlrd"})
        for (const auto& entry : fs::directory_iterator(formats::to_path(kCorpus + "/" + dir)))
            if (entry.path().extension() == ".xls") files.push_back(formats::from_path(entry.path()));
    std::sort(files.begin(), files.end());
    return files;
}

TEST(XlsCorpus, EveryFileReadsOrFailsClearlyAndMatchesTheOracle) {
    const auto files = corpus_files();
    ASSERT_GT(files.size(), 40u);
    const auto json_of = [](const std::string& rel) {
        std::string key = rel;
        std::replace(key.begin(), key.end(), '/', '_');
        return kCorpus + "/expected/" + key + ".json";
    };
    std::vector<std::string> jsons;
    for (const auto& path : files) {
        const std::string json = json_of(path.substr(kCorpus.size() + 1));
        if (fs::exists(formats::to_path(json))) jsons.push_back(json);
    }
    const auto dumps = load_expected(jsons);
    std::size_t facts_checked = 0;

    for (const auto& path : files) {
        const std::string rel = path.substr(kCorpus.size() + 1);
        const auto dump = dumps.find(json_of(rel));
        const Expected expected = dump != dumps.end() ? dump->second : Expected{"no dump", {}};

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
                    diff = mismatch(got, it->second.first, it->second.second);
                }
                if (!diff.empty() && reported++ < 5) ADD_FAILURE() << rel << " (" << r << "," << c << "): " << diff;
            }
        EXPECT_EQ(matched, expected.cells.size()) << rel << ": cells the oracle has and we lack";
    }
    EXPECT_EQ(facts_checked, std::size(kFactsWhereTheOracleFails));
}

}  // namespace
