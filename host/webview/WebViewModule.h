#pragma once

#include "ui/WebSurface.h"

#include <QObject>

// The entry of the web-view module: makes preview surfaces for the views.
class WebViewModule : public QObject, public WebSurfaceFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebSurfaceFactory_iid)
    Q_INTERFACES(WebSurfaceFactory)
public:
    using QObject::QObject;

    WebSurface* createSurface(QWidget* parent) override;
};
