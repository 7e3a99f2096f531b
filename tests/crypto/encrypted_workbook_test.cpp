// Encrypted workbooks: every kind Excel writes opens with the right password,
// Excel's built-in one without asking; refusals say which file and why; and
// the fixtures are held against python3-msoffcrypto-tool.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crypto/encrypt_fixture.h"
#include "formats/crypto/cores.h"
#include "formats/crypto/unlock.h"
#include "formats/workbook_reader.h"
#include "formats/xls_writer.h"
#include "support/failure_of.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"
#include "xlsx/package_builder.h"

namespace {

using crypto_test::BiffEncryption;
using formats::Rows;
using testing_support::failure_of;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Gives its passwords in order, then stops (or cancels), and records what
// the reader asked and which password opened the file.
class ListedPasswords : public formats::PasswordSource {
public:
    explicit ListedPasswords(std::vector<std::string> passwords, bool cancel = false)
        : passwords_(std::move(passwords)), cancel_(cancel) {}

    Answer next_password(const std::string&, int refused) override {
        asked.push_back(refused);
        if (static_cast<std::size_t>(refused) < passwords_.size())
            return {formats::Password(passwords_[static_cast<std::size_t>(refused)]), false};
        return {std::nullopt, cancel_};
    }
    void opened(const std::string&, const formats::Password& password) override {
        opened_with = std::string(password.text());
    }

    std::vector<int> asked;
    std::string opened_with;

private:
    std::vector<std::string> passwords_;
    bool cancel_;
};

// The same, but with the passwords at hand, as a list given up front is: a
// reader may take the first ahead.
class GivenPasswords : public ListedPasswords {
public:
    using ListedPasswords::ListedPasswords;
    bool answers_unasked(const std::string&, int) const override { return true; }
};

// Narrows the process to one core while it lives.
class OneCore {
public:
#ifdef _WIN32
    OneCore() {
        DWORD_PTR system = 0;
        GetProcessAffinityMask(GetCurrentProcess(), &saved_, &system);
        SetProcessAffinityMask(GetCurrentProcess(), saved_ & (~saved_ + 1));  // its lowest core
    }
    ~OneCore() { SetProcessAffinityMask(GetCurrentProcess(), saved_); }

private:
    DWORD_PTR saved_ = 0;
#else
    OneCore() {
        sched_getaffinity(0, sizeof saved_, &saved_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &one);
                break;
            }
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneCore() { sched_setaffinity(0, sizeof saved_, &saved_); }

private:
    cpu_set_t saved_;
#endif
};

const std::string kChosen = "工资表2024";
const std::u16string kChosen16 = u"工资表2024";

// Enough rows that the workbook stream spans several 1024-byte RC4 blocks,
// and shared strings that only read right when the SST decrypts right.
Rows sample_rows() {
    Rows rows{{std::string("姓名"), std::string("工资"), std::string("日期")}};
    for (int i = 0; i < 120; ++i)
        rows.push_back({std::string("员工") + std::to_string(i), 3000.5 + i, formats::DateTime{45000.0 + i}});
    return rows;
}

std::string plain_xls(const TempDir& dir) {
    const auto book_owned = formats::make_xls_workbook();
    auto& book = *book_owned;
    auto& sheet = book.add_sheet("工资");
    const Rows rows = sample_rows();
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            sheet.write(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c), rows[r][c]);
    book.save(dir / "plain.xls");
    return read_file(dir / "plain.xls");
}

std::string plain_xlsx() {
    std::string cells;
    for (int r = 1; r <= 50; ++r)
        cells += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
                 "\" t=\"inlineStr\"><is><t>客户" + std::to_string(r) + "</t></is></c><c r=\"B" +
                 std::to_string(r) + "\"><v>" + std::to_string(r * 10) + "</v></c></row>";
    return xlsx_test::zip_parts(xlsx_test::workbook_parts(cells));
}

Rows xlsx_rows() {
    Rows rows;
    for (int r = 1; r <= 50; ++r) rows.push_back({std::string("客户") + std::to_string(r), double(r * 10)});
    return rows;
}

