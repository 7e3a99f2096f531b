/*
 * Gives a test its own folder and reads and writes whole files in it. The constructor creates the
 * folder or throws, and the destructor removes it without reporting errors. write_file() and
 * read_file() work in binary mode, so line endings reach the disk and come back unchanged.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "formats/path.h"

namespace testing_support {

TempDir::TempDir(const std::string& prefix) {
#ifdef _WIN32
    const std::string base = formats::from_path(std::filesystem::temp_directory_path()) + "\\" + prefix + "-";
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const std::string candidate = base + std::to_string(random() % 1000000000u);
        std::error_code ec;
        // create_directory() returns false when the name is already taken, so path_ is set only
        // for a folder made here; otherwise another random name is tried, up to 100 times.
        if (std::filesystem::create_directory(formats::to_path(candidate), ec)) path_ = candidate;
    }
    if (path_.empty()) throw std::runtime_error("cannot make a temporary folder");
#else
    std::string tmpl = formats::from_path(std::filesystem::temp_directory_path()) + "/" + prefix + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    // mkdtemp() replaces the X characters in place, so it needs a writable, null-terminated
    // buffer.
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
#endif
}

TempDir::~TempDir() {
    // The error_code overloads keep filesystem errors from throwing out of the destructor. Each
    // entry gets its permissions before the iterator steps on, and so before it enters a folder.
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable first.
    for (auto it = std::filesystem::recursive_directory_iterator(formats::to_path(path_), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    // The iterator visits only what is inside, so the folder itself is handled separately.
    std::filesystem::permissions(formats::to_path(path_), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(formats::to_path(path_), ec);
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(formats::to_path(path), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
    std::ifstream in(formats::to_path(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    // An empty file inserts nothing and sets the fail bit of `s`, but str() still returns "".
    s << in.rdbuf();
    return s.str();
}

}  // namespace testing_support
