#pragma once
// Hand-built .xls files for tests: BIFF records, a workbook stream with its
// BOUNDSHEET offsets filled in, and a Compound File around it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace biff {

std::string u8(unsigned v);
std::string u16(unsigned v);
std::string u32(std::uint32_t v);
std::string f64(double v);

std::string record(unsigned type, const std::string& data);

// Cell records; the cell header is row, column, XF index.
std::string number(unsigned row, unsigned col, double v, unsigned xf = 0);
std::string rk(unsigned row, unsigned col, std::uint32_t rk, unsigned xf = 0);
std::string label_sst(unsigned row, unsigned col, std::uint32_t index, unsigned xf = 0);
std::string label8(unsigned row, unsigned col, const std::string& latin1, unsigned xf = 0);  // BIFF8, 8-bit chars
std::string label5(unsigned row, unsigned col, const std::string& bytes, unsigned xf = 0);   // BIFF5, code page bytes
std::string blank(unsigned row, unsigned col, unsigned xf = 0);
// FORMULA with a cached result: 8 raw result bytes.
std::string formula(unsigned row, unsigned col, const std::string& result8, unsigned xf = 0);
std::string formula_number(unsigned row, unsigned col, double v, unsigned xf = 0);
// Non-number results: kind 0 string (a STRING record follows), 1 boolean, 2 error, 3 empty string.
std::string formula_special(unsigned row, unsigned col, unsigned kind, unsigned value = 0);

// A BIFF8 Unicode string body: 2-byte count, option byte, characters.
std::string ustr8(const std::string& latin1);

// XF record whose number format is `format_id` (BIFF8 and BIFF5 share the layout's start).
std::string xf(unsigned format_id);
std::string format8(unsigned id, const std::string& code);

struct Sheet {
    std::uint8_t type = 0;  // 0 worksheet, 2 chart, 6 VB module
    std::vector<std::string> records;  // between the sheet's BOF and EOF
};

struct Book {
    int biff = 8;
    std::vector<std::string> globals;  // between the globals' BOF and the BOUNDSHEET records
    std::vector<Sheet> sheets;
    // The whole workbook stream.
    std::string stream() const;
};

// A Compound File holding the named streams.
std::string compound_file(const std::vector<std::pair<std::string, std::string>>& streams);
// The usual case: one "Workbook" (BIFF8) or "Book" (BIFF5) stream.
std::string xls_file(const Book& book);

}  // namespace biff
