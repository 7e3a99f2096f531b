// Stub so that the tree links; the BIFF8 writer replaces it.
#include <stdexcept>

#include "formats/xls_writer.h"

namespace formats {
struct XlsWorkbook::Impl {};
XlsWorkbook::XlsWorkbook() : impl_(std::make_unique<Impl>()) {}
XlsWorkbook::~XlsWorkbook() = default;
XlsSheet& XlsWorkbook::add_sheet(const std::string&) { throw std::runtime_error("not built yet"); }
void XlsWorkbook::save(const std::string&) const { throw std::runtime_error("not built yet"); }
void XlsSheet::write(std::uint32_t, std::uint32_t, const Cell&) { throw std::runtime_error("not built yet"); }
}  // namespace formats
