/*
 * Each function joins the quoted file name to a fixed sentence and throws, so a caller such as
 * find_streams can use a value right after its check.
 */
#include "formats/xls/xls_errors.h"

#include <stdexcept>

#include "formats/file_io.h"

namespace formats::xls {

void fail_corrupt(const std::string& name) {
    throw std::runtime_error(quoted_name(name) + " 已损坏或不完整，无法读取");
}

void fail_no_worksheet(const std::string& name) {
    throw std::runtime_error(quoted_name(name) + " 中没有工作表");
}

void fail_no_workbook_stream(const std::string& name) {
    throw std::runtime_error(quoted_name(name) + " 里找不到 Excel 工作簿数据：它不是 Excel 工作簿，或已损坏");
}

// The reader calls this for BIFF version 2 or lower; 3 and 4 are still read.
void fail_too_old(const std::string& name) {
    throw std::runtime_error(quoted_name(name) + " 是 Excel 2.x 的旧格式工作簿，无法读取，请先用 Excel 另存为新格式");
}

}  // namespace formats::xls
