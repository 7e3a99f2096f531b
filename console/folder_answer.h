#pragma once
// The folder as typed at the console's first prompt.
#include <string>

namespace console {

// The line as typed when it names a folder that can be listed. Otherwise the
// line without surrounding blanks and one pair of surrounding quotes, when
// that is a folder: what Windows' "复制为路径" and a folder dragged into a
// terminal paste. Otherwise fails with the merge's own message for the line
// as typed, so that a wrong folder is refused before anything else is asked.
std::string typed_folder(const std::string& line);

}  // namespace console
