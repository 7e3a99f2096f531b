/*
 * Settles which folder a typed line means by trying it with check_folder, first as typed and then
 * tidied. The first spelling that passes is returned; if neither does, the error of the first try
 * is thrown.
 */
#include "console/folder_answer.h"

#include <exception>
#include <string_view>

#include "engine/excel_merge.h"

namespace console {

namespace {

// Spaces and tabs, and the ideographic space a Chinese input method types.
std::string_view trim_blanks(std::string_view s) {
    static constexpr std::string_view kIdeographicSpace = "\u3000";
    for (bool trimmed = true; trimmed && !s.empty();) {
        trimmed = false;
        if (s.front() == ' ' || s.front() == '\t') s.remove_prefix(1), trimmed = true;
        else if (s.starts_with(kIdeographicSpace)) s.remove_prefix(kIdeographicSpace.size()), trimmed = true;
        // The front step may have taken the last character, and back() on an empty view is
        // undefined.
        if (s.empty()) break;
        if (s.back() == ' ' || s.back() == '\t') s.remove_suffix(1), trimmed = true;
        else if (s.ends_with(kIdeographicSpace)) s.remove_suffix(kIdeographicSpace.size()), trimmed = true;
    }
    return s;
}

std::string_view unquote(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

}  // namespace

std::string typed_folder(const std::string& line) {
    std::exception_ptr as_typed;
    try {
        check_folder(line);
        return line;
    } catch (...) {
        as_typed = std::current_exception();
    }
    // Blanks go first, so that quotes behind them are found; blanks inside the quotes stay.
    const std::string cleaned(unquote(trim_blanks(line)));
    // An unchanged line would only fail again.
    if (cleaned != line) {
        try {
            check_folder(cleaned);
            return cleaned;
        } catch (...) {
            // The line as typed is what the user sees named in the message.
        }
    }
    std::rethrow_exception(as_typed);
}

}  // namespace console
