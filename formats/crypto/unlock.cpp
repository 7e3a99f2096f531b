#include "formats/crypto/unlock.h"

#include "formats/crypto/crypto_errors.h"

namespace formats::crypto {

void unlock(const std::string& name, PasswordSource* source, const std::function<bool(const Password&)>& opens) {
    if (opens(Password(kExcelBuiltInPassword))) return;
    if (!source) fail_encrypted(name);
    for (int refused = 0;; ++refused) {
        PasswordSource::Answer answer = source->next_password(name, refused);
        if (!answer.password) {
            if (answer.cancelled) fail_declined(name);
            if (refused == 0) fail_encrypted(name);
            fail_wrong_password(name);
        }
        if (opens(*answer.password)) {
            source->opened(name, *answer.password);
            return;
        }
    }
}

}  // namespace formats::crypto
