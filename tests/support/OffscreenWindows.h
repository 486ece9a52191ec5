#pragma once

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QString>
#include <QtGlobal>

// The offscreen platform warns whenever a window with size limits (a dialog, a fixed-size widget)
// is shown, and whenever a window is cut to a shape (the widget keeps its mask all the same); the
// warnings say nothing about the code under test. Call once from initTestCase():
// every other message still reaches the test's own handler.
inline void allowOffscreenWindowLimits() {
    static QtMessageHandler previous = nullptr;
    previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg &&
                (text == QLatin1String("This plugin does not support propagateSizeHints()") ||
                 text == QLatin1String("This plugin does not support setting window masks")))
                return;
            if (previous) previous(type, context, text);
        });
}

// Menus and dialogs ask the offscreen platform to raise them and grab the keyboard, which it
// cannot; those two warnings say nothing about the view under test. Call once from initTestCase().
inline void allowOffscreenPopups() {
    static QtMessageHandler previous = nullptr;
    previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg &&
                (text == QLatin1String("This plugin does not support raise()") ||
                 text == QLatin1String("This plugin does not support grabbing the keyboard")))
                return;
            if (previous) previous(type, context, text);
        });
}

// Menus of language names measure scripts the fonts lack; the font database notes once per font
// that their shaping falls back, which says nothing about the view. Call once from initTestCase().
inline void allowFontFallbackNotes() {
    static QtMessageHandler previous = nullptr;
    previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg && text.contains(QLatin1String("OpenType support missing for"))) return;
            if (previous) previous(type, context, text);
        });
}

// Deletes the dialogs and menus a test left open, so that the next one starts with none on top.
inline void closeDialogsAndMenus() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(w) || qobject_cast<QMenu*>(w)) delete w;
}
