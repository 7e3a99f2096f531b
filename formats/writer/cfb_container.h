#pragma once
// The Compound File around the Workbook stream, written through libgsf.
#include <cstdio>
#include <functional>

#include "formats/writer/biff_records.h"

namespace formats::xls_writer {

// Writes a Compound File (512-byte sectors, 64-byte mini sectors) whose one
// stream, "Workbook", receives the bytes that `produce` passes to its sink.
// Throws std::system_error with the errno of a failed write.
void write_compound_file(std::FILE* file, const std::function<void(const BiffStream::Sink&)>& produce);

}  // namespace formats::xls_writer
