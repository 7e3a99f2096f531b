/*
 * Picks the root streams needed to read a workbook out of a Compound File and returns views of
 * them, with one shared owner for the buffers some views point into.
 */
#include "formats/xls/cfb_stream.h"

#include <vector>

#include "formats/cfb/reader.h"
#include "formats/xls/xls_errors.h"

namespace formats::xls {

namespace {

// Buffers of streams that had to be gathered, kept for the views into them.
using Owned = std::vector<std::shared_ptr<const std::string>>;

std::string_view keep(const cfb::StreamBytes& s, Owned& owned) {
    if (s.owned) owned.push_back(s.owned);
    return s.bytes;
}

WorkbookStream find_streams(std::string_view file, const std::string& name) {
    const cfb::Reader cfb(file);
    auto owned = std::make_shared<Owned>();
    WorkbookStream result;
    // Looked for first, so a container that also has a workbook stream still counts as encrypted.
    if (const auto package = cfb.find(0, "EncryptedPackage")) {
        const auto info = cfb.find(0, "EncryptionInfo");
        if (!info) fail_corrupt(name);
        result.encrypted_package = true;
        result.encryption_info = keep(cfb.stream(*info), *owned);
        result.package = keep(cfb.stream(*package), *owned);
    } else {
        auto index = cfb.find(0, "Workbook");
        if (!index) {
            index = cfb.find(0, "Book");
            // Set before the second lookup is checked; if that fails too, the throw below discards
            // the result.
            result.named_book = true;
        }
        if (!index) fail_no_workbook_stream(name);
        result.bytes = keep(cfb.stream(*index), *owned);
    }
    // The erased pointer still destroys the vector, and with it this result's hold on the buffers.
    result.owner = std::move(owned);
    return result;
}

}  // namespace

WorkbookStream workbook_stream(std::string_view file, const std::string& name) {
    try {
        return find_streams(file, name);
    } catch (const cfb::CorruptFile&) {
        // Only the container reader's own exception is translated; the no-workbook error passes
        // through unchanged.
        fail_corrupt(name);
    }
}

}  // namespace formats::xls
