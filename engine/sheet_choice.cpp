/*
 * Turns the merge options into calls of `take`, each paired with a function that reads the sheet
 * when called. A plain first-sheet merge hands on a reader that works straight from the path; the
 * other routes open the workbook's sheet list, pick an index and read through it. A name that
 * yields no sheet ends as an entry in `skipped` or as an exception, with the reason worded by
 * refusal() when a sheet of that name exists.
 */
#include "engine/sheet_choice.h"

#include <stdexcept>

#include "formats/printable_name.h"
#include "formats/sheet_name.h"
#include "formats/workbook_reader.h"
#include "formats/workbook_sheets.h"

namespace engine_detail {

namespace {

std::string quoted(const std::string& text) { return "“" + text + "”"; }

// Why the sheet of that name cannot be taken; "" when it can.
std::string refusal(const formats::SheetInfo& sheet) {
    using formats::SheetKind;
    switch (sheet.kind) {
        case SheetKind::Chart: return "名为" + quoted(sheet.name) + "的是图表，不是工作表";
        case SheetKind::Macro: return "名为" + quoted(sheet.name) + "的是宏表，不是工作表";
        case SheetKind::Dialog: return "名为" + quoted(sheet.name) + "的是对话框，不是工作表";
        case SheetKind::Other: return "名为" + quoted(sheet.name) + "的不是工作表";
        case SheetKind::Worksheet: break;
    }
    if (sheet.visibility == formats::SheetVisibility::VeryHidden)
        return "名为" + quoted(sheet.name) + "的工作表被设为深度隐藏（只能用宏显示），不能合并";
    return {};
}

}  // namespace

bool chooses_sheets(const MergeOptions& options) { return options.all_sheets || options.sheet_by_name; }

void each_chosen_sheet(const std::string& path, const std::string& file, const MergeOptions& options,
                       formats::PasswordSource* passwords, bool describe, std::vector<SkippedFile>& skipped,
                       const TakeSheet& take) {
    const ReadSheet first_sheet = [&](formats::CellSink& sink, const formats::ReadLimits& limits) {
        formats::read_first_sheet(path, sink, limits, passwords);
    };
    if (!chooses_sheets(options) && !describe) return take({file, {}, {}}, first_sheet);

    const formats::WorkbookSheets book(path, passwords);
    const std::vector<formats::SheetInfo>& sheets = book.sheets();
    TakenSheet taken{file, {}, formats::file_kind_name(book.kind())};
    // `taken` is one object refilled for each sheet, and the reader refers to the local `book`. A
    // callback must therefore read before it returns, and copy any text it wants to keep.
    const auto take_sheet = [&](std::size_t i) {
        taken.sheet = sheets[i].name;
        take(taken,
             [&book, i](formats::CellSink& sink, const formats::ReadLimits& limits) { book.read(i, sink, limits); });
    };

    // Tested before sheet_by_name, so all_sheets wins when both are set.
    if (options.all_sheets) {
        bool any = false;
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            if (!formats::takeable(sheets[i])) continue;
            any = true;
            take_sheet(i);
        }
        if (!any) skipped.push_back({file, "没有可以合并的工作表（只有图表、宏表或深度隐藏的工作表）"});
        return;
    }
    if (options.sheet_by_name) {
        // Starts as "not found" and is replaced by the refusal of a sheet that matches. The search
        // goes on after a refusal, so a chart followed by a worksheet that also matches still
        // gives the worksheet; with refusals only, the last one is reported.
        std::string reason = "没有名为" + quoted(options.sheet_name) + "的工作表";
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            if (!formats::same_sheet_name(sheets[i].name, options.sheet_name)) continue;
            const std::string refused = refusal(sheets[i]);
            if (refused.empty()) return take_sheet(i);
            reason = refused;
        }
        if (!options.skip_missing_sheet)
            throw std::runtime_error(quoted(formats::printable_name(file)) + "里" + reason);
        skipped.push_back({file, std::move(reason)});
        return;
    }
    // Only described: the sheet read is the one read_first_sheet() reads.
    const auto first = book.first_sheet();
    if (!first) return take(taken, first_sheet);  // which fails with read_first_sheet()'s message
    take_sheet(*first);
}

}  // namespace engine_detail
