#pragma once
// The corpus of real workbooks, and the first-sheet values an
// independent reader (python3-xlrd for .xls, python3-openpyxl for .xlsx)
// dumped from them, for the corpus tests to compare against.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

inline const std::string kCorpusDir = SOURCE_DIR "/tests/corpus";

// The corpus files whose extension is one of `extensions` (".xls"), relative
// to kCorpusDir ("calamine/x.xls"), sorted.
std::vector<std::string> corpus_files(const std::vector<std::string>& extensions);

struct DumpCell {
    char kind;          // s text, n number, b boolean, e error, d date (1900-system serial)
    std::string value;  // text as escape_dump_text() gives it
};

struct CorpusDump {
    std::string failure;  // set when the oracle itself could not read the file
    std::map<std::pair<int, int>, DumpCell> cells;
};

// The dumps of those `files` (as corpus_files() names them) that have one,
// keyed by file; a file without a dump is absent.
std::map<std::string, CorpusDump> load_corpus_dumps(const std::vector<std::string>& files);

// Text as the dump shows it: backslash, tab, CR and LF escaped.
std::string escape_dump_text(const std::string& s);

}  // namespace testing_support
