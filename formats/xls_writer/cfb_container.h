#pragma once
// The Compound File around the Workbook stream.
#include <cstdio>
#include <functional>

#include "formats/xls_writer/biff_records.h"

namespace formats::xls_writer {

// Writes a Compound File (512-byte sectors) whose one stream, "Workbook",
// receives the bytes that `produce` passes to its sink, straight to `file`
// as they come. `file` must be open for writing at its start and seekable:
// the header is written last. It stays open; the caller flushes and closes it.
// Throws std::system_error with the errno of a failed write.
void write_compound_file(std::FILE* file, const std::function<void(const BiffStream::Sink&)>& produce);

}  // namespace formats::xls_writer
