#pragma once
// A file or folder name as messages show it. Names come from the file system
// as bytes: on Linux they need not be UTF-8, and any of them may hold a line
// break or a terminal's escape character, which printed raw would garble the
// message or the terminal it is printed to.
#include <string>
#include <string_view>

namespace formats {

// `name` with each byte that is not part of well-formed UTF-8 as U+FFFD (as
// the writers put such a name into the source column), and each control
// character (U+0000-U+001F, U+007F-U+009F) as the escape _xHHHH_ that the
// .xlsx output holds them in, line breaks and tabs included.
std::string printable_name(std::string_view name);

}  // namespace formats
