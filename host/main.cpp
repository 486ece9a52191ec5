#include "services/HostServices.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvik"));
    QApplication::setOrganizationName(QStringLiteral("Morvik"));
    registerHostServices(&app);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Morvik AI"));
    window.resize(1280, 820);
    window.show();
    return app.exec();
}
