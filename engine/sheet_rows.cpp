#include "engine/sheet_rows.h"

#include <stdexcept>

#include "formats/file_io.h"

namespace engine_detail {

std::string too_many_rows(const std::string& path) {
    return formats::quoted_name(path) + " 合并后的行数超过 .xls 格式上限 " + std::to_string(formats::kXlsMaxRows) + " 行";
}

void write_rows(formats::XlsSheet& sheet, const formats::Rows& rows, std::size_t first, std::uint32_t out_row,
                const std::string& path) {
    for (std::size_t r = first; r < rows.size(); ++r)
        if (rows[r].size() > formats::kXlsMaxCols)
            throw std::runtime_error(formats::quoted_name(path) + " 第 " + std::to_string(r + 1) + " 行超过 .xls 格式上限 " +
                                     std::to_string(formats::kXlsMaxCols) + " 列");
    for (std::size_t r = first; r < rows.size(); ++r, ++out_row) {
        const formats::Row& row = rows[r];
        for (std::size_t c = 0; c < row.size(); ++c) {
            try {
                sheet.write(out_row, static_cast<std::uint32_t>(c), row[c]);
            } catch (const std::runtime_error& e) {
                // The writer knows the cell, not the file it came from.
                throw std::runtime_error(formats::quoted_name(path) + " 第 " + std::to_string(r + 1) + " 行第 " +
                                         std::to_string(c + 1) + " 列：" + e.what());
            }
        }
    }
}

}  // namespace engine_detail
