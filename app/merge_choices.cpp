#include "app/merge_choices.h"

#include <QSettings>
#include <memory>

namespace {

struct stored_flag {
    const char* key;
    bool MergeOptions::*field;
};

const stored_flag kFlags[] = {
    {"options/source_column", &MergeOptions::source_column}, {"options/sheet_names", &MergeOptions::sheet_names},
    {"options/align_headers", &MergeOptions::align_headers}, {"options/keep_formats", &MergeOptions::keep_formats},
    {"options/numbers", &MergeOptions::numbers}, {"options/xlsx", &MergeOptions::xlsx},
    {"options/all_sheets", &MergeOptions::all_sheets}, {"options/sheet_by_name", &MergeOptions::sheet_by_name},
    {"options/skip_missing_sheet", &MergeOptions::skip_missing_sheet}, {"options/recursive", &MergeOptions::recursive},
    {"options/drop_totals", &MergeOptions::drop_totals}, {"options/dedupe", &MergeOptions::dedupe},
    {"options/report", &MergeOptions::report},
};
const char* const kSheetName = "options/sheet_name";

// An INI file on every system, not the Windows registry: one place to look
// for it, and one that a test can move aside.
std::unique_ptr<QSettings> settings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tamsorel"),
                                       QStringLiteral("tamsorel"));
}

}  // namespace

MergeOptions load_choices() {
    const auto stored = settings();
    MergeOptions options;
    for (const stored_flag& f : kFlags) options.*(f.field) = stored->value(QString::fromLatin1(f.key), false).toBool();
    options.sheet_name = stored->value(QString::fromLatin1(kSheetName)).toString().toStdString();
    // A name lost from the file (edited by hand) leaves nothing to choose by.
    if (options.sheet_name.empty()) options.sheet_by_name = false;
    return options;
}

void save_choices(const MergeOptions& options) {
    const auto stored = settings();
    for (const stored_flag& f : kFlags) stored->setValue(QString::fromLatin1(f.key), options.*(f.field));
    stored->setValue(QString::fromLatin1(kSheetName), QString::fromStdString(options.sheet_name));
}
