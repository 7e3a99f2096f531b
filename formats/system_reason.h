#pragma once
// The reason, in Chinese, for an error the operating system reports while a
// file is read, a folder listed or the result saved: one table for every
// message, so that no English text from the system reaches a user.
#include <string>
#include <system_error>

namespace formats {

// What was being done: the same code reads differently for each (a missing
// path is a missing file when reading and a missing folder when listing).
enum class FileTask { Read, List, Save };

std::string system_reason(std::error_code code, FileTask task);
// A C library errno value.
std::string system_reason(int errno_value, FileTask task);

// The reason for a file another program holds open without sharing it (Excel
// and WPS hold every workbook they show so): it tells what to do about it.
extern const char* const kFileInUse;

#ifdef _WIN32
// A Windows error code, as GetLastError() gives it.
std::string windows_reason(unsigned long code, FileTask task);
#endif

}  // namespace formats
