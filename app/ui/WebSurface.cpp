#include "WebSurface.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <dlfcn.h>

// Qt's own hook for the context that every engine view shares; the engine sets it the same way
// when it is initialised after the application.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace {

WebSurfaceFactory* injected = nullptr;
WebSurfaceFactory* loaded = nullptr;
bool tried = false;
QtMessageHandler passOn = nullptr;

// The folder of the library this code is in: the build puts the module there and so does the
// install (lib/).
QString ownFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ui::webSurfaces), &info) == 0 || !info.dli_fname) return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// The engine draws through a context shared with the windows. Asking for it at start-up would
// load the graphics stack into every session, so it is made here, the first time a page is shown.
// Qt notes that the sharing flag is set late; that is the point, so the note is not passed on.
void shareContexts() {
    if (!QOpenGLContext::globalShareContext()) {
        auto* context = new QOpenGLContext(QCoreApplication::instance());
        if (context->create()) {
            qt_gl_set_global_share_context(context);
            QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
        } else {
            delete context;
        }
    }
    passOn = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& where, const QString& text) {
        if (type == QtWarningMsg && text.contains(QLatin1String("AA_ShareOpenGLContexts"))) return;
        if (passOn) passOn(type, where, text);
    });
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(passOn);
}

} // namespace

namespace ui {

WebSurfaceFactory* webSurfaces() {
    if (injected) return injected;
    if (tried) return loaded;
    tried = true;
    const QString folder = ownFolder();
    if (folder.isEmpty()) return nullptr;
    shareContexts();
    QPluginLoader loader(folder + QLatin1Char('/') + QLatin1String(webViewModule));
    loaded = qobject_cast<WebSurfaceFactory*>(loader.instance());
    return loaded;
}

void setWebSurfaces(WebSurfaceFactory* factory) {
    injected = factory;
}

bool webSurfacesLoaded() {
    return loaded != nullptr;
}

} // namespace ui
