#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/cell.h"
#include "formats/cell_sink.h"
#include "formats/workbook_sheets.h"

namespace formats {

// First worksheet of an Office Open XML package (Transitional or Strict).
// `name` is the file's path, used only in messages.
Rows read_xlsx(std::string_view bytes, const std::string& name);
// The same, handing each cell to `sink` as it is read.
void read_xlsx(std::string_view bytes, const std::string& name, CellSink& sink, const ReadLimits& limits);

namespace xlsx {

// Every sheet of a package, each readable on its own. `bytes` and `name`
// must outlive the object. Throws as read_xlsx() does for a package that
// holds no readable workbook; a sheet's own part fails only when read.
class SheetPackage {
public:
    SheetPackage(std::string_view bytes, const std::string& name);
    ~SheetPackage();
    const std::vector<SheetInfo>& sheets() const { return sheets_; }
    // The sheet read_xlsx() reads, when there is one.
    std::optional<std::size_t> first_sheet() const;
    // Reads sheets()[index], a worksheet.
    void read(std::size_t index, CellSink& sink, const ReadLimits& limits);

private:
    struct Reader;
    std::unique_ptr<Reader> reader_;
    std::vector<SheetInfo> sheets_;
    std::vector<std::string> parts_;
};

}  // namespace xlsx

}  // namespace formats
