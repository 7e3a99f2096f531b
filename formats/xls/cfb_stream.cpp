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

// libgsf meets a damaged container with g_return_if_fail checks and
// warnings on stderr. While we read, those messages are kept off the console
// and any failed check makes the file count as corrupt.
class GsfComplaints {
public:
    GsfComplaints()
        : msole_(g_log_set_handler("libgsf:msole", kLevels, on_log, this)),
          core_(g_log_set_handler(nullptr, kLevels, on_log, this)) {}
    ~GsfComplaints() {
        g_log_remove_handler("libgsf:msole", msole_);
        g_log_remove_handler(nullptr, core_);
    }
    GsfComplaints(const GsfComplaints&) = delete;
    GsfComplaints& operator=(const GsfComplaints&) = delete;

    bool failed_check() const { return failed_check_; }

private:
    static constexpr auto kLevels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING);
    static void on_log(const gchar*, GLogLevelFlags level, const gchar*, gpointer self) {
        if (level & G_LOG_LEVEL_CRITICAL) static_cast<GsfComplaints*>(self)->failed_check_ = true;
    }
    guint msole_, core_;
    bool failed_check_ = false;
};

std::string_view read_all(GsfInput* in, std::size_t container_size, const std::string& name) {
    const gsf_off_t size = gsf_input_size(in);
    // A stream cannot hold more than the container it lives in.
    if (size < 0 || static_cast<std::size_t>(size) > container_size) fail_corrupt(name);
    if (size == 0) return {};
    const guint8* data = gsf_input_read(in, static_cast<std::size_t>(size), nullptr);
    if (!data) fail_corrupt(name);
    return {reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)};
}

// The libgsf objects a borrowed stream lives in.
struct Container {
    GPtr<GsfInput> source;
    GPtr<GsfInfile> root;
    GPtr<GsfInput> stream;
    GPtr<GsfInput> info;  // EncryptionInfo, beside an encrypted package
};

}  // namespace

WorkbookStream workbook_stream(std::string_view file, const std::string& name) {
    GsfComplaints complaints;
    auto c = std::make_shared<Container>();
    // The memory input only borrows the bytes (needs_free = FALSE).
    c->source.reset(
        gsf_input_memory_new(reinterpret_cast<const guint8*>(file.data()), static_cast<gsf_off_t>(file.size()), FALSE));
    GError* err = nullptr;
    c->root.reset(gsf_infile_msole_new(c->source.get(), &err));
    if (!c->root) {
        if (err) g_error_free(err);
        fail_corrupt(name);
    }
    WorkbookStream result;
    if (find_child(c->root.get(), "EncryptedPackage") >= 0) {
        const int info = find_child(c->root.get(), "EncryptionInfo");
        if (info < 0) fail_corrupt(name);
        c->info.reset(gsf_infile_child_by_index(c->root.get(), info));
        c->stream.reset(gsf_infile_child_by_index(c->root.get(), find_child(c->root.get(), "EncryptedPackage")));
        if (!c->info || !c->stream) fail_corrupt(name);
        result.encrypted_package = true;
        result.encryption_info = read_all(c->info.get(), file.size(), name);
        result.package = read_all(c->stream.get(), file.size(), name);
        if (complaints.failed_check()) fail_corrupt(name);
        result.owner = std::move(c);
        return result;
    }

    int index = find_child(c->root.get(), "Workbook");
    if (index < 0) {
        index = find_child(c->root.get(), "Book");
        result.named_book = true;
    }
    if (index < 0) fail_no_workbook_stream(name);
    c->stream.reset(gsf_infile_child_by_index(c->root.get(), index));
    if (!c->stream) fail_corrupt(name);
    result.bytes = read_all(c->stream.get(), file.size(), name);
    if (complaints.failed_check()) fail_corrupt(name);
    result.owner = std::move(c);
    return result;
}

}  // namespace formats::xls
