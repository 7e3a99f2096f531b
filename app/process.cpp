#include "app/process.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "app/chinese_dialogs.h"
#include "app/chinese_font.h"
#include "app/folder_drop.h"
#include "app/header_count.h"
#include "app/merge_choices.h"
#include "app/merge_lock.h"
#include "app/merge_thread.h"
#include "app/options_dialog.h"
#include "app/password_box.h"
#include "app/path_text.h"
#include "engine/excel_merge.h"

namespace {

const char* const kPathPrefix = "操作路径：";
const char* const kPathLost = "操作路径：∑(っ°Д°;)っ卧槽，目录路径不见了";
const char* const kStatusInitial = "合并状况：合并还未开始─━ _ ─━✧";
const char* const kStatusSuccess = "合并状况：合并成功（づ￣3￣）づ╭❤～";
const char* const kStatusFailure = "合并状况：合并失败┭┮﹏┭┮";
const char* const kStatusRunning = "合并状况：合并中…";

constexpr int kWindowWidth = 467;
// The path label may reach as far from the right edge as it starts from the left.
constexpr int kPathRoom = kWindowWidth - 2 * 10;

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// The narrowest room between neighbouring buttons (x 201 to 291) less a small
// gap: no button may grow past it and cover the next one.
constexpr int kButtonRoom = 88;

// The free space at the right end of the button row, from the last merge
// button's room to the window's margin.
constexpr int kOptionsX = 291 + kButtonRoom + 2;
constexpr int kOptionsRoom = kWindowWidth - 10 - kOptionsX;

QPushButton* make_button(QWidget* parent, const char* label, int x, int y, std::function<void()> command,
                         int room = kButtonRoom) {
    auto* button = new QPushButton(text(label), parent);
    const QSize hint = button->sizeHint();
    button->setGeometry(x, y, std::min(hint.width(), room), hint.height());
    QObject::connect(button, &QPushButton::clicked, button, [command = std::move(command)] { command(); });
    return button;
}

// Room for `chars` digits, measured like the entry measures its own hint.
int entry_width(const QLineEdit* entry, int chars) {
    const QFontMetrics metrics(entry->font());
    QStyleOptionFrame option;
    option.initFrom(entry);
    option.rect = entry->rect();
    option.lineWidth = entry->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, entry);
    const QMargins margins = entry->textMargins() + entry->contentsMargins();
    // QLineEdit keeps a fixed 2-pixel margin on each side of its text.
    const int content = metrics.horizontalAdvance(QLatin1Char('0')) * chars + 4 + margins.left() + margins.right();
    return entry->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(content, entry->sizeHint().height()), entry).width();
}

// The question after a merge stopped at a limit of the .xls sheet, which
// "合并表.xlsx" lifts. An earlier "合并表.xls" is named only when there is one.
std::string xlsx_question(const SheetLimitError::Met& met, bool earlier_xls) {
    const bool rows = met.dimension == SheetDimension::Rows;
    std::string where;
    if (met.file.empty()) where = "“合并说明”一页";
    else if (rows) where = "合并到“" + met.file + "”时";
    else where = "“" + met.file + "”第 " + std::to_string(met.row) + " 行";
    std::string question = std::string("合并结果超过 ") + formats::extension_of(met.kind) + " 的 " +
                           std::to_string(met.limit) + (rows ? " 行" : " 列") + "（" + where +
                           "）。\n要保存为“合并表.xlsx”吗？";
    if (earlier_xls) question += "\n原有的“合并表.xls”不会改动。";
    return question;
}

}  // namespace

process::process() {
    build();
    QApplication::exec();
}

process::process(without_event_loop_t) { build(); }

// The widgets go first: the bound texts they report to must outlive them.
process::~process() { root.reset(); }

void process::build() {
    use_chinese_font();
    use_chinese_dialogs();
    root = std::make_unique<QWidget>();
    root->setWindowTitle(text("TamsorelV1.0"));
    root->setFixedSize(kWindowWidth, 149);

    var_file_path.set(text(kPathPrefix));
    label_file_path = new QLabel(root.get());
    label_file_path->move(10, 10);
    var_file_path.bind(label_file_path, [label = label_file_path](const QString& value) {
        const QString prefix = text(kPathPrefix);
        if (!value.startsWith(prefix)) return value;
        return fitted_path_text(prefix, value.mid(prefix.size()), label->fontMetrics(), kPathRoom);
    });

    auto* label_nums = new QLabel(text("输入要删除的标题行（数字0-9）:"), root.get());
    label_nums->move(10, 35);
    label_nums->adjustSize();

    numsEntry = new QLineEdit(root.get());
    // A folder dropped on the entry is meant for the window, not typed text.
    numsEntry->setAcceptDrops(false);
    nums.bind(numsEntry);
    numsEntry->insert(text("1"));
    numsEntry->setGeometry(195, 35, entry_width(numsEntry, 2), numsEntry->sizeHint().height());

    status.set(text(kStatusInitial));
    label_status = new QLabel(root.get());
    label_status->move(10, 100);
    // A note naming a file can be longer than the window is wide: it loses
    // its middle, keeping the count in front and the reason at the end.
    status.bind(label_status, [label = label_status](const QString& value) {
        return label->fontMetrics().elidedText(value, Qt::ElideMiddle, kPathRoom);
    });

    button_file_path = make_button(root.get(), "选择目标文件", 10, 65, [this] { get_path(); });
    button_csv_merge = make_button(root.get(), "csv格式合并", 107, 65, [this] { csv_merge(); });
    button_merge = make_button(root.get(), "xls格式合并", 201, 65, [this] { merge(); });
    button_sheets_merge = make_button(root.get(), "xls分页合并", 291, 65, [this] { sheets_merge(); });
    button_options = make_button(root.get(), "选项…", kOptionsX, 65, [this] { choose_options(); }, kOptionsRoom);
    chosen_options = load_choices();

    new folder_drop(root.get(), [this](const QString& folder) { take_folder(folder); });
    root->show();
}

