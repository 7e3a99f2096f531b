#include "engine/output.h"

#include "formats/xls_writer.h"
#include "formats/xlsx_writer.h"

namespace engine_detail {

Output::Output(bool xlsx) {
    if (xlsx) book_ = std::make_unique<formats::XlsxWorkbook>();
    else book_ = std::make_unique<formats::XlsWorkbook>();
}

OutputSheet& Output::add_sheet(const std::string& name) {
    return sheets_.emplace_back(book_->add_sheet(name), book_->limits());
}

OutputSheet& Output::add_sheet_named_after(std::string_view wanted) {
    return sheets_.emplace_back(book_->add_sheet_named_after(wanted), book_->limits());
}

OutputFormat Output::format(std::string_view code) {
    const formats::FormatId id = book_->number_format(code);
    if (id == formats::kGeneralFormat) return {};
    return {id, std::string(code)};
}

void Output::save(const std::string& path) {
    for (const OutputSheet& sheet : sheets_) sheet.set_widths();
    book_->save(path);
}

}  // namespace engine_detail
