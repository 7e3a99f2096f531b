/*
 * Turns the bytes of a zipped workbook into cells handed to a CellSink. PackageReader follows the
 * relationships from the package root to the workbook part and from there to the sheets, shared
 * strings and styles, falling back to Excel's usual paths where relationships are lacking. Its
 * constructor settles the workbook before a sheet can be asked for; a sheet's own part is opened
 * only when it is read. read_xlsx() uses a reader for one sheet and drops it, while SheetPackage
 * keeps one, so later sheets reuse the loaded strings and styles.
 */
#include "formats/xlsx/xlsx_reader.h"

#include <stdexcept>
#include <type_traits>

#include "formats/file_io.h"
#include "formats/xlsx/package_parts.h"
#include "formats/xlsx/sheet_part.h"
#include "formats/xlsx/shared_strings.h"
#include "formats/xlsx/xml_scanner.h"
#include "formats/xlsx/zip_package.h"

namespace formats {

namespace {

using namespace formats::xlsx;

class PackageReader {
public:
    PackageReader(std::string_view bytes, const std::string& name) : name_(name), zip_(bytes, name) { open(); }

    void first_sheet(CellSink& sink, const ReadLimits& limits) {
        // Without the workbook's relationships the sheets cannot be told
        // apart; take the sheet where Excel puts the first one, if it is there.
        if (!has_rels_ && !zip_.has("xl/worksheets/sheet1.xml")) fail(" 已损坏：缺少 " + rels_part_);
        const std::string sheet_part = has_rels_ ? first_worksheet() : std::string("xl/worksheets/sheet1.xml");
        read_part(sheet_part, sink, limits, "第一个工作表");
    }

    // Every <sheet> of the workbook, with the part of each worksheet (empty
    // for the others). Without relationships, only the one sheet where Excel
    // puts the first.
    void list(std::vector<SheetInfo>& sheets, std::vector<std::string>& parts) const {
        if (!has_rels_) {
            if (!zip_.has("xl/worksheets/sheet1.xml")) fail(" 已损坏：缺少 " + rels_part_);
            sheets.push_back({workbook_.sheet_names.empty() ? std::string("Sheet1") : workbook_.sheet_names[0]});
            parts.push_back("xl/worksheets/sheet1.xml");
            return;
        }
        // The id, name and visibility lists run in parallel, one entry per sheet. Very hidden is
        // tested first, so it wins if both flags are set.
        for (std::size_t i = 0; i < workbook_.sheet_ids.size(); ++i) {
            SheetInfo info{workbook_.sheet_names[i], SheetKind::Other,
                           workbook_.sheet_very_hidden[i] ? SheetVisibility::VeryHidden
                           : workbook_.sheet_hidden[i]    ? SheetVisibility::Hidden
                                                          : SheetVisibility::Visible};
            std::string part;
            // The first internal relationship with the sheet's id decides the kind. One of a type
            // not named here, or no match at all, leaves the sheet as Other with an empty part.
            for (const auto& rel : rels_) {
                if (rel.id != workbook_.sheet_ids[i] || rel.external) continue;
                if (is_type(rel, "worksheet")) {
                    info.kind = SheetKind::Worksheet;
                    part = resolve_target(workbook_part_, rel.target);
                } else if (is_type(rel, "chartsheet")) {
                    info.kind = SheetKind::Chart;
                } else if (is_type(rel, "macrosheet") || is_type(rel, "xlMacrosheet") ||
                           is_type(rel, "xlIntlMacrosheet")) {
                    info.kind = SheetKind::Macro;
                } else if (is_type(rel, "dialogsheet")) {
                    info.kind = SheetKind::Dialog;
                }
                break;
            }
            // Both lists grow together, so one index serves for a sheet and its part;
            // SheetPackage::read() counts on this.
            sheets.push_back(std::move(info));
            parts.push_back(std::move(part));
        }
    }