void process::get_path() {
    take_folder(QFileDialog::getExistingDirectory(root.get(), text("选择路径")));
}

void process::take_folder(const QString& picked) {
    // Qt hands paths over with forward slashes on every system; a Windows
    // user reads and types them with backslashes, and so should the messages
    // that name a file in the folder.
    const QString chosen = QDir::toNativeSeparators(picked);
    file_path = chosen.toStdString();
    if (!file_path->empty())
        var_file_path.set(text(kPathPrefix) + chosen);
    else
        var_file_path.set(text(kPathLost));
    // The label may show the path shortened; the whole of it is one hover away.
    label_file_path->setToolTip(chosen);
}

void process::csv_merge() {
    run_merge(true, [](excel_merge& job, int n) { job.workbook_csv_merge(n); });
}

void process::merge() {
    run_merge(true, [](excel_merge& job, int n) { job.workbook_merge(n); });
}

void process::sheets_merge() {
    run_merge(false, [](excel_merge& job, int) { job.workbook_sheets_merge(); });
}

void process::choose_options() {
    options_dialog dialog(chosen_options, root.get());
    if (dialog.exec() != QDialog::Accepted) return;
    chosen_options = dialog.chosen(chosen_options);
    save_choices(chosen_options);
}

void process::run_merge(bool reads_count, const std::function<void(excel_merge&, int)>& operation) {
    // Only this merge goes to .xlsx when the user says so; the options stay as chosen.
    bool xlsx = chosen_options.xlsx;
    for (;;) {
        std::string failure;
        std::optional<SheetLimitError::Met> past_xls_limits;
        bool earlier_output = false;
        try {
            merge_thread thread([this](std::size_t done, std::size_t total, const std::string& note) {
                QString line = text(kStatusRunning) + QString::fromUtf8("（%1/%2）").arg(done).arg(total);
                if (!note.empty()) line += QString::fromUtf8(" ") + QString::fromStdString(note);
                status.set(line);
            });
            password_box passwords(root.get());
            MergeOptions options = chosen_options;
            options.xlsx = xlsx;
            options.progress = thread.options().progress;
            options.passwords = &passwords;
            // A missing folder is reported before a count that is no number.
            excel_merge job(file_path, options);
            earlier_output = job.output_exists();
            const int n = reads_count ? parse_header_count(nums.get()) : 1;
            const merge_lock lock(root.get());
            status.set(text(kStatusRunning));
            thread.run([&] { operation(job, n); });
            // With the report on, the line tells at once what it sums up.
            if (options.report)
                status.set(text(kStatusSuccess) + QString::fromUtf8(" 共 %1 个文件，%2 行")
                                                      .arg(job.merged.files)
                                                      .arg(static_cast<qulonglong>(job.merged.rows)));
            else
                status.set(text(kStatusSuccess));
            return;
        } catch (const SheetLimitError& e) {
            failure = e.what();
            if (e.lifted_by_xlsx()) past_xls_limits = e.met();
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "未知错误";
        }
        // The cursor and the buttons are back before the box asks for a click.
        status.set(text(kStatusFailure));
        if (!past_xls_limits) return warn(failure);
        if (!ask_to_save_as_xlsx(xlsx_question(*past_xls_limits, earlier_output))) return;
        xlsx = true;
    }
}

bool process::ask_to_save_as_xlsx(const std::string& question) {
    QMessageBox box(QMessageBox::Question, text("超过 .xls 格式上限"), QString::fromStdString(question),
                    QMessageBox::Yes | QMessageBox::No, root.get());
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(text("保存为 .xlsx"));
    box.button(QMessageBox::No)->setText(text("不保存"));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void process::warn(const std::string& message) {
    QMessageBox box(QMessageBox::Warning, text("错误提醒"), QString::fromStdString("打开文件失败!" + message),
                    QMessageBox::Ok, root.get());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
