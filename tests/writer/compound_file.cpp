/*
 * Opens a saved workbook through libgsf and hands its raw bytes to the writer tests. root_class_id
 * and workbook_stream share one opening helper that turns failures into exceptions, and both
 * release the container before they throw or return. records_from then cuts stream bytes into
 * records using the little-endian readers.
 */
#include "compound_file.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <stdexcept>

namespace writer_test {

// The unsigned char casts stop bytes from 0x80 up sign-extending, and at() throws if the value
// runs past the end.
std::uint16_t u16_at(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b.at(at)) |
                                      (static_cast<unsigned char>(b.at(at + 1)) << 8));
}

std::uint32_t u32_at(const std::string& b, std::size_t at) {
    return u16_at(b, at) | (static_cast<std::uint32_t>(u16_at(b, at + 2)) << 16);
}

namespace {

GsfInfile* open_compound_file(const std::string& path) {
    GError* err = nullptr;
    GsfInput* file = gsf_input_stdio_new(path.c_str(), &err);
    if (!file) {
        const std::string msg = err ? err->message : "open failed";
        if (err) g_error_free(err);
        throw std::runtime_error(msg);
    }
    GsfInfile* ole = gsf_infile_msole_new(file, &err);
    // The msole object keeps its own hold on the input, so ours goes whether or not the open
    // worked.
    g_object_unref(file);
    if (!ole) {
        const std::string msg = err ? err->message : "not a compound file";
        if (err) g_error_free(err);
        throw std::runtime_error(msg);
    }
    return ole;
}

}  // namespace

std::string root_class_id(const std::string& path) {
    GsfInfile* ole = open_compound_file(path);
    guint8 id[16];
    const bool ok = gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(ole), id);
    g_object_unref(ole);
    if (!ok) throw std::runtime_error("no class id");
    return std::string(reinterpret_cast<const char*>(id), sizeof id);
}

std::string workbook_stream(const std::string& path) {
    GsfInfile* ole = open_compound_file(path);
    GsfInput* stream = gsf_infile_child_by_name(ole, "Workbook");
    g_object_unref(ole);
    if (!stream) throw std::runtime_error("no Workbook stream");
    std::string bytes(static_cast<std::size_t>(gsf_input_size(stream)), '\0');
    // A zero-length read returns null, which would look like a failure, so empty streams skip it.
    const bool ok = bytes.empty() ||
                    gsf_input_read(stream, bytes.size(), reinterpret_cast<guint8*>(bytes.data())) != nullptr;
    g_object_unref(stream);
    if (!ok) throw std::runtime_error("short Workbook stream");
    return bytes;
}

std::vector<Record> records_from(const std::string& s, std::size_t offset) {
    std::vector<Record> out;
    while (offset + 4 <= s.size()) {
        const std::uint16_t type = u16_at(s, offset), len = u16_at(s, offset + 2);
        // substr clips data whose stated length overruns the end; the stored offset counts from
        // the start of s.
        out.push_back({type, s.substr(offset + 4, len), offset});
        offset += 4 + len;
        // The end record is kept, then the walk stops: starting at 0 yields the globals without
        // the sheets.
        if (type == 0x000A) break;
    }
    return out;
}

}  // namespace writer_test
