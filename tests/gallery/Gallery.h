#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>

// The screenshot gallery: every view registers itself here with fixture data, and the gallery
// program renders each entry in the light and the dark theme.
namespace gallery {

struct Entry {
    QString name;                   // unique; also the file name ("kit/chip" -> kit-chip-light.png)
    std::function<QWidget*()> make; // builds the view, filled from fixture data, without a parent
    QSize size;                     // the view's size; empty: its size hint
};

void add(const QString& name, std::function<QWidget*()> make, QSize size = {});
const QList<Entry>& entries();

// One function per area registers that area's views; registerAll() calls them all.
void registerKit();
void registerShell();
void registerAll();

} // namespace gallery
