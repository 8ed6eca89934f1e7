// Main, the daily program: receiving, shipping and stock by barcode scan.
#include <QApplication>

#include "main/MainModule.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The window's own unload ends the loop, also when it only hides the window.
    app.setQuitOnLastWindowClosed(false);
    return MainModule::SubMain();
}
