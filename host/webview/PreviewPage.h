#pragma once

#include <QUrl>
#include <QWebEnginePage>

class QWebEngineProfile;

// The page of an agent-made HTML preview. The page is untrusted: it may run its scripts, but it
// leaves its inline address only for another inline one, opens no windows, gets no permission
// it asks for and writes nothing to the console output.
class PreviewPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit PreviewPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    // Whether a frame may go to `url`: the main frame only to an "about:" or "data:" address;
    // a sub-frame also to a "blob:" one made by the page itself. Nothing else, and a blocked
    // address is not opened anywhere else either.
    static bool allowsNavigation(const QUrl& url, bool isMainFrame);

    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;
};
