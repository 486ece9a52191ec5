/*
 * Places the main window, then registers the platform services, and only after that starts the app
 * inside the central widget. From then on, moves and resizes restart one timer whose timeout
 * writes the geometry to QSettings, while closing the window writes it at once.
 */
#include "HostWindow.h"

#include "main/KeltoApp.h"
#include "services/HostServices.h"
#include "services/X11Blending.h"
#include "services/X11CoverWatch.h"

#include <QCloseEvent>
#include <QScreen>
#include <QSettings>

HostWindow::HostWindow(QWidget* parent)
    : QMainWindow(parent) {
    auto* content = new QWidget(this);
    setCentralWidget(content);
    resize(1280, 820);
    setMinimumSize(900, 600);
    setWindowTitle(QStringLiteral("Morvik AI"));
    if (const QScreen* screen = this->screen()) {
        QRect frame(QPoint(), size());
        // On an available area of 1920×1080 at the origin, the 1280×820 frame lands at (320, 130).
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // A stored frame replaces the first-launch size and place.
    const QByteArray stored = QSettings().value(QLatin1String(frameKey)).toByteArray();
    if (!stored.isEmpty()) restoreGeometry(stored);

    // Moves and resizes come in bursts; the frame is written once they settle.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(400);
    connect(&m_saveTimer, &QTimer::timeout, this, &HostWindow::saveFrame);
    m_loaded = true;

    registerHostServices(this);
    registerClipboard(this);
    X11CoverWatch::watch(this);
    answerBlendingFromX11();
    startApp(content);
}

void HostWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Each move restarts the 400 ms wait; moves during construction or while hidden don't start
    // it.
    if (m_loaded && isVisible()) m_saveTimer.start();
}

void HostWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (m_loaded && isVisible()) m_saveTimer.start();
}

void HostWindow::closeEvent(QCloseEvent* event) {
    // The pending save is dropped because the frame is written right here.
    m_saveTimer.stop();
    saveFrame();
    QMainWindow::closeEvent(event);
}

void HostWindow::saveFrame() {
    QSettings settings;
    settings.setValue(QLatin1String(frameKey), saveGeometry());
    settings.sync();
}
