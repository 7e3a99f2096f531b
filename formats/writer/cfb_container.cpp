#include "formats/writer/cfb_container.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>

namespace formats::xls_writer {

namespace {

struct Unref {
    void operator()(gpointer p) const {
        if (p) g_object_unref(p);
    }
};
template <class T>
using GPtr = std::unique_ptr<T, Unref>;

[[noreturn]] void fail(int err) {
    throw std::system_error(err ? err : EIO, std::generic_category());
}

void close_or_fail(GsfOutput* out) {
    errno = 0;
    if (!gsf_output_close(out)) fail(errno);
}

}  // namespace

void write_compound_file(std::FILE* file, const std::function<void(const BiffStream::Sink&)>& produce) {
    static std::once_flag init;
    std::call_once(init, [] { gsf_init(); });

    // The sink stays open: the caller flushes, syncs and closes the file itself.
    GPtr<GsfOutput> sink(gsf_output_stdio_new_FILE("Workbook", file, TRUE));
    if (!sink) fail(errno);
    GPtr<GsfOutfile> ole(gsf_outfile_msole_new_full(sink.get(), 512, 64));
    if (!ole) fail(errno);
    // The root storage names the program that opens it on a double click or
    // when embedded: Excel's workbook class, 00020820-0000-0000-C000-000000000046,
    // in its stored byte order.
    static const guint8 kExcelWorkbook[16] = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                              0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    if (!gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(ole.get()), kExcelWorkbook)) fail(0);
    GPtr<GsfOutput> stream(gsf_outfile_new_child(ole.get(), "Workbook", FALSE));
    if (!stream) fail(errno);

    produce([&](const std::uint8_t* p, std::size_t n) {
        errno = 0;
        if (!gsf_output_write(stream.get(), n, p)) fail(errno);
    });
    close_or_fail(stream.get());
    close_or_fail(GSF_OUTPUT(ole.get()));  // writes the directory and allocation tables
    if (!gsf_output_is_closed(sink.get())) close_or_fail(sink.get());
}

}  // namespace formats::xls_writer
