// Writes COUNT workbooks of 200 rows x 6 columns into FOLDER, each with Agile
// encryption (SHA-512, AES-256) under PASSWORD and a password hash of SPIN
// rounds (Excel's own: 100000).
// Usage: make_encrypted_books FOLDER COUNT PASSWORD SPIN
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "crypto/encrypt_fixture.h"
#include "formats/utf16.h"
#include "xlsx/package_builder.h"

namespace {

std::string sheet_cells(int book) {
    std::string cells;
    for (int r = 1; r <= 200; ++r) {
        cells += "<row r=\"" + std::to_string(r) + "\">";
        for (int c = 0; c < 6; ++c) {
            std::string ref(1, static_cast<char>('A' + c));
            ref += std::to_string(r);
            if (c % 2 == 0)
                cells += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>客户" + std::to_string(book * 1000 + r) +
                         "</t></is></c>";
            else cells += "<c r=\"" + ref + "\"><v>" + std::to_string(r * 10 + c) + ".5</v></c>";
        }
        cells += "</row>";
    }
    return cells;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: make_encrypted_books FOLDER COUNT PASSWORD SPIN\n";
        return 2;
    }
    const std::string folder = argv[1];
    const int count = std::atoi(argv[2]);
    std::u16string password;
    formats::utf8_to_utf16(argv[3], password);
    const auto spin = static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10));
    for (int i = 0; i < count; ++i) {
        const std::string zip = xlsx_test::zip_parts(xlsx_test::workbook_parts(sheet_cells(i)));
        std::ofstream(folder + "/工资" + std::to_string(i + 1) + ".xlsx", std::ios::binary)
            << crypto_test::encrypt_agile(zip, password, crypto_test::AgileHash::Sha512, spin);
    }
    return 0;
}
