#pragma once
// The "选项…" dialog: a check box for each option of the merges, each
// naming the buttons whose merges it changes.
#include <QDialog>

#include "engine/merge_options.h"

class QCheckBox;
class QLineEdit;

class options_dialog : public QDialog {
public:
    // Shows the flags of `options` ticked.
    options_dialog(const MergeOptions& options, QWidget* parent);
    // `options` with the flags as ticked now; its progress callback kept.
    MergeOptions chosen(MergeOptions options) const;

    QCheckBox* source_column = nullptr;
    QCheckBox* sheet_names = nullptr;
    QCheckBox* align_headers = nullptr;
    QCheckBox* keep_formats = nullptr;
    QCheckBox* numbers = nullptr;
    QCheckBox* xlsx = nullptr;
    QCheckBox* all_sheets = nullptr;
    // The name is typed only while its box is ticked; OK waits for a name then.
    QCheckBox* sheet_by_name = nullptr;
    QLineEdit* sheet_name = nullptr;
    QCheckBox* skip_missing_sheet = nullptr;
    QCheckBox* recursive = nullptr;
    QCheckBox* drop_totals = nullptr;
    QCheckBox* dedupe = nullptr;
    QCheckBox* report = nullptr;
};
