/*
 * Turns one worksheet's cells, written in any order, into a compressed XML part. Each cell passes
 * through begin_cell() and then done(), which share the open_ fields; done() starts a flush once
 * the held XML outgrows its budget. Flushed rows become compressed pieces in the spool, and
 * body_from_ and flushed_to_ bound the rows those cover: rows on either side wait in rows_, while
 * cells for a row inside go to late_. write_part() first folds late_ into the pieces, then sends
 * head, pieces and tail as one deflate stream. Sheets sharing a batch and compressor must not
 * flush concurrently.
 */
#include "formats/xlsx_writer/sheet_data.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <numeric>
#include <stdexcept>
#include <string_view>

#include "formats/workbook_writer.h"
#include "formats/xlsx_writer/cell_xml.h"
#include "formats/zip/crc32.h"

namespace formats::xlsx_writer {

namespace {

// XML held for rows a merge has moved past before they are compressed, and
// the XML compressed as one piece: large enough that the pieces' boundaries
// cost nothing noticeable in compression, small beside the memory of a merge.
constexpr std::size_t kPendingBudget = std::size_t{2} << 20;
constexpr std::size_t kPieceBytes = std::size_t{2} << 20;

void append_uint(std::string& out, std::uint64_t v) {
    // A 64-bit value has at most 20 digits, so to_chars cannot run out of room here.
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// The column of a cell reference's letters ("AB7" gives 27).
std::uint32_t column_of(std::string_view ref) {
    std::uint32_t col = 0;
    for (const char c : ref) {
        if (c < 'A' || c > 'Z') break;
        // Letters count from 1 to 26: A gives 1, then B gives 1 * 26 + 2 = 28, and the final
        // subtraction makes that 27. A reference without leading letters would wrap to the largest
        // value.
        col = col * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
    }
    return col - 1;
}

}  // namespace

void RowCells::emit(std::string& out, std::uint32_t row) const {
    // Strictly ascending columns mean no duplicates and no sorting, so the XML can be copied
    // whole. It is empty when the row got nothing but emptied cells.
    if (ordered) {
        if (xml.empty()) return;
        out += "<row r=\"";
        append_uint(out, std::uint64_t{row} + 1);
        out += "\">";
        out += xml;
        out += "</row>";
        return;
    }
    // The last write to each column counts.
    std::vector<std::size_t> order(cells.size());
    std::iota(order.begin(), order.end(), 0);
    // Stability keeps writes to the same column in their order. Writes to columns 1, 0, 1 sort to
    // indexes 1, 0, 2; index 0 is then skipped because index 2 has the same column.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return cells[a].col < cells[b].col; });
    const std::size_t start = out.size();
    bool any = false;
    out += "<row r=\"";
    append_uint(out, std::uint64_t{row} + 1);
    out += "\">";
    for (std::size_t k = 0; k < order.size(); ++k) {
        const Fragment& f = cells[order[k]];
        if (k + 1 < order.size() && cells[order[k + 1]].col == f.col) continue;
        // Tested after the duplicate check, so that an emptied cell first displaces the earlier
        // value and then vanishes itself.
        if (f.size == 0) continue;
        out.append(xml, f.begin, f.size);
        any = true;
    }
    if (!any) return out.resize(start);
    out += "</row>";
}

// Only one cell can be open at a time, and the caller may only append to the string: done() takes
// everything added since open_begin_ as the cell. The pointer into the map stays valid because map
// nodes do not move.
std::string& SheetData::begin_cell(std::uint32_t row, std::uint32_t col) {
    const bool late = row >= body_from_ && row < flushed_to_;
    if (late) {
        open_ = &late_[row];
    } else {
        const auto [it, added] = rows_.try_emplace(row);
        open_ = &it->second;
        // Rows of a sheet are much alike: room for one like the last saves
        // growing the string step by step.
        if (added) open_->xml.reserve(row_bytes_);
    }
    open_row_ = row;
    open_col_ = col;
    open_begin_ = open_->xml.size();
    // Head rows and late cells are left out of the budget, since a budget flush cannot release
    // them.
    open_counts_ = !late && row >= body_from_;
    return open_->xml;
}

void SheetData::done() {
    RowCells& r = *open_;
    const std::size_t size = r.xml.size() - open_begin_;
    // An equal column clears the flag too, because copying the XML unsorted would leave two cells
    // in one place.
    if (!r.cells.empty() && r.cells.back().col >= open_col_) r.ordered = false;
    r.cells.push_back({open_col_, open_begin_, size});
    // The bounds only grow: emptying a cell later does not shrink the sheet's dimension.
    if (size > 0) {
        if (!any_) {
            min_row_ = max_row_ = open_row_;
            min_col_ = max_col_ = open_col_;
            any_ = true;
        }
        min_row_ = std::min(min_row_, open_row_);
        max_row_ = std::max(max_row_, open_row_);
        min_col_ = std::min(min_col_, open_col_);
        max_col_ = std::max(max_col_, open_col_);
    }
    if (open_counts_) {
        pending_bytes_ += size + sizeof(RowCells::Fragment);
        // The flush may erase the row that `r` refers to, so nothing may touch it afterwards.
        if (pending_bytes_ > kPendingBudget) flush(false);
    }
    open_ = nullptr;
}

void SheetData::flush_all() { flush(true); }

// Moves rows from body_from_ on into pieces, in ascending order. A budget flush spares the
// highest-numbered row held; flushing everything spares none of them.
void SheetData::flush(bool everything) {
    // Nothing compressed yet: the first rows may go as well, in their place.
    if (everything && body_.empty() && flushed_to_ == body_from_) body_from_ = flushed_to_ = 0;
    auto it = rows_.lower_bound(body_from_);
    auto stop = rows_.end();
    // The row written last may still get cells.
    if (!everything && it != stop) stop = std::prev(stop);
    std::string& batch = batch_;
    batch.reserve(kPieceBytes + (std::size_t{64} << 10));
    while (it != stop) {
        row_bytes_ = std::min<std::size_t>(it->second.xml.size() + 64, std::size_t{64} << 10);
        it->second.emit(batch, it->first);
        // Gaps count as flushed as well: after rows 64 and 70 this is 71, and a later cell for row
        // 66 goes to late_.
        flushed_to_ = it->first + 1;
        it = rows_.erase(it);
        if (batch.size() >= kPieceBytes) compress_batch(batch);
    }
    compress_batch(batch);
    pending_bytes_ = 0;
    // Recounted with the same measure done() uses, so that a row held back still weighs on the
    // budget.
    for (auto rest = rows_.lower_bound(body_from_); rest != rows_.end(); ++rest)
        pending_bytes_ += rest->second.xml.size() + rest->second.cells.size() * sizeof(RowCells::Fragment);
}

void SheetData::compress_batch(std::string& batch) {
    if (batch.empty()) return;
    std::string compressed;
    compressor_.compress(batch, false, compressed);
    // The size and checksum are those of the uncompressed XML; write_part() needs both to describe
    // the whole part without reading the pieces again.
    body_.push_back(spool_.append(compressed, batch.size(), zip::crc32_of(batch)));
    batch.clear();
}

// Inflates the compressed rows, puts the cells kept aside into their rows,
// and compresses the result in place of the old pieces.
void SheetData::merge_late_cells() {
    if (late_.empty()) return;
    const std::vector<Piece> old = std::move(body_);
    body_.clear();
    z_stream z{};
    // Negative window bits select raw deflate. One inflate state runs through all the old pieces,
    // as they form a single unfinished stream.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    struct End {
        z_stream& z;
        ~End() { inflateEnd(&z); }
    } end{z};

