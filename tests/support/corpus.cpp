/*
 * Finds the corpus workbooks and loads the values dumped from them. corpus_files() lists names
 * relative to kCorpusDir, and load_corpus_dumps() maps those names to dump paths, passes the paths
 * to one Python run and parses the tab-separated lines it prints. Cell text stays escaped in the
 * result, so a test passes its own text through escape_dump_text() before comparing.
 */
#include "support/corpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "formats/path.h"
#include "support/xlrd_read.h"

namespace testing_support {

namespace {

// "calamine/x.xls" becomes kCorpusDir + "/expected/calamine_x.xls.json": flattening the slash
// keeps the dumps of both folders in one.
std::string dump_path(std::string file) {
    std::replace(file.begin(), file.end(), '/', '_');
    return kCorpusDir + "/expected/" + file + ".json";
}

}  // namespace

std::vector<std::string> corpus_files(const std::vector<std::string>& extensions) {
    std::vector<std::string> files;
    for (const char* folder : {"calamine", "xlrd"})
        for (const auto& entry : std::filesystem::directory_iterator(formats::to_path(kCorpusDir + "/" + folder))) {
            // The extension keeps its dot and is compared exactly, so ".XLS" is not found by
            // ".xls".
            const std::string ext = formats::from_path(entry.path().extension());
            if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end())
                files.push_back(std::string(folder) + "/" + formats::from_path(entry.path().filename()));
        }
    // Directory iteration has no specified order; sorting gives tests the same sequence on every
    // machine.
    std::sort(files.begin(), files.end());
    return files;
}

// One run of the converter for all dumps: starting python once per file
// would cost more than the reading it checks.
std::map<std::string, CorpusDump> load_corpus_dumps(const std::vector<std::string>& files) {
    // The script's F lines name a dump by its path; this map leads back to the corpus file.
    std::map<std::string, std::string> file_of_dump;
    std::string command = "/usr/bin/python3 " + shell_quote(SOURCE_DIR "/tests/support/corpus_dump.py");
    for (const auto& file : files) {
        const std::string json = dump_path(file);
        if (!std::filesystem::exists(formats::to_path(json))) continue;
        file_of_dump[json] = file;
        command += " " + shell_quote(json);
    }
    std::map<std::string, CorpusDump> all;
    if (file_of_dump.empty()) return all;
    int status = 0;
    const std::string out = run_command(command, &status);
    EXPECT_EQ(status, 0);

    // Points into `all`, whose map nodes stay put as more files are added. It is null until the
    // first F line, so X and C lines before that are ignored.
    CorpusDump* dump = nullptr;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string tag, row, col, kind, value;
        std::getline(fields, tag, '\t');
        if (tag == "F") {
            std::getline(fields, value);
            dump = &all[file_of_dump[value]];
        } else if (tag == "X" && dump) {
            std::getline(fields, dump->failure);
        } else if (tag == "C" && dump) {
            std::getline(fields, row, '\t');
            std::getline(fields, col, '\t');
            std::getline(fields, kind, '\t');
            std::getline(fields, value);
            // "C", "2", "0", "n", "1.5" split by tabs become cells[{2, 0}] = {'n', "1.5"}. The
            // value is read to the end of the line, still escaped.
            dump->cells[{std::stoi(row), std::stoi(col)}] = {kind[0], value};
        }
    }
    return all;
}

// The backslash is escaped too, so a real tab (\t) and a typed backslash followed by t (\\t) stay
// distinct.
std::string escape_dump_text(const std::string& s) {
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

}  // namespace testing_support