    // Reads the worksheet part `sheet_part`; `which` names it in messages.
    void read_part(const std::string& sheet_part, CellSink& sink, const ReadLimits& limits, const std::string& which) {
        const auto sheet_stream = zip_.open(sheet_part);
        if (!sheet_stream) fail(" 已损坏：缺少" + which + "的部件 " + sheet_part);

        if (!strings_) strings_ = load_shared_strings(rels_, workbook_part_);
        // Styles loaded with format codes also serve a sink that wants none, but not the other way
        // round: a plain read followed by one wanting formats loads them twice, and reads after
        // that reuse the second load.
        if (!styles_ || (sink.wants_formats() && !styles_with_codes_)) {
            styles_ = load_cell_styles(rels_, workbook_part_, sink.wants_formats());
            styles_with_codes_ = sink.wants_formats();
        }
        // The context only points into strings_ and styles_, so neither may be replaced while the
        // sheet is being parsed.
        SheetContext context{&*strings_, &styles_->dates, workbook_.date1904};
        if (sink.wants_formats()) context.format_codes = &styles_->codes;
        context.max_rows = limits.max_rows;
        // parse_part() translates malformed XML; well-formed but impossible content passes through
        // it as SheetError and gets the sheet's name put in front here.
        try {
            XmlScanner scanner(*sheet_stream);
            parse_part(sheet_part, [&] { parse_sheet(scanner, context, sink); });
        } catch (const SheetError& e) {
            fail(" 的" + which + std::string(e.what()));
        }
    }

private:
    void open() {
        // The workbook's path must be known first: its relationships part is derived from it, and
        // relationship targets are resolved against it.
        workbook_part_ = find_workbook_part();
        const auto workbook_xml = zip_.read(workbook_part_, kMaxTreePartBytes);
        if (!workbook_xml) fail(" 已损坏：缺少工作簿部件 " + workbook_part_);
        workbook_ = parse_part(workbook_part_, [&] { return parse_workbook(*workbook_xml); });
        if (workbook_.early_format)
            fail(
                " 是 Excel 2007 测试版保存的早期非标准 .xlsx 格式，无法读取，请用新版 Excel 打开后另存为 .xlsx 再合并");
        if (!workbook_.is_workbook) fail(" 不是 Excel 工作簿：" + not_a_workbook_kind());

        rels_part_ = relationships_part_for(workbook_part_);
        const auto rels_xml = zip_.read(rels_part_, kMaxTreePartBytes);
        // Records that the part exists, not that it lists anything: with an empty list
        // first_worksheet() fails, and sheet1.xml is not tried.
        has_rels_ = rels_xml.has_value();
        if (rels_xml) rels_ = parse_part(rels_part_, [&] { return parse_relationships(*rels_xml); });
    }

private:
    [[noreturn]] void fail(const std::string& why) const { throw std::runtime_error(quoted_name(name_) + why); }

    // Runs `parse` and passes on its result, void included. Only XmlError becomes a message naming
    // the part; other exceptions reach the caller unchanged.
    template <typename F>
    std::invoke_result_t<F> parse_part(const std::string& part, F&& parse) const {
        try {
            return parse();
        } catch (const XmlError&) {
            fail(" 已损坏：" + part + " 不是有效的 XML");
        }
    }

    // Damaged root relationships are only noted at first, since the usual path may still find the
    // workbook; they are reported once that has failed too. Targets are resolved against an empty
    // base because these relationships belong to the package, not to a part.
    std::string find_workbook_part() const {
        bool rels_damaged = false;
        if (const auto xml = zip_.read("_rels/.rels", kMaxTreePartBytes)) {
            try {
                for (const auto& rel : parse_relationships(*xml))
                    if (!rel.external && is_type(rel, "officeDocument")) return resolve_target("", rel.target);
            } catch (const XmlError&) {
                rels_damaged = true;
            }
        }
        // Packages that lost their relationships, or hold them damaged, still
        // open in Excel when the workbook sits where Excel puts it.
        if (zip_.has("xl/workbook.xml")) return "xl/workbook.xml";
        if (rels_damaged) fail(" 已损坏：_rels/.rels 不是有效的 XML");
        fail(" 不是 Excel 工作簿：" + not_a_workbook_kind());
    }

    // What a zip package that holds no workbook seems to be, for the message.
    std::string not_a_workbook_kind() const {
        if (zip_.has("word/document.xml")) return "这是一个 Word 文档";
        if (zip_.has("ppt/presentation.xml")) return "这是一个 PowerPoint 演示文稿";
        if (zip_.has("content.xml") && zip_.has("mimetype")) return "这是一个 OpenDocument 文件（请先另存为 .xlsx）";
        return "这是一个 zip 压缩包，里面没有工作簿";
    }

