#include "engine/sheet_rows.h"

#include <algorithm>
#include <stdexcept>

#include "formats/file_io.h"

namespace engine_detail {

std::string too_many_rows(const std::string& path) {
    return formats::quoted_name(path) + " 合并后的行数超过 .xls 格式上限 " + std::to_string(formats::kXlsMaxRows) + " 行";
}

std::string too_many_columns(const std::string& path, std::size_t r) {
    return formats::quoted_name(path) + " 第 " + std::to_string(r + 1) + " 行超过 .xls 格式上限 " +
           std::to_string(formats::kXlsMaxCols) + " 列";
}

std::string cell_failure(const std::string& path, std::size_t r, std::size_t c, const char* why) {
    return formats::quoted_name(path) + " 第 " + std::to_string(r + 1) + " 行第 " + std::to_string(c + 1) + " 列：" + why;
}

std::size_t header_rows_to_drop(std::size_t count, int n, long long running_rows) {
    if (running_rows == 0) return 0;
    if (n >= 0) return std::min(count, static_cast<std::size_t>(n));
    const auto keep = static_cast<std::size_t>(-static_cast<long long>(n));
    return count > keep ? count - keep : 0;
}

void write_rows(formats::XlsSheet& sheet, const formats::Rows& rows, std::size_t first, std::uint32_t out_row,
                const std::string& path) {
    for (std::size_t r = first; r < rows.size(); ++r)
        if (rows[r].size() > formats::kXlsMaxCols) throw std::runtime_error(too_many_columns(path, r));
    for (std::size_t r = first; r < rows.size(); ++r, ++out_row) {
        const formats::Row& row = rows[r];
        for (std::size_t c = 0; c < row.size(); ++c) {
            try {
                sheet.write(out_row, static_cast<std::uint32_t>(c), row[c]);
            } catch (const std::runtime_error& e) {
                // The writer knows the cell, not the file it came from.
                throw std::runtime_error(cell_failure(path, r, c, e.what()));
            }
        }
    }
}

}  // namespace engine_detail
