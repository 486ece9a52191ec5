#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWidget>

// Keeps a top-level window's "covered" property (ui::windowCoveredProperty) true while the X
// server reports the window wholly hidden under other windows, so that its animations stand
// still. Without X (or under a compositing window manager, which never reports a window covered)
// the property stays false.
class X11CoverWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Watches `window` for as long as it lives; does nothing on another platform.
    static void watch(QWidget* window);

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit X11CoverWatch(QWidget* window);
    void select();

    QPointer<QWidget> m_window;
};