    std::string text, batch;
    auto late = late_.begin();
    const auto emit_late_before = [&](std::uint64_t row) {
        // Also emits late rows that have no counterpart in the pieces: with late rows 70 and 72,
        // meeting row 71 writes 70 first and leaves 72 waiting.
        for (; late != late_.end() && late->first < row; ++late) late->second.emit(batch, late->first);
    };
    const auto take_rows = [&] {
        std::size_t pos = 0;
        for (;;) {
            // Plain searching for tags relies on cell text having its markup escaped and on each
            // cell ending in an explicit </c>.
            const std::size_t close = text.find("</row>", pos);
            if (close == std::string::npos) break;
            const std::string_view row_xml(text.data() + pos, close + 6 - pos);
            pos = close + 6;
            // Rows are written as <row r="N">, cells as <c r="REF" ...>...</c>.
            const std::size_t digits = row_xml.find("r=\"") + 3;
            std::uint32_t number = 0;
            std::from_chars(row_xml.data() + digits, row_xml.data() + row_xml.size(), number);
            const std::uint32_t row = number - 1;
            emit_late_before(row);
            if (late == late_.end() || late->first != row) {
                batch += row_xml;
            } else {
                RowCells merged;
                for (std::size_t c = row_xml.find("<c r=\""); c != std::string_view::npos;
                     c = row_xml.find("<c r=\"", c)) {
                    const std::size_t stop = row_xml.find("</c>", c) + 4;
                    merged.cells.push_back({column_of(row_xml.substr(c + 6)), merged.xml.size(), stop - c});
                    merged.xml += row_xml.substr(c, stop - c);
                    c = stop;
                }
                // Late fragments go after the old ones, so that emit() lets them win; empty ones
                // are carried over too, as they delete an old cell.
                for (const RowCells::Fragment& f : late->second.cells) {
                    merged.cells.push_back({f.col, merged.xml.size(), f.size});
                    merged.xml.append(late->second.xml, f.begin, f.size);
                }
                merged.ordered = false;
                merged.emit(batch, row);
                ++late;
            }
            if (batch.size() >= kPieceBytes) compress_batch(batch);
        }
        // A slice can end in the middle of a row; the rest stays until the next slice completes
        // it.
        text.erase(0, pos);
    };

