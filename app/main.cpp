#include <QApplication>

#include "app/process.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Returns once the user has closed the window.
    process window;
    return 0;
}
