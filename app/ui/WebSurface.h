#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <QtPlugin>

// A widget that shows one HTML document in the embedded web engine. The engine lives in a module
// of its own that is loaded the first time a surface is asked for, so a session that never shows
// a page never loads or starts it.
class WebSurface : public QWidget {
public:
    using QWidget::QWidget;

    // Loads `html` as a page without a base address.
    virtual void showHtml(const QString& html) = 0;
    // What shows before the page is drawn and where it draws no background of its own.
    virtual void setBackground(const QColor& color) = 0;
};

class WebSurfaceFactory {
public:
    virtual ~WebSurfaceFactory() = default;
    virtual WebSurface* createSurface(QWidget* parent) = 0;
};

#define WebSurfaceFactory_iid "ai.morvik.WebSurfaceFactory/1"
Q_DECLARE_INTERFACE(WebSurfaceFactory, WebSurfaceFactory_iid)

namespace ui {

// The file name of the web-view module, looked for beside the library that holds the views.
inline constexpr auto webViewModule = "libmorvik_webview.so";

// The module's factory, loaded on the first call; none when the module is missing or does not
// load (the caller then shows no page).
WebSurfaceFactory* webSurfaces();
// For tests: answers with `factory` instead of loading the module; nullptr loads it again.
void setWebSurfaces(WebSurfaceFactory* factory);
// Whether the web-view module is loaded in this process.
bool webSurfacesLoaded();

} // namespace ui
