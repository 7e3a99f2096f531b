#pragma once
// Strings laid out so that the shared string table crosses record boundaries
// in every way the format allows. With 8224 data bytes a record, they give:
//  1. 9000 one-byte characters: cut after 8213 of them (an odd byte count);
//  2. 5000 Chinese characters: cut after 3716 of them (even), one byte left unused;
//  3. one Chinese character then 9000 'a': two-byte up to the cut, one-byte after it;
//  4. 1021 Chinese characters, an emoji and 'b': the cut falls between the emoji's
//     two UTF-16 halves, so it moves one character earlier;
//  5. 8212 'c': leaves 2 bytes, too few for the next string's header;
//  6. "end": starts a record of its own.
#include <string>
#include <vector>

namespace writer_test {

inline std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

inline std::vector<std::string> sst_split_strings() {
    return {std::string(9000, 'x'),
            repeat("中", 5000),
            "中" + std::string(9000, 'a'),
            repeat("中", 1021) + "😀b",
            std::string(8212, 'c'),
            "end"};
}

}  // namespace writer_test
