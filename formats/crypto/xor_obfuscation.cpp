#include "formats/crypto/xor_obfuscation.h"

namespace formats::crypto {

namespace {

// Fills the array past the password's characters.
constexpr std::uint8_t kPad[15] = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80,
                                   0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};

// The key's starting value, by password length.
constexpr std::uint16_t kInitialCode[15] = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                                            0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};

// Mixed into the key for every set bit of the password's characters, seven
// bits each, walking back from the last character.
constexpr std::uint16_t kXorMatrix[105] = {
    0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09, 0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF,
    0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0, 0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40,
    0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5, 0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A,
    0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9, 0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0,
    0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC, 0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10,
    0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168, 0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C,
    0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD, 0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC,
    0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4};

std::uint8_t xor_ror(std::uint8_t a, std::uint8_t b) {
    const std::uint8_t v = a ^ b;
    return static_cast<std::uint8_t>((v >> 1) | (v << 7));
}

}  // namespace

std::uint16_t xor_key(Bytes password) {
    std::uint16_t key = kInitialCode[password.size() - 1];
    int element = 104;
    for (std::size_t i = password.size(); i-- > 0;) {
        std::uint8_t c = password[i];
        for (int bit = 0; bit < 7; ++bit) {
            if (c & 0x40) key ^= kXorMatrix[element];
            c = static_cast<std::uint8_t>(c << 1);
            --element;
        }
    }
    return key;
}

std::uint16_t xor_verifier(Bytes password) {
    std::uint16_t v = 0;
    // The characters from the last to the first, then the length.
    auto mix = [&v](std::uint8_t byte) {
        const std::uint16_t carry = (v & 0x4000) ? 1 : 0;
        v = static_cast<std::uint16_t>((((v << 1) & 0x7FFF) | carry) ^ byte);
    };
    for (std::size_t i = password.size(); i-- > 0;) mix(password[i]);
    mix(static_cast<std::uint8_t>(password.size()));
    return v ^ 0xCE4B;
}

std::array<std::uint8_t, 16> xor_array(Bytes password) {
    const std::uint16_t key = xor_key(password);
    const auto high = static_cast<std::uint8_t>(key >> 8);
    const auto low = static_cast<std::uint8_t>(key & 0xFF);
    const std::size_t n = password.size();
    // Even places take the key's low byte, odd places its high byte; the
    // password fills the first places and the pad the rest.
    std::array<std::uint8_t, 16> out{};
    for (std::size_t i = 0; i < 16; ++i) {
        const std::uint8_t source = i < n ? password[i] : kPad[i - n];
        out[i] = xor_ror(source, (i % 2) ? high : low);
    }
    return out;
}

}  // namespace formats::crypto
