/*
 * Blocks a page's request unless its scheme is data, about or blob, a test PreviewPage also
 * applies to sub-frame navigation.
 */
#include "PreviewRequestFilter.h"

bool PreviewRequestFilter::allowsRequest(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("data") || scheme == QLatin1String("about") ||
           scheme == QLatin1String("blob");
}

void PreviewRequestFilter::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!allowsRequest(info.requestUrl())) info.block(true);
}
