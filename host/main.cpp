#include "HostWindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvik"));
    QApplication::setOrganizationName(QStringLiteral("Morvik"));
    // Closing the main window, the last one, ends the program.
    QApplication::setQuitOnLastWindowClosed(true);
    HostWindow window;
    window.show();
    return QApplication::exec();
}
