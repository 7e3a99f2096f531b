#include "formats/xls/cfb_stream.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>

#include <memory>
#include <strings.h>

#include "formats/xls/xls_errors.h"

namespace formats::xls {

namespace {

struct GObjectUnref {
    void operator()(void* p) const { g_object_unref(p); }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

int find_child(GsfInfile* root, const char* wanted) {
    const int n = gsf_infile_num_children(root);
    for (int i = 0; i < n; ++i) {
        const char* child = gsf_infile_name_by_index(root, i);
        if (child && strcasecmp(child, wanted) == 0) return i;
    }
    return -1;
}

std::string read_all(GsfInput* in, std::size_t container_size, const std::string& name) {
    const gsf_off_t size = gsf_input_size(in);
    // A stream cannot hold more than the container it lives in.
    if (size < 0 || static_cast<std::size_t>(size) > container_size) fail_corrupt(name);
    std::string out(static_cast<std::size_t>(size), '\0');
    if (size > 0 && !gsf_input_read(in, static_cast<std::size_t>(size), reinterpret_cast<guint8*>(out.data())))
        fail_corrupt(name);
    return out;
}

}  // namespace

WorkbookStream workbook_stream(std::string_view file, const std::string& name) {
    // The memory input only borrows the bytes (needs_free = FALSE).
    GPtr<GsfInput> source(
        gsf_input_memory_new(reinterpret_cast<const guint8*>(file.data()), static_cast<gsf_off_t>(file.size()), FALSE));
    GError* err = nullptr;
    GPtr<GsfInfile> root(gsf_infile_msole_new(source.get(), &err));
    if (!root) {
        if (err) g_error_free(err);
        fail_corrupt(name);
    }
    if (find_child(root.get(), "EncryptedPackage") >= 0) fail_encrypted(name);

    WorkbookStream result;
    int index = find_child(root.get(), "Workbook");
    if (index < 0) {
        index = find_child(root.get(), "Book");
        result.named_book = true;
    }
    if (index < 0) fail_no_workbook_stream(name);
    GPtr<GsfInput> stream(gsf_infile_child_by_index(root.get(), index));
    if (!stream) fail_corrupt(name);
    result.bytes = read_all(stream.get(), file.size(), name);
    return result;
}

}  // namespace formats::xls