const std::vector<std::pair<const char*, BiffEncryption>> kBiffKinds = {
    {"XOR", BiffEncryption::Xor},
    {"RC4", BiffEncryption::Rc4},
    {"RC4 CryptoAPI", BiffEncryption::CryptoApiRc4},
    {"RC4 CryptoAPI 40-bit", BiffEncryption::CryptoApiRc4With40BitKey},
};

TEST(EncryptedXls, EveryKindOpensWithExcelsBuiltInPasswordOrTheOneGiven) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    const std::string plain = plain_xls(dir);
    const Rows expected = formats::read_first_sheet(dir / "plain.xls");
    ASSERT_EQ(expected, sample_rows());
    const Rows xlrd_rows = testing_support::read_with_xlrd(dir / "plain.xls").at(0).rows;
    for (const auto& [label, kind] : kBiffKinds) {
        SCOPED_TRACE(label);
        write_file(dir / "default.xls", crypto_test::encrypt_xls(plain, kind, u"VelvetSweatshop"));
        EXPECT_EQ(formats::read_first_sheet(dir / "default.xls"), expected);

        write_file(dir / "chosen.xls", crypto_test::encrypt_xls(plain, kind, kChosen16));
        ListedPasswords source({"wrong", kChosen});
        EXPECT_EQ(formats::read_first_sheet(dir / "chosen.xls", {}, &source), expected);
        EXPECT_EQ(source.asked, (std::vector<int>{0, 1}));
        EXPECT_EQ(source.opened_with, kChosen);

        // The independent decryption agrees, down to what xlrd reads from it.
        // XOR obfuscation is the one kind it does not read.
        if (kind == BiffEncryption::Xor) continue;
        crypto_test::msoffcrypto_decrypt(dir / "chosen.xls", dir / "decrypted.xls", kChosen);
        EXPECT_EQ(testing_support::read_with_xlrd(dir / "decrypted.xls").at(0).rows, xlrd_rows);
    }
}

TEST(EncryptedWorkbook, RefusalsNameTheFileAndSayWhy) {
    TempDir dir;
    write_file(dir / "工资表.xls", crypto_test::encrypt_xls(plain_xls(dir), BiffEncryption::Rc4, kChosen16));
    const std::string encrypted = "“工资表.xls” 设有打开密码（已加密），无法读取，请先在 Excel 中取消密码";
    const std::string wrong = "“工资表.xls” 的打开密码不正确，无法读取";
    const std::string declined = "没有输入“工资表.xls”的打开密码，无法读取";
    struct Case {
        const char* what;
        std::vector<std::string> passwords;
        bool cancel;
        const std::string& message;
    };
    const Case cases[] = {
        {"no password given", {}, false, encrypted},
        {"every password wrong", {"a", "b", "c"}, false, wrong},
        {"cancelled at once", {}, true, declined},
        {"cancelled after a wrong one", {"a"}, true, declined},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ListedPasswords source(c.passwords, c.cancel);
        try {
            formats::read_first_sheet(dir / "工资表.xls", {}, &source);
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), c.message);
            // The merge tells a person's Cancel from a file it cannot open.
            EXPECT_EQ(dynamic_cast<const formats::PasswordDeclined*>(&e) != nullptr, c.cancel);
        }
        EXPECT_EQ(source.asked.size(), c.passwords.size() + 1);
    }
    // A reader that was given no source at all refuses as with no password given.
    EXPECT_EQ(failure_of([&] { formats::read_first_sheet(dir / "工资表.xls"); }), encrypted);
}

