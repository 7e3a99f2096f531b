/*
 * Wraps the workbook writer for the chosen kind and pairs each sheet it adds with an OutputSheet
 * that measures what is written. Number formats are asked of the writer once per code and then
 * shared. save() comes after the last cell, since the column widths are handed over there.
 */
#include "engine/output.h"

#include "formats/xls_writer.h"
#include "formats/xlsx_writer.h"

namespace engine_detail {

Output::Output(formats::OutputKind kind, const std::string& target) {
    switch (kind) {
        case formats::OutputKind::Xls: book_ = formats::make_xls_workbook(); break;
        case formats::OutputKind::Xlsx: book_ = formats::make_xlsx_workbook(target); break;
    }
}

OutputSheet& Output::add_sheet(const std::string& name) {
    return sheets_.emplace_back(book_->add_sheet(name), book_->limits());
}

OutputSheet& Output::add_sheet_named_after(std::string_view wanted) {
    return sheets_.emplace_back(book_->add_sheet_named_after(wanted), book_->limits());
}

const OutputFormat& Output::format(std::string_view code) {
    if (last_format_ && last_format_->first == code) return last_format_->second;
    auto found = formats_.find(std::string(code));
    if (found == formats_.end()) {
        const formats::FormatId id = book_->number_format(code);
        found = formats_.emplace(std::string(code), id == formats::kGeneralFormat ? OutputFormat{}
                                                                                : OutputFormat{id, formats::FormatMeasure(code)})
                    .first;
    }
    // An unordered_map does not move its elements when it grows, so this pointer and the reference
    // returned stay valid as more codes are added.
    last_format_ = &*found;
    return found->second;
}

void Output::save(const std::string& path) {
    for (const OutputSheet& sheet : sheets_) sheet.set_widths();
    book_->save(path);
}

}  // namespace engine_detail