    // The outer loop follows the workbook's sheet order, not that of the relationships: with ids
    // rId3, rId1 and rId3 a chart sheet, the part of rId1 is returned.
    std::string first_worksheet() const {
        for (const auto& id : workbook_.sheet_ids) {
            for (const auto& rel : rels_) {
                // Chart sheets and macro sheets stand in the same list; only a worksheet holds cells.
                if (rel.id == id && !rel.external && is_type(rel, "worksheet"))
                    return resolve_target(workbook_part_, rel.target);
            }
        }
        fail(workbook_.sheet_ids.empty() ? " 里没有工作表" : " 里没有工作表（只有图表或宏表）");
    }

    // A matching relationship decides at once; `usual` is tried only without one. The callers take
    // no result as empty strings or styles, not as damage.
    std::optional<std::string> related_part(const std::vector<Relationship>& rels, const std::string& workbook_part,
                                            std::string_view kind, std::string_view usual) const {
        for (const auto& rel : rels)
            if (!rel.external && is_type(rel, kind)) return resolve_target(workbook_part, rel.target);
        // Some writers leave the part out of the relationships but keep it where Excel puts it.
        if (zip_.has(usual)) return std::string(usual);
        return std::nullopt;
    }

    SharedStrings load_shared_strings(const std::vector<Relationship>& rels, const std::string& workbook_part) const {
        const auto part = related_part(rels, workbook_part, "sharedStrings", "xl/sharedStrings.xml");
        const auto stream = part ? zip_.open(*part) : nullptr;
        if (!stream) return {};
        // Building the scanner reads nothing yet, so errors in the XML arise inside parse_part()
        // and are reported with the part's name.
        XmlScanner scanner(*stream);
        return parse_part(*part, [&] { return parse_shared_strings(scanner); });
    }

    CellStyles load_cell_styles(const std::vector<Relationship>& rels, const std::string& workbook_part,
                                bool with_codes) const {
        const auto part = related_part(rels, workbook_part, "styles", "xl/styles.xml");
        const auto stream = part ? zip_.open(*part) : nullptr;
        if (!stream) return {};
        XmlScanner scanner(*stream);
        return parse_part(*part, [&] { return parse_cell_styles(scanner, with_codes); });
    }

    const std::string& name_;
    ZipPackage zip_;
    std::string workbook_part_;
    WorkbookInfo workbook_;
    std::string rels_part_;
    bool has_rels_ = false;
    std::vector<Relationship> rels_;
    // Loaded for the first sheet read, and kept for the others.
    std::optional<SharedStrings> strings_;
    std::optional<CellStyles> styles_;
    bool styles_with_codes_ = false;
};

}  // namespace

void read_xlsx(std::string_view bytes, const std::string& name, CellSink& sink, const ReadLimits& limits) {
    PackageReader(bytes, name).first_sheet(sink, limits);
}

namespace xlsx {

// PackageReader sits in an unnamed namespace of this source, so the header forward-declares this
// wrapper instead.
struct SheetPackage::Reader {
    PackageReader package;
};

SheetPackage::SheetPackage(std::string_view bytes, const std::string& name)
    : reader_(new Reader{PackageReader(bytes, name)}) {
    reader_->package.list(sheets_, parts_);
}

// Defaulted here, where Reader is complete: unique_ptr needs the full type to delete it.
SheetPackage::~SheetPackage() = default;

std::optional<std::size_t> SheetPackage::first_sheet() const {
    // read_xlsx() takes the first sheet whose relationship names a worksheet part.
    for (std::size_t i = 0; i < sheets_.size(); ++i)
        if (sheets_[i].kind == SheetKind::Worksheet) return i;
    return std::nullopt;
}

// `index` must belong to a worksheet, since sheets of other kinds have an empty part name.
void SheetPackage::read(std::size_t index, CellSink& sink, const ReadLimits& limits) {
    reader_->package.read_part(parts_.at(index), sink, limits, "工作表“" + sheets_[index].name + "”");
}

}  // namespace xlsx

// Default limits apply. An exception on the way discards the rows gathered so far.
Rows read_xlsx(std::string_view bytes, const std::string& name) {
    RowsCollector rows;
    read_xlsx(bytes, name, rows, {});
    return rows.take();
}

}  // namespace formats
