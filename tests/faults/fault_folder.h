#pragma once
// A folder of inputs for one kind of merge, inside a fresh temporary folder,
// plus the checks every fault test makes afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/merge_options.h"
#include "formats/cell.h"
#include "support/temp_dir.h"

namespace faults {

enum class Kind { Csv, Stacked, Sheets };

std::string kind_name(Kind kind);
// ".csv" for the CSV merge, ".xls" for the workbook merges.
std::string input_extension(Kind kind);
// Runs the merge of `kind` on `folder` with one header row.
void merge(Kind kind, const std::string& folder, const MergeOptions& options = {});

// A header and `count` rows, different for input 0 and input 1.
formats::Rows input_rows(int which, int count = 3);

void write_csv(const std::string& path, const formats::Rows& rows);
void write_xls(const std::string& path, const formats::Rows& rows);

// "合并表.xls" stands in place before each fault; its bytes must survive.
inline const std::string kEarlierResult = "an earlier result, kept byte for byte";

class FaultFolder : public ::testing::Test {
protected:
    FaultFolder();

    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    std::string output() const { return path("合并表.xls"); }
    // "a" and "b" with the extension of `kind`, written in its format.
    void put_inputs(Kind kind, int rows_each = 3);

    testing_support::TempDir tmp_{"tamsorel-faults"};
    std::string folder_;
};

}  // namespace faults
