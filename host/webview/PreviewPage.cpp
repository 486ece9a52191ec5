/*
 * Confines a preview page to inline content. Navigation requests are decided by
 * allowsNavigation(), permission requests are denied as they arrive, new windows get no page and
 * console messages are dropped.
 */
#include "PreviewPage.h"

#include "PreviewRequestFilter.h"

PreviewPage::PreviewPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
}

bool PreviewPage::allowsNavigation(const QUrl& url, bool isMainFrame) {
    const QString address = url.toString();
    const auto begins = [&](const char* prefix) {
        return address.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
    };
    if (begins("about:") || begins("data:")) return true;
    // A main frame that gets this far has neither prefix and is refused; a sub-frame with a
    // "blob:" address passes the filter's scheme test.
    return !isMainFrame && PreviewRequestFilter::allowsRequest(url);
}

bool PreviewPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    return allowsNavigation(url, isMainFrame);
}

QWebEnginePage* PreviewPage::createWindow(WebWindowType) {
    return nullptr;
}

void PreviewPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                           const QString&) {}
