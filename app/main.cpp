#include <QApplication>
#include <QDir>
#include <QIcon>

#include "app/process.h"

namespace {

// Every size of the icon is compiled in, so that the title bar and the task
// bar show it also when the program runs straight from its build folder.
QIcon window_icon() {
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icon"));
    for (const QString& name : sizes.entryList(QDir::Files)) icon.addFile(sizes.filePath(name));
    return icon;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(window_icon());
    // Wayland task bars find the window's icon and name through the desktop
    // entry of this name rather than through the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("tamsorel"));
    // Returns once the user has closed the window.
    process window;
    return 0;
}
