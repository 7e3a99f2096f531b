#include "faults/fault_folder.h"

#include <filesystem>
#include <stdexcept>

#include "engine/excel_merge.h"
#include "formats/path.h"
#include "formats/xls_writer.h"

namespace faults {

std::string kind_name(Kind kind) {
    switch (kind) {
        case Kind::Csv: return "Csv";
        case Kind::Stacked: return "Stacked";
        case Kind::Sheets: return "Sheets";
    }
    return "?";
}

std::string input_extension(Kind kind) { return kind == Kind::Csv ? ".csv" : ".xls"; }

void merge(Kind kind, const std::string& folder, const MergeOptions& options) {
    excel_merge m(folder, options);
    switch (kind) {
        case Kind::Csv: m.workbook_csv_merge(1); break;
        case Kind::Stacked: m.workbook_merge(1); break;
        case Kind::Sheets: m.workbook_sheets_merge(); break;
    }
}

formats::Rows input_rows(int which, int count) {
    formats::Rows rows{{std::string("姓名"), std::string("金额")}};
    for (int i = 1; i <= count; ++i)
        rows.push_back({std::string(which == 0 ? "张三" : "李四") + std::to_string(i), std::to_string(i * 10)});
    return rows;
}

void write_csv(const std::string& path, const formats::Rows& rows) {
    std::string text;
    for (const auto& row : rows) {
        for (std::size_t j = 0; j < row.size(); ++j) text += (j ? "," : "") + std::get<std::string>(row[j]);
        text += "\r\n";
    }
    testing_support::write_file(path, text);
}

void write_xls(const std::string& path, const formats::Rows& rows) {
    const auto book = formats::make_xls_workbook();
    formats::SheetWriter& sheet = book->add_sheet("Sheet1");
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j)
            sheet.write(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j), rows[i][j]);
    book->save(path);
}

FaultFolder::FaultFolder() : folder_(tmp_ / "数据") {
    std::filesystem::create_directory(formats::to_path(folder_));
}

void FaultFolder::put_inputs(Kind kind, int rows_each) {
    for (int which = 0; which < 2; ++which) {
        const std::string name = path((which == 0 ? "a" : "b") + input_extension(kind));
        if (kind == Kind::Csv)
            write_csv(name, input_rows(which, rows_each));
        else
            write_xls(name, input_rows(which, rows_each));
    }
}

}  // namespace faults