TEST(EncryptedXlsx, AgileOpensAndMsoffcryptoAgrees) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    const std::string zip = plain_xlsx();
    for (auto hash : {crypto_test::AgileHash::Sha512, crypto_test::AgileHash::Sha1}) {
        SCOPED_TRACE(hash == crypto_test::AgileHash::Sha512 ? "SHA-512" : "SHA-1");
        write_file(dir / "default.xlsx", crypto_test::encrypt_agile(zip, u"VelvetSweatshop", hash));
        EXPECT_EQ(formats::read_first_sheet(dir / "default.xlsx"), xlsx_rows());

        write_file(dir / "客户.xlsx", crypto_test::encrypt_agile(zip, kChosen16, hash));
        ListedPasswords source({kChosen});
        EXPECT_EQ(formats::read_first_sheet(dir / "客户.xlsx", {}, &source), xlsx_rows());
        ListedPasswords wrong({"工资表2025"});
        EXPECT_EQ(failure_of([&] { formats::read_first_sheet(dir / "客户.xlsx", {}, &wrong); }),
                  "“客户.xlsx” 的打开密码不正确，无法读取");
        crypto_test::msoffcrypto_decrypt(dir / "客户.xlsx", dir / "decrypted.xlsx", kChosen,
                                         hash == crypto_test::AgileHash::Sha512);
        EXPECT_EQ(read_file(dir / "decrypted.xlsx"), zip);
    }
}

// A password at hand is derived beside Excel's built-in one, so that a file
// opened with it costs one derivation on its critical path where two cores
// are available, and two, one after the other with the built-in one first, on one core. The answer is the
// sequential one: the built-in password wins when both open the file, and a
// person is never asked before the built-in password has failed.
TEST(EncryptedXlsx, AGivenPasswordIsDerivedBesideTheBuiltInOne) {
    if (formats::crypto::usable_cores() < 2) GTEST_SKIP() << "one core only";
    TempDir dir;
    const std::string zip = plain_xlsx();
    write_file(dir / "agile.xlsx", crypto_test::encrypt_agile(zip, kChosen16, crypto_test::AgileHash::Sha512));
    write_file(dir / "standard.xlsx", crypto_test::encrypt_standard(zip, kChosen16, 128));
    write_file(dir / "default.xlsx",
               crypto_test::encrypt_agile(zip, u"VelvetSweatshop", crypto_test::AgileHash::Sha512));
    struct Case {
        const char* what;
        const char* file;
        std::vector<std::string> passwords;
        bool at_hand, one_core;
        std::uint64_t tried, critical;
        std::vector<int> asked;
        std::string opened_with;
    };
    const Case cases[] = {
        {"Agile, a given password", "agile.xlsx", {kChosen}, true, false, 2, 1, {0}, kChosen},
        {"Standard, a given password", "standard.xlsx", {kChosen}, true, false, 2, 1, {0}, kChosen},
        {"a wrong one given first", "agile.xlsx", {"错的", kChosen}, true, false, 3, 2, {0, 1}, kChosen},
        {"both open it: the built-in one wins", "default.xlsx", {"VelvetSweatshop"}, true, false, 2, 1, {0}, ""},
        {"a person to ask", "agile.xlsx", {kChosen}, false, false, 2, 2, {0}, kChosen},
        {"a person, and the built-in one opens it", "default.xlsx", {kChosen}, false, false, 1, 1, {}, ""},
        {"one core", "agile.xlsx", {kChosen}, true, true, 2, 2, {0}, kChosen},
        {"one core, the built-in one opens it", "default.xlsx", {kChosen}, true, true, 1, 1, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ListedPasswords> source =
            c.at_hand ? std::make_unique<GivenPasswords>(c.passwords) : std::make_unique<ListedPasswords>(c.passwords);
        std::optional<OneCore> narrowed;
        if (c.one_core) narrowed.emplace();
        formats::crypto::reset_unlock_tally();
        EXPECT_EQ(formats::read_first_sheet(dir / c.file, {}, source.get()), xlsx_rows());
        const formats::crypto::UnlockTally tally = formats::crypto::unlock_tally();
        EXPECT_EQ(tally.tried, c.tried);
        EXPECT_EQ(tally.critical, c.critical);
        EXPECT_EQ(source->asked, c.asked);
        EXPECT_EQ(source->opened_with, c.opened_with);
    }
}

// A workbook Excel itself encrypted (from the shared corpus; its password is
// "123"): it passes its integrity check and reads as its decryption by
// msoffcrypto does.
TEST(EncryptedXlsx, WorkbookExcelEncryptedOpensWithItsPassword) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    const std::string file = SOURCE_DIR "/tests/corpus/calamine/pass_protected.xlsx";
    crypto_test::msoffcrypto_decrypt(file, dir / "decrypted.xlsx", "123");
    ListedPasswords source({"12", "123"});
    EXPECT_EQ(formats::read_first_sheet(file, {}, &source), formats::read_first_sheet(dir / "decrypted.xlsx"));
    EXPECT_EQ(source.opened_with, "123");
}

