#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

// Stops every request of a preview page that would leave the machine or read local files: only
// inline addresses ("data:", "about:" and the page's own "blob:" objects) are loaded. A remote
// image, script, style sheet, frame, fetch or socket of the page is never asked for.
class PreviewRequestFilter : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    static bool allowsRequest(const QUrl& url);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};
