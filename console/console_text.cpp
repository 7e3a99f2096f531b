#include "console/console_text.h"

#ifdef _WIN32
#include <windows.h>

#include <cstring>
#include <iostream>
#include <streambuf>
#endif

namespace console {

#ifdef _WIN32
namespace {

std::string to_utf8(const wchar_t* s, int n) {
    if (n <= 0) return {};
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, s, n, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, s, n, out.data(), bytes, nullptr, nullptr);
    return out;
}

// Bytes at the end of `data` that begin a UTF-8 sequence not yet complete:
// they wait for the rest rather than show as two broken characters.
std::size_t unfinished_tail(const char* data, std::size_t size) {
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto c = static_cast<unsigned char>(data[size - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

class ConsoleOutput : public std::streambuf {
public:
    explicit ConsoleOutput(HANDLE console) : console_(console) { setp(buffer_, buffer_ + sizeof buffer_); }

protected:
    int_type overflow(int_type c) override {
        if (sync() != 0) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        if (pptr() == epptr()) return traits_type::eof();
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }

    int sync() override {
        const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
        const std::size_t keep = unfinished_tail(pbase(), size);
        const std::size_t ready = size - keep;
        bool ok = true;
        if (ready > 0) {
            const int n = ::MultiByteToWideChar(CP_UTF8, 0, pbase(), static_cast<int>(ready), nullptr, 0);
            std::wstring wide(static_cast<std::size_t>(n), L'\0');
            ::MultiByteToWideChar(CP_UTF8, 0, pbase(), static_cast<int>(ready), wide.data(), n);
            for (std::size_t done = 0; done < wide.size();) {
                DWORD written = 0;
                const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
                if (!::WriteConsoleW(console_, wide.data() + done, chunk, &written, nullptr) || written == 0) {
                    ok = false;
                    break;
                }
                done += written;
            }
        }
        std::memmove(buffer_, pbase() + ready, keep);
        setp(buffer_, buffer_ + sizeof buffer_);
        pbump(static_cast<int>(keep));
        return ok ? 0 : -1;
    }

private:
    HANDLE console_;
    char buffer_[4096];
};

class ConsoleInput : public std::streambuf {
public:
    explicit ConsoleInput(HANDLE console) : console_(console) {}

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        wchar_t wide[1024];
        std::size_t count = 0;
        if (pending_high_) wide[count++] = pending_high_, pending_high_ = 0;
        DWORD got = 0;
        if (!::ReadConsoleW(console_, wide + count, static_cast<DWORD>(std::size(wide) - count), &got, nullptr))
            return traits_type::eof();
        count += got;
        // Ctrl-Z at the start of a line ends the input, as the C library reads it.
        if (got == 0 || wide[count - got] == 0x1A) return traits_type::eof();
        // Half of a surrogate pair waits for its other half.
        if (count > 0 && wide[count - 1] >= 0xD800 && wide[count - 1] < 0xDC00) pending_high_ = wide[--count];
        // The text read before may be a typed password: wiped, not just freed.
        ::SecureZeroMemory(text_.data(), text_.size());
        text_ = to_utf8(wide, static_cast<int>(count));
        ::SecureZeroMemory(wide, sizeof wide);  // a typed password leaves no copy here
        if (text_.empty()) return underflow();
        setg(text_.data(), text_.data(), text_.data() + text_.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    HANDLE console_;
    std::string text_;
    wchar_t pending_high_ = 0;
};

bool is_console(HANDLE h) {
    DWORD mode = 0;
    return h != INVALID_HANDLE_VALUE && h != nullptr && ::GetConsoleMode(h, &mode);
}

}  // namespace

std::vector<std::string> utf8_arguments(int, char**) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (!wide) return args;
    // Never grown: growing would leave short arguments (passwords among
    // them), which a string holds in itself, in the freed storage.
    args.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i < count; ++i) {
        args.push_back(to_utf8(wide[i], static_cast<int>(std::wcslen(wide[i]))));
        // Passwords among them are kept only where the caller keeps them.
        ::SecureZeroMemory(wide[i], std::wcslen(wide[i]) * sizeof(wchar_t));
    }
    ::LocalFree(wide);
    return args;
}

void use_utf8_console() {
    // Never destroyed: the streams are flushed at exit after every static
    // object of ours is gone.
    if (const HANDLE h = ::GetStdHandle(STD_OUTPUT_HANDLE); is_console(h)) std::cout.rdbuf(new ConsoleOutput(h));
    if (const HANDLE h = ::GetStdHandle(STD_ERROR_HANDLE); is_console(h)) std::cerr.rdbuf(new ConsoleOutput(h));
    if (const HANDLE h = ::GetStdHandle(STD_INPUT_HANDLE); is_console(h)) std::cin.rdbuf(new ConsoleInput(h));
}
#else
std::vector<std::string> utf8_arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

void use_utf8_console() {}
#endif

}  // namespace console
