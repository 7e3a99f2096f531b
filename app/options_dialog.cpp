/*
 * Builds the form from a MergeOptions and reads it back into one. The constructor fills the boxes,
 * then wires one update lambda to the three controls that others depend on; chosen writes the
 * current state over the options it is given. Nothing is stored here: the caller runs the dialog
 * and calls chosen once it was accepted.
 */
#include "app/options_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The box is made without a parent; the layout hands it to the dialog, which then owns and deletes
// it.
QCheckBox* add_box(QVBoxLayout* layout, const char* label, bool ticked) {
    auto* box = new QCheckBox(QString::fromUtf8(label));
    box->setChecked(ticked);
    layout->addWidget(box);
    return box;
}

}  // namespace

options_dialog::options_dialog(const MergeOptions& options, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("选项"));
    auto* layout = new QVBoxLayout(this);
    source_column = add_box(layout, "第一列写上每行的来源文件（csv格式合并、xls格式合并）", options.source_column);
    align_headers = add_box(layout, "按标题文字对齐各列，而不是按位置（csv格式合并、xls格式合并）", options.align_headers);
    numbers = add_box(layout, "把写成数字的文字存为数字，如 1,234.50（csv格式合并；xls格式合并、xls分页合并中的网页表格和文本文件）", options.numbers);
    keep_formats = add_box(layout, "保留数字格式：百分比、货币、千位分隔、小数位、日期（xls格式合并、xls分页合并）",
                           options.keep_formats);
    sheet_names = add_box(layout, "每页用文件名命名，而不是 0、1、2……（xls分页合并）", options.sheet_names);
    xlsx = add_box(layout, "保存为 .xlsx（不受 65536 行、256 列限制）", options.xlsx);
    all_sheets =
        add_box(layout, "合并每个工作簿的所有工作表，而不只是第一页（xls格式合并、xls分页合并）", options.all_sheets);
    sheet_by_name = add_box(layout, "按名称选择工作表：每个工作簿取这个名称的工作表（xls格式合并、xls分页合并）",
                            options.sheet_by_name);
    {
        // The name and the skip box belong to the box above: indented under it.
        auto* indented = new QVBoxLayout;
        indented->setContentsMargins(24, 0, 0, 0);
        sheet_name = new QLineEdit(QString::fromStdString(options.sheet_name));
        sheet_name->setPlaceholderText(QString::fromUtf8("工作表名称，如 明细"));
        indented->addWidget(sheet_name);
        skip_missing_sheet =
            add_box(indented, "跳过没有这个工作表的工作簿，而不是让合并失败", options.skip_missing_sheet);
        // Only here do the name entry and the skip box get the dialog as their parent, since their
        // layout had none until now.
        layout->addLayout(indented);
    }
    recursive = add_box(layout, "连同各级子文件夹里的文件一起合并（所有合并方式）", options.recursive);
    drop_totals = add_box(layout, "删除合计行：合计、总计、小计、Total……（csv格式合并、xls格式合并）", options.drop_totals);
    dedupe = add_box(layout, "删除与前面完全相同的重复行（csv格式合并、xls格式合并）", options.dedupe);
    report = add_box(layout, "最后加一页“合并说明”：每个文件读入、删除、写入了多少行", options.report);
    auto* note = new QLabel(QString::fromUtf8("按标题对齐时，以每个文件开头要删除的标题行中的最后一行为标题；标题行数为 0 时不对齐。"));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Keeps the dialog at its layout's size hint, so the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Every sheet and the sheet of a name exclude each other; the name and
    // the skip box mean something only with a name chosen.
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // Works out the dependent states afresh from the ticks, so the order of clicks doesn't matter.
    // Ticking the choice by name greys out all_sheets and opens the name entry; while that entry
    // holds only blanks, OK stays disabled. setEnabled leaves the ticks alone, so no toggled
    // signal comes back here.
    const auto update = [this, ok] {
        const bool by_name = sheet_by_name->isChecked();
        sheet_name->setEnabled(by_name);
        skip_missing_sheet->setEnabled(by_name);
        all_sheets->setEnabled(!by_name);
        sheet_by_name->setEnabled(!all_sheets->isChecked());
        ok->setEnabled(!by_name || !sheet_name->text().trimmed().isEmpty());
    };
    connect(sheet_by_name, &QCheckBox::toggled, this, update);
    connect(all_sheets, &QCheckBox::toggled, this, update);
    connect(sheet_name, &QLineEdit::textChanged, this, update);
    // The boxes were ticked before the signals were connected, so the loaded options need this
    // first call.
    update();
}

// Takes its own copy, so members without a control here, such as progress, pass through unchanged.
MergeOptions options_dialog::chosen(MergeOptions options) const {
    options.source_column = source_column->isChecked();
    options.sheet_names = sheet_names->isChecked();
    options.align_headers = align_headers->isChecked();
    options.keep_formats = keep_formats->isChecked();
    options.numbers = numbers->isChecked();
    options.xlsx = xlsx->isChecked();
    options.all_sheets = all_sheets->isChecked();
    options.sheet_by_name = sheet_by_name->isChecked();
    // Blanks typed around a name are a slip, not part of it.
    options.sheet_name = sheet_name->text().trimmed().toStdString();
    // Read even while the box is disabled: its tick outlasts a switch away from choosing by name.
    options.skip_missing_sheet = skip_missing_sheet->isChecked();
    options.recursive = recursive->isChecked();
    options.drop_totals = drop_totals->isChecked();
    options.dedupe = dedupe->isChecked();
    options.report = report->isChecked();
    return options;
}
