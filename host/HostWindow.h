#pragma once

#include <QMainWindow>
#include <QTimer>

// The one main window: 1280×820 content on first launch, centred, never smaller than 900×600,
// its frame kept under "MorvikMainWindow" and restored at the next launch. It registers the
// platform services and starts App inside itself.
class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr auto frameKey = "MorvikMainWindow";

    explicit HostWindow(QWidget* parent = nullptr);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void saveFrame();

    QTimer m_saveTimer;
    bool m_loaded = false;
};
