#pragma once
// The program's one window: pick a folder, set the header-row count, press a
// merge button, read the outcome in the status line or a warning box.
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/observable_text.h"
#include "engine/merge_options.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class excel_merge;

class process {
public:
    // Builds the window and runs the event loop until the user closes it.
    process();
    // Builds and shows the window and returns, leaving the event loop to the
    // caller; for tests and tools that drive the window themselves.
    struct without_event_loop_t {};
    static constexpr without_event_loop_t without_event_loop{};
    explicit process(without_event_loop_t);

    ~process();
    process(const process&) = delete;
    process& operator=(const process&) = delete;

    void get_path();
    void csv_merge();
    void merge();
    void sheets_merge();
    // Opens the options dialog; what it accepts is kept for later runs too.
    void choose_options();

    std::unique_ptr<QWidget> root;
    std::optional<std::string> file_path;
    observable_text var_file_path;
    QLabel* label_file_path = nullptr;
    observable_text nums;
    QLineEdit* numsEntry = nullptr;
    observable_text status;
    QLabel* label_status = nullptr;
    QPushButton* button_file_path = nullptr;
    QPushButton* button_csv_merge = nullptr;
    QPushButton* button_merge = nullptr;
    QPushButton* button_sheets_merge = nullptr;
    QPushButton* button_options = nullptr;
    // The options ticked in the dialog, given to every merge; each merge uses
    // those that apply to it.
    MergeOptions chosen_options;

private:
    void build();
    // The folder picked in the chooser or dropped on the window; empty text
    // when the chooser was cancelled.
    void take_folder(const QString& chosen);
    // Runs one merge with every failure turned into the status line and a
    // warning box, so that none escapes into the event loop. The header-row
    // count is read from the entry only when `reads_count` says so.
    void run_merge(bool reads_count, const std::function<void(excel_merge&, int n)>& operation);
    void warn(const std::string& message);
    // After a merge stopped at the .xls limits: whether to merge again into
    // "合并表.xlsx", which holds the rows and columns.
    bool ask_to_save_as_xlsx(const std::string& question);
};
