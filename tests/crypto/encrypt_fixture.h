#pragma once
// Encrypts small workbooks the way Excel does, for the decryption tests: an
// .xls workbook stream with XOR obfuscation or RC4, an .xlsx package with
// Standard or Agile encryption. python3-msoffcrypto-tool holds them against
// its own decryption (it cannot encrypt in the version Debian ships).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace crypto_test {

enum class BiffEncryption { Xor, Rc4, CryptoApiRc4, CryptoApiRc4With40BitKey };

// The .xls Compound File `xls` with its workbook stream encrypted under
// `password`: a FILEPASS record after the first BOF, sheet offsets moved to
// match, every record's data encrypted except what Excel leaves in clear.
std::string encrypt_xls(const std::string& xls, BiffEncryption kind, const std::u16string& password);

// The zip package `zip` with Standard encryption (AES with a SHA-1 key).
std::string encrypt_standard(const std::string& zip, const std::u16string& password, int key_bits);

enum class AgileHash { Sha1, Sha512 };

// The zip package `zip` with Agile encryption (AES-256 for SHA-512, AES-128
// for SHA-1, as Office pairs them), with its integrity HMAC. Office spins
// the password hash 100,000 times.
std::string encrypt_agile(const std::string& zip, const std::u16string& password, AgileHash hash,
                          std::uint32_t spin = 100000);

using Streams = std::vector<std::pair<std::string, std::string>>;  // name, bytes, at the root

Streams compound_streams(const std::string& cfb);
std::string compound_file(const Streams& streams);

// Decrypts `in` into `out` with python3-msoffcrypto-tool, checking an .xlsx
// package's integrity when `check_integrity`; fails the test when it cannot.
void msoffcrypto_decrypt(const std::string& in, const std::string& out, const std::string& password,
                         bool check_integrity = true);

}  // namespace crypto_test
