/*
 * Makes a new PreviewSurface for the parent it is given.
 */
#include "WebViewModule.h"

#include "PreviewSurface.h"

WebSurface* WebViewModule::createSurface(QWidget* parent) {
    return new PreviewSurface(parent);
}
