#include "Gallery.h"

namespace gallery {

namespace {
QList<Entry>& list() {
    static QList<Entry> all;
    return all;
}
} // namespace

void add(const QString& name, std::function<QWidget*()> make, QSize size) {
    list().append({name, std::move(make), size});
}

const QList<Entry>& entries() {
    return list();
}

// Each area that builds views adds its registration call here.
void registerAll() {
    registerKit();
    registerShell();
}

} // namespace gallery
