// Renders the window as users see it after choosing a folder and merging,
// for the README. Usage: window_shot OUT.png (run under Xvfb or offscreen).
#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <cstdio>

#include "app/process.h"
#include "fixtures.h"
#include "support/temp_dir.h"
#include "window_driver.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_shot OUT.png\n");
        return 2;
    }
    QApplication app(argc, argv);
    testing_support::TempDir dir("账单");
    fixtures::write_workbooks({{dir / "一月.xlsx", {{"名称", "数量"}, {"苹果", 3.0}}},
                               {dir / "二月.xls", {{"名称", "数量"}, {"桃", 7.0}}}});
    process window{process::without_event_loop};
    window_driver::choose_folder(window, dir.path());
    window_driver::press(window.button_merge);
    QApplication::processEvents();
    return window.root->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
