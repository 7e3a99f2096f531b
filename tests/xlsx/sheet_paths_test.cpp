// The worksheet reader takes rows and cells written in their usual shapes
// straight from the input and walks the XML token by token for anything
// else. Both ways must read alike; every worksheet of the corpus's packages,
// read once each way, holds them to it.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "formats/file_io.h"
#include "formats/xlsx/shared_strings.h"
#include "formats/xlsx/sheet_part.h"
#include "formats/xlsx/xml_scanner.h"
#include "support/corpus.h"
#include "support/rows_text.h"

namespace {

using formats::Cell;
using formats::Row;
using formats::Rows;

struct Entry {
    std::string name;
    std::string data;
};

// Every entry of the zip in `bytes` that libzip can inflate; none when it is no zip.
std::vector<Entry> zip_entries(const std::string& bytes) {
    std::vector<Entry> entries;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) return entries;
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!zip) {
        zip_source_free(source);
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(zip, i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) continue;
        zip_file_t* file = zip_fopen_index(zip, i, 0);
        if (!file) continue;
        std::string data(stat.size, '\0');
        const zip_int64_t got = zip_fread(file, data.data(), data.size());
        zip_fclose(file);
        if (got == static_cast<zip_int64_t>(data.size())) entries.push_back({stat.name, std::move(data)});
    }
    zip_discard(zip);
    return entries;
}

bool ends_with_lower(std::string name, std::string_view suffix) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.ends_with(suffix);
}

bool is_worksheet(const std::string& name) {
    return name.find("worksheets/") != std::string::npos && name.find("_rels") == std::string::npos &&
           ends_with_lower(name, ".xml");
}

// The rows, or the failure as its kind and message.
struct Outcome {
    Rows rows;
    std::string failure;
};

Outcome read_sheet(const std::string& xml, const formats::xlsx::SharedStrings& strings, bool usual_shapes) {
    formats::xlsx::SheetContext context{&strings, nullptr, false};
    context.usual_shapes = usual_shapes;
    Outcome outcome;
    try {
        outcome.rows = formats::xlsx::parse_sheet(xml, context);
    } catch (const std::exception& e) {
        outcome.failure = std::string(typeid(e).name()) + ": " + e.what();
    }
    return outcome;
}

}  // namespace

TEST(XlsxSheetPaths, TokenWalkReadsEveryCorpusSheetAsTheUsualShapesDo) {
    std::size_t sheets = 0, cells = 0;
    for (const auto& file : testing_support::corpus_files({".xlsx", ".xlsm"})) {
        const auto entries = zip_entries(formats::read_whole_file(testing_support::kCorpusDir + "/" + file));
        formats::xlsx::SharedStrings strings;
        for (const Entry& e : entries) {
            if (!ends_with_lower(e.name, "sharedstrings.xml")) continue;
            try {
                strings = formats::xlsx::parse_shared_strings(e.data);
            } catch (const formats::xlsx::XmlError&) {
                // Left empty: shared-string cells then fail alike both ways.
            }
        }
        for (const Entry& e : entries) {
            if (!is_worksheet(e.name)) continue;
            SCOPED_TRACE(file + " " + e.name);
            const Outcome usual = read_sheet(e.data, strings, true);
            const Outcome tokens = read_sheet(e.data, strings, false);
            EXPECT_EQ(usual.failure, tokens.failure);
            EXPECT_EQ(testing_support::first_difference(usual.rows, tokens.rows, "usual shapes", "tokens"), "");
            ++sheets;
            for (const Row& row : usual.rows) cells += row.size();
        }
    }
    // The comparison means something only over a fair share of real sheets.
    EXPECT_GT(sheets, 80u);
    EXPECT_GT(cells, 2500u);
}
