#include "PreviewProfile.h"

#include "PreviewRequestFilter.h"

#include <QCoreApplication>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

QWebEngineProfile* PreviewProfile::shared() {
    static QWebEngineProfile* profile = [] {
        // A profile without a storage name is off the record; it ends with the application.
        auto* made = new QWebEngineProfile(QCoreApplication::instance());
        made->setUrlRequestInterceptor(new PreviewRequestFilter(made));
        made->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        made->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        made->setSpellCheckEnabled(false);
        QWebEngineSettings* settings = made->settings();
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
        settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
        // Peer-to-peer calls bypass the request filter: they would reach any host or relay server
        // the page names. Their constructors are gone from every frame before the page's scripts run.
        QWebEngineScript noCalls;
        noCalls.setName(QStringLiteral("noPeerConnections"));
        noCalls.setInjectionPoint(QWebEngineScript::DocumentCreation);
        noCalls.setWorldId(QWebEngineScript::MainWorld);
        noCalls.setRunsOnSubFrames(true);
        noCalls.setSourceCode(QStringLiteral(
            "for (const name of ['RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCDataChannel',"
            " 'RTCIceCandidate', 'RTCSessionDescription']) { try { delete window[name]; } catch (e) {} }"));
        made->scripts()->insert(noCalls);
        // A page's download link would write into the user's folders.
        QObject::connect(made, &QWebEngineProfile::downloadRequested, made,
                         [](QWebEngineDownloadRequest* download) { download->cancel(); });
        return made;
    }();
    return profile;
}
