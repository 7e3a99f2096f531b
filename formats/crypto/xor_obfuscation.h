#pragma once
// The password arithmetic of XOR obfuscation, the weakest kind of .xls
// protection: a 16-bit key and verifier, and the 16-byte array that is XORed
// over the data.
#include <array>
#include <cstdint>

#include "formats/crypto/secret.h"

namespace formats::crypto {

// `password` holds 1 to 15 single-byte characters.
std::uint16_t xor_key(Bytes password);
std::uint16_t xor_verifier(Bytes password);
std::array<std::uint8_t, 16> xor_array(Bytes password);

}  // namespace formats::crypto