    std::string out(std::size_t{1} << 16, '\0');
    for (const Piece& piece : old) {
        // take_rows() may append new pieces to the spool during this read, which Spool::read()
        // allows for by seeking before each slice.
        spool_.read(piece, [&](std::string_view in) {
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
            z.avail_in = static_cast<uInt>(in.size());
            while (z.avail_in > 0) {
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = static_cast<uInt>(out.size());
                const int rc = inflate(&z, Z_NO_FLUSH);
                // Since no piece is marked final, an end of stream counts as damage here too.
                if (rc != Z_OK && rc != Z_BUF_ERROR) throw std::runtime_error("工作表临时数据已损坏");
                text.append(out.data(), out.size() - z.avail_out);
                if (rc == Z_BUF_ERROR && z.avail_out > 0) break;
            }
            take_rows();
        });
    }
    // Deflate may hold back output until more input comes; pieces end flushed.
    emit_late_before(flushed_to_);
    compress_batch(batch);
    late_.clear();
}

void SheetData::set_width(std::uint32_t col, unsigned chars) {
    // Columns skipped over get 0, the default width.
    if (widths_.size() <= col) widths_.resize(std::size_t{col} + 1, 0);
    widths_[col] = chars;
}

void SheetData::write_part(ZipWriter& zip, const std::string& name, bool selected) {
    merge_late_cells();
    std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><dimension ref=\"";
    if (!any_) {
        head += "A1";
    } else {
        append_reference(head, min_row_, min_col_);
        if (max_row_ != min_row_ || max_col_ != min_col_) {
            head += ':';
            append_reference(head, max_row_, max_col_);
        }
    }
    head += "\"/><sheetViews><sheetView ";
    if (selected) head += "tabSelected=\"1\" ";
    head += "workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
    // Neighbouring columns of one width share a <col> element.
    bool cols = false;
    // Widths 0, 12, 12, 0, 9 give two elements, for columns 2 to 3 and 5 to 5. The <cols> element
    // is opened only at the first width set, as the format does not allow an empty one.
    for (std::size_t c = 0; c < widths_.size();) {
        std::size_t last = c;
        while (last + 1 < widths_.size() && widths_[last + 1] == widths_[c]) ++last;
        if (widths_[c] != 0) {
            if (!cols) head += "<cols>";
            cols = true;
            head += "<col min=\"";
            append_uint(head, c + 1);
            head += "\" max=\"";
            append_uint(head, last + 1);
            head += "\" width=\"";
            const unsigned units = stored_column_width(widths_[c]);
            char buf[32];
            head.append(buf, std::to_chars(buf, buf + sizeof buf, units / 256.0).ptr);
            head += "\" customWidth=\"1\"/>";
        }
        c = last + 1;
    }
    if (cols) head += "</cols>";
    head += "<sheetData>";
    // Rows below body_from_ were never compressed, so they go out with the head, ahead of the
    // pieces.
    for (auto it = rows_.begin(); it != rows_.end() && it->first < body_from_; ++it) it->second.emit(head, it->first);

    std::string tail;
    for (auto it = rows_.lower_bound(flushed_to_); it != rows_.end(); ++it) it->second.emit(tail, it->first);
    tail +=
        "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
        "footer=\"0.3\"/></worksheet>";

    std::string head_z, tail_z;
    compressor_.compress(head, false, head_z);
    // The tail holds at least the closing tags, and as the last piece it alone ends the deflate
    // stream.
    compressor_.compress(tail, true, tail_z);
    std::uint64_t raw = head.size(), stored = head_z.size();
    std::uint32_t crc = zip::crc32_of(head);
    for (const Piece& p : body_) {
        raw += p.raw_size;
        stored += p.stored_size;
        // Joining needs the length of the second stretch, and the order must be that of the data:
        // head, pieces, tail.
        crc = zip::crc32_joined(crc, p.crc, p.raw_size);
    }
    crc = zip::crc32_joined(crc, zip::crc32_of(tail), tail.size());
    raw += tail.size();
    stored += tail_z.size();
    // Sizes and checksum are complete before any data is sent, so the pieces can be copied from
    // the spool still compressed.
    zip.begin(name, raw, stored, crc);
    zip.data(head_z);
    for (const Piece& p : body_) spool_.read(p, [&](std::string_view bytes) { zip.data(bytes); });
    zip.data(tail_z);
}

}  // namespace formats::xlsx_writer
