#include "SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

bool SystemClipboard::setText(const QString& text) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setText(text, QClipboard::Clipboard);
    // A platform without a clipboard takes the text and keeps nothing.
    return clipboard->text(QClipboard::Clipboard) == text;
}
