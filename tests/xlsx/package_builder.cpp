/*
 * Turns a list of named parts into the bytes of a zip archive, and supplies the parts of a minimal
 * workbook to start from. A test takes those parts, replaces, adds or drops some by name, and then
 * has them zipped through libzip by way of a temporary file. The list is a plain vector, so its
 * order is the order of the entries in the archive. Failures of libzip are thrown as
 * std::runtime_error.
 */
#include "package_builder.h"

#include <zip.h>

#include <algorithm>
#include <stdexcept>

#include "support/temp_dir.h"

namespace xlsx_test {

std::string zip_parts(const Parts& parts) {
    testing_support::TempDir dir("xlsx-build");
    const std::string path = dir / "p.zip";
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) throw std::runtime_error("zip_open failed");
    for (const auto& [name, content] : parts) {
        // The source does not copy the bytes, and the final 0 leaves them in the caller's hands.
        // libzip reads them only in zip_close, so `content` has to refer into `parts` itself and
        // not into a copy local to the loop.
        zip_source_t* src = zip_source_buffer(zip, content.data(), content.size(), 0);
        // A source that could not be made gives -1 as well, so one check covers both calls.
        // Without an overwrite flag, a name that occurs twice in `parts` is refused here.
        const zip_int64_t at = src ? zip_file_add(zip, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (at < 0) throw std::runtime_error("zip_file_add failed");
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(at), ZIP_CM_DEFLATE, 0);
    }
    // The archive is compressed and written here, so the file can be read back only after this
    // succeeds.
    if (zip_close(zip) != 0) throw std::runtime_error("zip_close failed");
    return testing_support::read_file(path);
}

// `sheet_data` goes in as it stands, without escaping, so a test can pass markup of its own,
// malformed included.
Parts workbook_parts(const std::string& sheet_data) {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // Tests index into this list: [2] is the workbook's relationships and [3] the worksheet. Keep
    // the order when adding parts.
    return {
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
         "</Relationships>"},
        {"xl/workbook.xml",
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" + rel + "\">"
         "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
         "<Relationship Id=\"rId3\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>"
         "</Relationships>"},
        {"xl/worksheets/sheet1.xml",
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + sheet_data +
             "</sheetData></worksheet>"},
        {"xl/sharedStrings.xml",
         "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
         "<si><t>zero</t></si><si><t>one</t></si></sst>"},
        // Style 1 is a built-in date, 2 a custom date-time, 3 a plain number format.
        {"xl/styles.xml",
         "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
         "<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd hh:mm\"/>"
         "<numFmt numFmtId=\"165\" formatCode=\"0.00\"/></numFmts>"
         "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/></cellXfs>"
         "</styleSheet>"},
    };
}

std::string one_number_package() {
    return zip_parts(workbook_parts("<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>"));
}

void set_part(Parts& parts, const std::string& name, const std::string& content) {
    for (auto& [n, c] : parts)
        if (n == name) {
            // Replacing in place keeps the indexes of the parts unchanged.
            c = content;
            return;
        }
    parts.emplace_back(name, content);
}

// A name that is not there changes nothing; otherwise the parts behind it move up by one.
void remove_part(Parts& parts, const std::string& name) {
    parts.erase(std::remove_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == name; }),
                parts.end());
}

}  // namespace xlsx_test
