#pragma once
// Text between the console and the program, which holds it as UTF-8.
#include <string>
#include <vector>

namespace console {

// The arguments after the program's name, as UTF-8. On Windows they come from
// the UTF-16 command line: `argv` holds them in the ANSI code page, which
// cannot spell every name (no GBK code page spells "𠮷" or "한").
std::vector<std::string> utf8_arguments(int argc, char** argv);

// Call once, first thing. On Windows, std::cout, std::cerr and std::cin, when
// they are a console, then write and read its UTF-16 text, so that Chinese
// shows and is typed right whatever the console's code page; when they are a
// pipe or a file, they carry the UTF-8 bytes as they are. Elsewhere does nothing.
void use_utf8_console();

}  // namespace console
