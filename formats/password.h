#pragma once
// Passwords for encrypted workbooks, and the one way the readers obtain them:
// a source the caller hands in, so that no reader knows who is asked or how.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace formats {

// Password text in UTF-8. It cannot be copied by accident, and its one heap
// buffer is zeroed when it dies, so it lives no longer than its holder.
class Password {
public:
    explicit Password(std::string_view utf8);
    Password(Password&& other) noexcept;
    Password& operator=(Password&& other) noexcept;
    Password(const Password&) = delete;
    Password& operator=(const Password&) = delete;
    ~Password();

    std::string_view text() const { return {data_, size_}; }
    // A deliberate copy, for a holder that must keep the password after
    // handing one on.
    Password copy() const { return Password(text()); }

private:
    void clear() noexcept;
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

// Zeroes memory in a way the compiler may not leave out as a dead store.
void wipe_memory(void* p, std::size_t n) noexcept;

// Asked for a password when a workbook opens neither with Excel's built-in
// one nor with any given before. Readers given none refuse an encrypted
// workbook as encrypted: there is nobody to ask.
class PasswordSource {
public:
    struct Answer {
        std::optional<Password> password;  // none: stop trying this file
        // The person declined to give one. The file then fails with
        // PasswordDeclined, not as having a wrong password.
        bool cancelled = false;
    };

    virtual ~PasswordSource() = default;

    // The next password to try on the workbook at `path`. `refused` counts the
    // passwords this source already gave for that file that did not open it.
    virtual Answer next_password(const std::string& path, int refused) = 0;

    // `password`, which this source gave, opened `path`.
    virtual void opened(const std::string& path, const Password& password) {
        (void)path;
        (void)password;
    }

    // Whether next_password(path, refused) answers without asking anyone (a
    // list, a memory, or no answer at all), so that a reader may take it
    // ahead, while Excel's built-in password is still being tried. A person
    // is never asked ahead: the built-in password may make the question
    // needless.
    virtual bool answers_unasked(const std::string& path, int refused) const {
        (void)path;
        (void)refused;
        return false;
    }

    // Told before the password checks of `path` begin when each costs
    // seconds (a hash of millions of rounds), so that the caller can say
    // which file it is opening.
    virtual void opening_slowly(const std::string& path) { (void)path; }
};

// What a reader throws when the owner of its PasswordSource declined to give
// a password (Answer::cancelled): the message names the file.
class PasswordDeclined : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace formats
