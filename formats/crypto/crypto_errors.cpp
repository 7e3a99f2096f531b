/*
 * Each function puts the quoted file name into a fixed message and throws it, so control never
 * comes back to the caller and no value need be returned after a call.
 */
#include "formats/crypto/crypto_errors.h"

#include <stdexcept>

#include "formats/file_io.h"
#include "formats/password.h"

namespace formats::crypto {

void fail_encrypted(const std::string& name) {
    throw std::runtime_error(quoted_name(name) + " 设有打开密码（已加密），无法读取，请先在 Excel 中取消密码");
}

// Its own exception type lets a caller tell a refusal from the failures thrown here as plain
// std::runtime_error.
void fail_declined(const std::string& name) {
    throw PasswordDeclined("没有输入" + quoted_name(name) + "的打开密码，无法读取");
}

void fail_wrong_password(const std::string& name) {
    throw std::runtime_error(quoted_name(name) + " 的打开密码不正确，无法读取");
}

void fail_unsupported(const std::string& name) {
    throw std::runtime_error(quoted_name(name) +
                             " 使用了本程序不支持的加密方式，无法读取，请先在 Excel 中取消密码");
}

void fail_damaged(const std::string& name) {
    // The same words the readers use for a damaged file.
    throw std::runtime_error(quoted_name(name) + " 已损坏或不完整，无法读取");
}

}  // namespace formats::crypto
