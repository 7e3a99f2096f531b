#include "formats/xls_writer/cfb_container.h"

#include <cerrno>
#include <system_error>

#include "formats/cfb/writer.h"

namespace formats::xls_writer {

namespace {

[[noreturn]] void fail(int err) { throw std::system_error(err ? err : EIO, std::generic_category()); }

class FileOutput : public cfb::Output {
public:
    explicit FileOutput(std::FILE* file) : file_(file) {}
    void append(const std::uint8_t* p, std::size_t n) override {
        errno = 0;
        if (std::fwrite(p, 1, n, file_) != n) fail(errno);
    }
    void overwrite_start(const std::uint8_t* p, std::size_t n) override {
        errno = 0;
        if (std::fseek(file_, 0, SEEK_SET) != 0) fail(errno);
        append(p, n);
        if (std::fseek(file_, 0, SEEK_END) != 0) fail(errno);
    }

private:
    std::FILE* file_;
};

}  // namespace

void write_compound_file(std::FILE* file, const std::function<void(const BiffStream::Sink&)>& produce) {
    // The root storage names the program that opens it on a double click or
    // when embedded: Excel's workbook class, 00020820-0000-0000-C000-000000000046,
    // in its stored byte order.
    cfb::WriteOptions options;
    options.root_class_id = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                             0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    FileOutput out(file);
    cfb::write(out, {{"Workbook", [&](const cfb::Sink& sink) { produce(sink); }}}, options);
}

}  // namespace formats::xls_writer
