#include "AllocatorTuning.h"
#include "HostWindow.h"
#include "base/LocalZone.h"

#include <QApplication>
#include <QTimer>
#include <cstdlib>

namespace {

// For start-up measurements: ends the process as soon as the main window has painted once.
class QuitAfterFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            QTimer::singleShot(0, [] { std::_Exit(0); });
            qApp->removeEventFilter(this);
        }
        return false;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    tuneAllocator();
    localzone::pin();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvik"));
    QApplication::setOrganizationName(QStringLiteral("Morvik"));
    if (qEnvironmentVariableIsSet("MORVIK_QUIT_AFTER_FIRST_PAINT"))
        app.installEventFilter(new QuitAfterFirstPaint(&app));
    // Closing the main window, the last one, ends the program.
    QApplication::setQuitOnLastWindowClosed(true);
    HostWindow window;
    window.show();
    return QApplication::exec();
}