TEST(EncryptedXlsx, StandardEncryptionOpensAndMsoffcryptoAgrees) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    const std::string zip = plain_xlsx();
    for (int bits : {128, 256}) {
        SCOPED_TRACE(bits);
        write_file(dir / "default.xlsx", crypto_test::encrypt_standard(zip, u"VelvetSweatshop", bits));
        EXPECT_EQ(formats::read_first_sheet(dir / "default.xlsx"), xlsx_rows());

        write_file(dir / "chosen.xlsx", crypto_test::encrypt_standard(zip, kChosen16, bits));
        ListedPasswords source({kChosen});
        EXPECT_EQ(formats::read_first_sheet(dir / "chosen.xlsx", {}, &source), xlsx_rows());
        crypto_test::msoffcrypto_decrypt(dir / "chosen.xlsx", dir / "decrypted.xlsx", kChosen);
        EXPECT_EQ(read_file(dir / "decrypted.xlsx"), zip);
    }
}

// Encryption data that lies is refused before it can cost time or memory,
// and a package altered after encryption fails Agile's integrity check.
TEST(EncryptedXlsx, DamagedOrForeignEncryptionIsRefused) {
    TempDir dir;
    const crypto_test::Streams original = crypto_test::compound_streams(
        crypto_test::encrypt_agile(plain_xlsx(), u"VelvetSweatshop", crypto_test::AgileHash::Sha512));

    auto replace_in = [](std::string& s, const std::string& from, const std::string& to) {
        const auto at = s.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        s.replace(at, from.size(), to);
    };
    struct Case {
        const char* what;
        std::function<void(std::string& info, std::string& package)> change;
        const char* message;
    };
    const Case cases[] = {
        {"one byte of the package changed", [](std::string&, std::string& p) { p[p.size() / 2] ^= 1; },
         " 已损坏或不完整，无法读取"},
        {"a plain size past the stream", [](std::string&, std::string& p) { p[5] = 1; },
         " 已损坏或不完整，无法读取"},
        {"a spin count past ten million",
         [&](std::string& info, std::string&) { replace_in(info, "spinCount=\"100000\"", "spinCount=\"99000000\""); },
         " 已损坏或不完整，无法读取"},
        {"an unknown cipher",
         [&](std::string& info, std::string&) { replace_in(info, "cipherAlgorithm=\"AES\"", "cipherAlgorithm=\"DES\""); },
         " 使用了本程序不支持的加密方式，无法读取，请先在 Excel 中取消密码"},
        {"Extensible encryption", [](std::string& info, std::string&) { info[2] = 3; },
         " 使用了本程序不支持的加密方式，无法读取，请先在 Excel 中取消密码"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        crypto_test::Streams streams = original;
        std::string *info = nullptr, *package = nullptr;
        for (auto& [name, bytes] : streams) {
            if (name == "EncryptionInfo") info = &bytes;
            if (name == "EncryptedPackage") package = &bytes;
        }
        ASSERT_TRUE(info && package);
        c.change(*info, *package);
        write_file(dir / "坏.xlsx", crypto_test::compound_file(streams));
        EXPECT_EQ(failure_of([&] { formats::read_first_sheet(dir / "坏.xlsx"); }), std::string("“坏.xlsx”") + c.message);
    }
}

}  // namespace
