// Times reading the rows of every XML Spreadsheet document in a folder, the
// files already in memory: once as a merge reads them (the scanner, or the
// HTML parser where the scanner declines) and once through the HTML parser
// alone, so the reader's share of a merge can be seen apart from the rest.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/file_io.h"
#include "formats/ssml/ssml_paths.h"
#include "formats/ssml/ssml_reader.h"

namespace {

template <typename Read>
double seconds(const std::vector<std::string>& texts, Read read, std::size_t& rows) {
    const auto start = std::chrono::steady_clock::now();
    rows = 0;
    for (const std::string& text : texts) rows += read(text).size();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_ssml_read FOLDER [--no-html]\n");
        return 2;
    }
    try {
        std::vector<std::string> texts;
        for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
            if (entry.path().extension() == ".xls" && entry.path().filename() != "合并表.xls")
                texts.push_back(formats::read_whole_file(entry.path().string()));
        std::size_t read_rows = 0, html_rows = 0;
        const double read = seconds(texts, [](const std::string& t) { return formats::read_ssml_rows(t, "b.xls"); },
                                    read_rows);
        if (argc > 2 && std::string(argv[2]) == "--no-html") {
            // Repeated, for a profile of the reading alone.
            for (int i = 0; i < 4; ++i) seconds(texts, [](const std::string& t) { return formats::read_ssml_rows(t, "b.xls"); }, read_rows);
            std::printf("%zu documents, %zu rows\nread_ssml_rows: %.3f s\n", texts.size(), read_rows, read);
            return 0;
        }
        const double html = seconds(
            texts, [](const std::string& t) { return formats::ssml::rows_via_html(t, "b.xls"); }, html_rows);
        std::printf("%zu documents, %zu rows\nread_ssml_rows: %.3f s\nHTML parser alone: %.3f s (%.1fx)\n",
                    texts.size(), read_rows, read, html, html / read);
        return read_rows == html_rows ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
