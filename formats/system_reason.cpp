/*
 * Turns an operating system error into a Chinese message by looking it up in constant tables, so
 * there is no shared state that changes. Both system_reason overloads meet in the error_code one,
 * which picks a route by category. On Windows, native codes go through windows_reason, which first
 * translates them to errno values, while other codes are reduced to the generic category if they
 * can be. Both routes end in errno_reason, where the task selects the wording. A code that no
 * table knows still gives a message, made of a fixed Chinese text and the number.
 */
#include "formats/system_reason.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#endif

namespace formats {

namespace {

// One row of wording for an errno value. The read text must be present in each row, since
// errno_reason falls back to it and builds a std::string from it, which a null pointer would make
// undefined behaviour. The other two are filled in just where the task changes the meaning.
struct Reason {
    int code;
    const char* read;
    const char* list;  // null: as when reading
    const char* save;  // null: as when reading
};

// The std::errc enumerators have the values of the matching errno macros, so the cast yields a
// number that can be compared directly with a value of the generic category. It is constexpr
// because the tables below are built at compile time.
constexpr int code(std::errc e) { return static_cast<int>(e); }

// Every code that opening, reading, listing, writing, syncing and renaming
// are documented to give, and those that network and removable disks add.
constexpr Reason kReasons[] = {
    {code(std::errc::no_such_file_or_directory), "文件不存在", "文件夹不存在", "文件夹不存在"},
    {code(std::errc::not_a_directory), "路径中有一级不是文件夹", "这不是一个文件夹", "文件夹不存在"},
    {code(std::errc::permission_denied), "没有读取权限", nullptr, "没有写入权限"},
    {code(std::errc::operation_not_permitted), "没有读取权限", nullptr, "没有写入权限"},
    {code(std::errc::read_only_file_system), "磁盘是只读的", nullptr, "没有写入权限"},
    {code(std::errc::is_a_directory), "这是一个文件夹，不是文件", nullptr, nullptr},
    {code(std::errc::too_many_symbolic_link_levels), "符号链接层数太多，或者链接指向了自己", nullptr, nullptr},
    {code(std::errc::filename_too_long), "文件名或路径太长", nullptr, nullptr},
    {code(std::errc::too_many_files_open), "同时打开的文件太多", nullptr, nullptr},
    {code(std::errc::too_many_files_open_in_system), "同时打开的文件太多", nullptr, nullptr},
    {code(std::errc::no_space_on_device), "磁盘空间不足", nullptr, nullptr},
#ifdef EDQUOT
    {EDQUOT, "磁盘空间不足（超过了配额）", nullptr, nullptr},
#endif
    {code(std::errc::file_too_large), "文件超过了系统允许的大小", nullptr, nullptr},
    {code(std::errc::value_too_large), "文件太大，系统无法处理", nullptr, nullptr},
    {code(std::errc::device_or_resource_busy), "文件正被其他程序使用", nullptr, nullptr},
    {code(std::errc::text_file_busy), "文件正被其他程序使用", nullptr, nullptr},
    {code(std::errc::io_error), "读写磁盘时出错（磁盘或网络可能有故障）", nullptr, nullptr},
    {code(std::errc::not_enough_memory), "内存不足", nullptr, nullptr},
    {code(std::errc::no_such_device_or_address), "设备不存在或没有准备好", nullptr, nullptr},
    {code(std::errc::no_such_device), "设备不存在或没有准备好", nullptr, nullptr},
    {code(std::errc::invalid_argument), "文件名无效，或者这里的磁盘不支持这个操作", nullptr, nullptr},
    {code(std::errc::not_supported), "这里的磁盘不支持这个操作", nullptr, nullptr},
#if EOPNOTSUPP != ENOTSUP
    {code(std::errc::operation_not_supported), "这里的磁盘不支持这个操作", nullptr, nullptr},
#endif
    {code(std::errc::resource_unavailable_try_again), "文件暂时无法访问，请稍后再试", nullptr, nullptr},
#if EWOULDBLOCK != EAGAIN
    {code(std::errc::operation_would_block), "文件暂时无法访问，请稍后再试", nullptr, nullptr},
#endif
    {code(std::errc::interrupted), "操作被中断了", nullptr, nullptr},
    {code(std::errc::timed_out), "访问超时（网络或磁盘没有响应）", nullptr, nullptr},
#ifdef ESTALE
    {ESTALE, "网络上的文件已失效（可能在别处被移动或删除了）", nullptr, nullptr},
#endif
#ifdef EHOSTDOWN
    {EHOSTDOWN, "网络连接中断了", nullptr, nullptr},
#endif
    {code(std::errc::not_connected), "网络连接中断了", nullptr, nullptr},
    {code(std::errc::host_unreachable), "网络连接中断了", nullptr, nullptr},
    {code(std::errc::network_down), "网络连接中断了", nullptr, nullptr},
    {code(std::errc::network_unreachable), "网络连接中断了", nullptr, nullptr},
    {code(std::errc::connection_aborted), "网络连接中断了", nullptr, nullptr},
    {code(std::errc::connection_reset), "网络连接中断了", nullptr, nullptr},
    {code(std::errc::broken_pipe), "连接中断了", nullptr, nullptr},
    {code(std::errc::cross_device_link), "不能跨磁盘移动文件", nullptr, nullptr},
    {code(std::errc::too_many_links), "文件夹里的项目太多了", nullptr, nullptr},
    {code(std::errc::directory_not_empty), "已有同名的文件夹", nullptr, nullptr},
    {code(std::errc::file_exists), "已有同名的文件", nullptr, nullptr},
    {code(std::errc::bad_file_descriptor), "系统内部错误（文件句柄无效）", nullptr, nullptr},
    {code(std::errc::bad_address), "系统内部错误（地址无效）", nullptr, nullptr},
    {code(std::errc::operation_canceled), "操作被取消了", nullptr, nullptr},
};

#ifdef _WIN32
// The Windows codes that file calls give, each read as the errno value of the
// same meaning; 0 stands for a file in use by another program.
struct WindowsCode {
    // Compared with the value GetLastError() gives, before any translation to errno.
    DWORD code;
    int as_errno;
};

// A nonzero as_errno needs a row in kReasons, because windows_reason returns what errno_reason
// finds without checking it for empty. The task is applied after the translation:
// ERROR_PATH_NOT_FOUND becomes ENOENT, which then reads as a missing file for Read and as a
// missing folder for List and Save.
constexpr WindowsCode kWindowsCodes[] = {
    {ERROR_SHARING_VIOLATION, 0},
    {ERROR_LOCK_VIOLATION, 0},
    {ERROR_USER_MAPPED_FILE, 0},
    {ERROR_FILE_NOT_FOUND, code(std::errc::no_such_file_or_directory)},
    {ERROR_PATH_NOT_FOUND, code(std::errc::no_such_file_or_directory)},
    {ERROR_INVALID_DRIVE, code(std::errc::no_such_file_or_directory)},
    {ERROR_BAD_NETPATH, code(std::errc::no_such_file_or_directory)},
    {ERROR_BAD_NET_NAME, code(std::errc::no_such_file_or_directory)},
    {ERROR_DELETE_PENDING, code(std::errc::no_such_file_or_directory)},
    {ERROR_DIRECTORY, code(std::errc::not_a_directory)},
    {ERROR_ACCESS_DENIED, code(std::errc::permission_denied)},
    {ERROR_NETWORK_ACCESS_DENIED, code(std::errc::permission_denied)},
    {ERROR_CANT_ACCESS_FILE, code(std::errc::permission_denied)},
    {ERROR_WRITE_PROTECT, code(std::errc::read_only_file_system)},
    {ERROR_FILENAME_EXCED_RANGE, code(std::errc::filename_too_long)},
    {ERROR_INVALID_NAME, code(std::errc::invalid_argument)},
    {ERROR_INVALID_PARAMETER, code(std::errc::invalid_argument)},
    {ERROR_TOO_MANY_OPEN_FILES, code(std::errc::too_many_files_open)},
    {ERROR_DISK_FULL, code(std::errc::no_space_on_device)},
    {ERROR_HANDLE_DISK_FULL, code(std::errc::no_space_on_device)},
    {ERROR_FILE_TOO_LARGE, code(std::errc::file_too_large)},
    {ERROR_NOT_ENOUGH_MEMORY, code(std::errc::not_enough_memory)},
    {ERROR_OUTOFMEMORY, code(std::errc::not_enough_memory)},
    {ERROR_NOT_READY, code(std::errc::no_such_device)},
    {ERROR_CRC, code(std::errc::io_error)},
    {ERROR_SEEK, code(std::errc::io_error)},
    {ERROR_READ_FAULT, code(std::errc::io_error)},
    {ERROR_WRITE_FAULT, code(std::errc::io_error)},
    {ERROR_GEN_FAILURE, code(std::errc::io_error)},
    {ERROR_IO_DEVICE, code(std::errc::io_error)},
    {ERROR_NOT_SUPPORTED, code(std::errc::not_supported)},
    {ERROR_INVALID_FUNCTION, code(std::errc::not_supported)},
    {ERROR_NETNAME_DELETED, code(std::errc::network_down)},
    {ERROR_UNEXP_NET_ERR, code(std::errc::network_down)},
    {ERROR_SEM_TIMEOUT, code(std::errc::timed_out)},
    {ERROR_NOT_SAME_DEVICE, code(std::errc::cross_device_link)},
    {ERROR_DIR_NOT_EMPTY, code(std::errc::directory_not_empty)},
    {ERROR_FILE_EXISTS, code(std::errc::file_exists)},
    {ERROR_ALREADY_EXISTS, code(std::errc::file_exists)},
    {ERROR_INVALID_HANDLE, code(std::errc::bad_file_descriptor)},
    {ERROR_OPERATION_ABORTED, code(std::errc::operation_canceled)},
};
#endif

// Scans kReasons from the top and stops at the first row with this value, so a second row for the
// same code would have no effect. EROFS with Save gives the text about write permission, but with
// List its list text is null and the read text about a read-only disk is used.
std::string errno_reason(int value, FileTask task) {
    for (const Reason& r : kReasons) {
        if (r.code != value) continue;
        if (task == FileTask::List && r.list) return r.list;
        if (task == FileTask::Save && r.save) return r.save;
        return r.read;
    }
    // Empty tells system_reason that there is no row, and it then falls back to the number.
    return {};
}

}  // namespace

// A const at namespace scope has internal linkage by default. The extern declaration in the header
// is what makes it visible to other sources, so that include has to stay.
const char* const kFileInUse = "文件正被另一个程序打开，请先在 Excel 或 WPS 中关闭它，再合并";

#ifdef _WIN32
// The parameter hides the helper function code() inside this body, so the errno values have to be
// worked out in the table and not here.
std::string windows_reason(unsigned long code, FileTask task) {
    for (const WindowsCode& w : kWindowsCodes) {
        if (w.code != code) continue;
        // This has to come before the call below: kReasons has no row for 0, so errno_reason would
        // give an empty message. The text is the same for all tasks.
        if (w.as_errno == 0) return kFileInUse;
        return errno_reason(w.as_errno, task);
    }
    // Keeps the Windows number, which can be looked up, as the one clue to a code outside the
    // table.
    return "系统错误（错误码 " + std::to_string(code) + "）";
}
#endif

// Code 0 gets no special treatment: it matches no row and comes out as an error with number 0, so
// callers should call this just for real failures.
std::string system_reason(std::error_code error, FileTask task) {
#ifdef _WIN32
    // Windows' own codes; the C library's errno values come in the generic category.
    if (error.category() == std::system_category()) return windows_reason(static_cast<unsigned long>(error.value()), task);
#endif
    // Maps a code of the system category to its errno meaning on POSIX systems, and leaves a
    // generic code as it is.
    const std::error_condition condition = error.default_error_condition();
    // Other categories number their errors in their own way, so their values must not be looked up
    // as errno. The iostream category, for example, uses 1 for a stream error, which would
    // otherwise read as EPERM, a lack of permission.
    if (condition.category() == std::generic_category()) {
        std::string reason = errno_reason(condition.value(), task);
        if (!reason.empty()) return reason;
    }
    // No English text from the system, even for a code nobody expects.
    return "系统错误（错误码 " + std::to_string(error.value()) + "）";
}

// The generic category matters on Windows, where the system category would send the value to
// windows_reason. There errno 5 is EIO, a disk error, but Windows code 5 is ERROR_ACCESS_DENIED,
// so the user would be told about permissions instead.
std::string system_reason(int errno_value, FileTask task) {
    return system_reason(std::error_code(errno_value, std::generic_category()), task);
}

}  // namespace formats
