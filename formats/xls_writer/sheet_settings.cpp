#include "formats/xls_writer/sheet_settings.h"

#include "formats/xls_writer/styles.h"

namespace formats::xls_writer {

namespace {

// Automatic recalculation, at most 100 iterations of a circular reference
// (iteration itself off) or a change under 0.001, A1 references, and a
// recalculation before each save.
void write_calculation(BiffStream& out) {
    write_u16_record(out, record::kCalcMode, 1);
    write_u16_record(out, record::kCalcCount, 100);
    write_u16_record(out, record::kCalcRefMode, 1);
    write_u16_record(out, record::kCalcIter, 0);
    RecordData delta;
    delta.f64(0.001);
    out.record(record::kCalcDelta, delta);
    write_u16_record(out, record::kCalcSaveRecalc, 1);
}

// No row and column headings and no grid lines on paper (GRIDSET: that choice
// was made), no outline gutters, rows of the default height, and WSBOOL 0x04C1:
// automatic page breaks shown, outline summaries below and right, outline
// symbols shown.
void write_sheet_options(BiffStream& out) {
    write_u16_record(out, record::kPrintRowCol, 0);
    write_u16_record(out, record::kPrintGrid, 0);
    write_u16_record(out, record::kGridSet, 1);
    RecordData guts;
    guts.u16(0).u16(0).u16(0).u16(0);
    out.record(record::kGuts, guts);
    RecordData height;
    height.u16(0).u16(kRowHeight);
    out.record(record::kDefaultRowHeight, height);
    write_u16_record(out, record::kWsBool, 0x04C1);
}

// No page header or footer, not centred on the page. SETUP sets fNoPls
// (0x0004): there is no printer data, so Excel takes paper, resolution and
// copies from the printer in use. Portrait (0x0002), 100 %, numbering from 1,
// one page wide and tall when fitting, and half an inch for the header and
// footer margins are given for readers that read the fields regardless.
void write_page_setup(BiffStream& out) {
    out.record(record::kHeader, nullptr, 0);
    out.record(record::kFooter, nullptr, 0);
    write_u16_record(out, record::kHCenter, 0);
    write_u16_record(out, record::kVCenter, 0);
    RecordData setup;
    setup.u16(0).u16(100).u16(1).u16(1).u16(1).u16(0x0006).u16(0).u16(0).f64(0.5).f64(0.5).u16(1);
    out.record(record::kSetup, setup);
}

}  // namespace

void write_sheet_settings(BiffStream& out) {
    write_calculation(out);
    write_sheet_options(out);
    write_page_setup(out);
}

// DEFCOLWIDTH: columns 8 characters wide, plus padding, unless a COLINFO says otherwise.
// COLINFO: first and last column, the width, the default cell XF for the
// columns, options, 2 reserved bytes. The options mark the width as set
// (0x0002) to fit the contents (0x0004), as Excel's own fitting does.
void write_columns(BiffStream& out, std::span<const std::uint16_t> widths) {
    write_u16_record(out, record::kDefColWidth, 8);
    for (std::size_t first = 0; first < widths.size();) {
        std::size_t last = first;
        while (last + 1 < widths.size() && widths[last + 1] == widths[first]) ++last;
        if (widths[first] != 0) {
            RecordData r;
            r.u16(static_cast<std::uint16_t>(first)).u16(static_cast<std::uint16_t>(last)).u16(widths[first]);
            r.u16(kDefaultXf).u16(0x0006).u16(0);
            out.record(record::kColInfo, r);
        }
        first = last + 1;
    }
}

// WINDOW2: grid lines, headers, zeros, automatic grid colour and outline symbols
// shown (0x00B6); the first sheet is also selected (0x0200) and displayed (0x0400).
// SELECTION: the cursor in A1, in the only pane (3), selecting just that cell.
void write_sheet_view(BiffStream& out, bool first_sheet) {
    RecordData w;
    w.u16(first_sheet ? 0x06B6 : 0x00B6).u16(0).u16(0).u16(0x40).u16(0).u16(0).u16(0).u16(0).u16(0);
    out.record(record::kWindow2, w);
    RecordData s;
    s.u8(3).u16(0).u16(0).u16(0).u16(1).u16(0).u16(0).u8(0).u8(0);
    out.record(record::kSelection, s);
}

}  // namespace formats::xls_writer
