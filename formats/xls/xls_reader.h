#pragma once
#include <string>
#include <string_view>

#include "formats/cell.h"
#include "formats/cell_sink.h"
#include "formats/password.h"

namespace formats {

// First worksheet of a Compound File workbook (BIFF8 or BIFF5/7), or of the
// bare BIFF3/4 stream Excel 3.0/4.0 saved. `name` is the file's path, used
// only in messages. An encrypted workbook is decrypted in memory, with
// Excel's built-in password or one from `passwords`. Throws
// std::runtime_error naming the file when it is encrypted and cannot be
// opened, damaged, has no worksheet or is older than Excel 3.0.
Rows read_xls(std::string_view bytes, const std::string& name, PasswordSource* passwords = nullptr);
// The same, handing each cell to `sink` as it is read.
void read_xls(std::string_view bytes, const std::string& name, CellSink& sink, const ReadLimits& limits,
              PasswordSource* passwords = nullptr);

namespace xls {
// The same, from the workbook stream already taken out of its container.
void read_workbook_stream(std::string_view stream, bool book_stream, const std::string& name, CellSink& sink,
                          const ReadLimits& limits, PasswordSource* passwords);
}  // namespace xls

}  // namespace formats
