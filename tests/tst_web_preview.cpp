// The engine side of the HTML preview: the page's navigation filter, the request filter and the
// isolated profile, with the real engine on the offscreen platform.
#include "PreviewPage.h"
#include "PreviewProfile.h"
#include "PreviewRequestFilter.h"
#include "support/FakeService.h"
#include "support/TestCase.h"

#include <QApplication>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <memory>

namespace {

// Loads `html` into `page` as the card does, without a base address; false when it never ends.
bool load(QWebEnginePage& page, const QString& html) {
    QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
    page.setHtml(html, QUrl());
    return finished.wait(20000);
}

// The result of a script run in `page`.
QVariant run(QWebEnginePage& page, const QString& script) {
    QVariant result;
    bool done = false;
    page.runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000)) return QStringLiteral("no answer");
    return result;
}

// A page that asks the service for an image, a script, a style sheet, a frame and a fetch.
QString remotePage(const QString& base) {
    return QStringLiteral(
               "<!doctype html><html><head><link rel=stylesheet href=\"%1/style.css\">"
               "<script src=\"%1/script.js\"></script></head><body>"
               "<img src=\"%1/pixel.png\"><iframe src=\"%1/frame.html\"></iframe>"
               "<script>fetch('%1/fetch', {mode: 'no-cors'}).catch(function(){});</script></body></html>")
        .arg(base);
}

// A page that opens peer-to-peer connections from its own window, a frame of its own markup and,
// when asked, a blank frame its script makes, naming a STUN server on `udpPort` and relay servers on both
// ports; its title lists what each attempt did ("made" or "refused").
QString callingPage(quint16 udpPort, quint16 tcpPort, bool madeFrame) {
    return QStringLiteral(
               "<!doctype html><html><body><iframe id=own srcdoc=\"<p>x</p>\"></iframe><script>"
               "function attempt(w) { try {"
               "  var pc = new w.RTCPeerConnection({iceServers: [{urls: ['stun:127.0.0.1:%1',"
               "    'turn:127.0.0.1:%1?transport=udp', 'turn:127.0.0.1:%2?transport=tcp'],"
               "    username: 'u', credential: 'p'}]});"
               "  pc.createDataChannel('leak');"
               "  pc.createOffer().then(function(o) { return pc.setLocalDescription(o); });"
               "  window.kept = (window.kept || []).concat([pc]);"
               "  return 'made'; } catch (e) { return 'refused'; } }"
               "window.onload = function() {"
               "  var tried = [attempt(window), attempt(document.getElementById('own').contentWindow)];"
               "  if (%3) { var made = document.createElement('iframe'); document.body.appendChild(made);"
               "    tried.push(attempt(made.contentWindow)); }"
               "  document.title = tried.join(',');"
               "};</script></body></html>")
        .arg(udpPort)
        .arg(tcpPort)
        .arg(madeFrame ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace

class TestWebPreview : public TestCase {
    Q_OBJECT

    std::unique_ptr<FakeService> service;

    void initEach() override {
        service = std::make_unique<FakeService>();
        QVERIFY(service->listen());
    }

private Q_SLOTS:
    // The engine's own start-up notes on a machine without a GPU are not the preview's concern.
    void initTestCase() {
        PreviewPage page(PreviewProfile::shared());
        QVERIFY(load(page, QStringLiteral("<p>warm</p>")));
    }
    void cleanup() { service.reset(); }

    void navigationFilter_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("http main frame") << "http://example.com/" << true << false;
        QTest::newRow("https main frame") << "https://example.com/a?b=c" << true << false;
        QTest::newRow("file main frame") << "file:///etc/passwd" << true << false;
        QTest::newRow("blob main frame") << "blob:null/0f0e" << true << false;
        QTest::newRow("data main frame") << "data:text/html,<p>hi</p>" << true << true;
        QTest::newRow("about main frame") << "about:blank" << true << true;
        QTest::newRow("data in capitals") << "DATA:text/plain,x" << true << true;
        QTest::newRow("http sub-frame") << "http://example.com/" << false << false;
        QTest::newRow("file sub-frame") << "file:///etc/passwd" << false << false;
        QTest::newRow("data sub-frame") << "data:text/html,x" << false << true;
        QTest::newRow("blob sub-frame") << "blob:null/0f0e" << false << true;
    }
    void navigationFilter() {
        QFETCH(QString, url);
        QFETCH(bool, mainFrame);
        QFETCH(bool, allowed);
        PreviewPage page(PreviewProfile::shared());
        QCOMPARE(
            page.acceptNavigationRequest(QUrl(url), QWebEnginePage::NavigationTypeLinkClicked, mainFrame),
            allowed);
    }

    void requestFilter_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("http") << "http://127.0.0.1/pixel.png" << false;
        QTest::newRow("https") << "https://example.com/a.js" << false;
        QTest::newRow("web socket") << "ws://example.com/" << false;
        QTest::newRow("file") << "file:///home/user/.ssh/id_rsa" << false;
        QTest::newRow("resource") << "qrc:/secret" << false;
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << true;
        QTest::newRow("blob") << "blob:null/0f0e" << true;
        QTest::newRow("about") << "about:blank" << true;
    }
    void requestFilter() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(PreviewRequestFilter::allowsRequest(QUrl(url)), allowed);
    }

    // The same page in a profile without the filter does reach the service, so silence under the
    // preview profile means the requests were stopped.
    void remoteResourcesAreNotFetched() {
        const QString html = remotePage(service->baseUrl());
        service->route("GET", QStringLiteral("/*"), FakeReply::json(Json{{"detail", "Not Found"}}, 404));
        {
            QWebEngineProfile plain;
            QWebEnginePage page(&plain);
            QVERIFY(load(page, html));
            QVERIFY(service->waitForRequest(1, 10000));
        }
        service->clearLog();

        PreviewPage page(PreviewProfile::shared());
        QVERIFY(load(page, html));
        QTest::qWait(1000);
        QCOMPARE(service->requests().size(), 0);
    }

    // The same page in a profile of its own does reach the listeners, so silence under the preview
    // profile means the calls were stopped.
    void peerConnectionsReachNothing_data() {
        QTest::addColumn<bool>("madeFrame");
        QTest::newRow("own window and frames") << false;
        QTest::newRow("blank frame the script makes") << true;
    }
    void peerConnectionsReachNothing() {
        QFETCH(bool, madeFrame);
        // Each page gets listeners of its own: the plain page's engine may still be sending for a
        // while after the page is gone, which must not count against the preview.
        struct Listeners {
            QUdpSocket udp;
            QTcpServer tcp;
            bool open() {
                return udp.bind(QHostAddress::LocalHost, 0) && tcp.listen(QHostAddress::LocalHost, 0);
            }
            bool reached() { return udp.hasPendingDatagrams() || tcp.hasPendingConnections(); }
        };
        const auto pageFor = [madeFrame](Listeners& l) {
            return callingPage(l.udp.localPort(), l.tcp.serverPort(), madeFrame);
        };
        const QString made = madeFrame ? QStringLiteral("made,made,made") : QStringLiteral("made,made");
        const QString refused =
            madeFrame ? QStringLiteral("refused,refused,refused") : QStringLiteral("refused,refused");
        {
            Listeners plainListeners;
            QVERIFY(plainListeners.open());
            QWebEngineProfile plain;
            QWebEnginePage page(&plain);
            QVERIFY(load(page, pageFor(plainListeners)));
            QTRY_COMPARE_WITH_TIMEOUT(page.title(), made, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(plainListeners.reached(), 20000);
        }

        Listeners listeners;
        QVERIFY(listeners.open());
        PreviewPage page(PreviewProfile::shared());
        QVERIFY(load(page, pageFor(listeners)));
        QTRY_VERIFY_WITH_TIMEOUT(page.title().contains(QLatin1Char(',')), 10000);
        // Open: a blank frame made by the page's script gets a fresh window before the profile's
        // script runs in it, so the calling API is still there (the engine offers no switch to
        // turn it off). Kept as a known fault until it is closed.
        if (madeFrame)
            QEXPECT_FAIL("blank frame the script makes", "the API survives in script-made blank frames",
                         Abort);
        QCOMPARE(page.title(), refused);
        QTest::qWait(1000);
        QVERIFY(!listeners.reached());
    }

    void linksAndScriptsStayOnThePage() {
        PreviewPage page(PreviewProfile::shared());
        QVERIFY(load(page, QStringLiteral("<a id=web href=\"%1/away\">away</a>"
                                          "<a id=tab target=_blank href=\"%1/tab\">tab</a>")
                               .arg(service->baseUrl())));
        const QUrl start = page.url();
        QCOMPARE(start.scheme(), QStringLiteral("data"));
        run(page, QStringLiteral("document.getElementById('web').click()"));
        run(page, QStringLiteral("document.getElementById('tab').click()"));
        run(page, QStringLiteral("location.href = '%1/moved'").arg(service->baseUrl()));
        QTest::qWait(1000);
        QCOMPARE(page.url(), start);
        QCOMPARE(service->requests().size(), 0);
        QCOMPARE(run(page, QStringLiteral("window.open('about:blank') === null")), QVariant(true));
    }

    void profileIsIsolatedAndShared() {
        QWebEngineProfile* profile = PreviewProfile::shared();
        QCOMPARE(PreviewProfile::shared(), profile);
        QVERIFY(profile->isOffTheRecord());
        QWebEngineSettings* settings = profile->settings();
        QVERIFY(settings->testAttribute(QWebEngineSettings::JavascriptEnabled));
        QVERIFY(!settings->testAttribute(QWebEngineSettings::JavascriptCanOpenWindows));
        QVERIFY(!settings->testAttribute(QWebEngineSettings::JavascriptCanAccessClipboard));
        QVERIFY(!settings->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls));
        QVERIFY(!settings->testAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls));
        QVERIFY(settings->testAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly));
    }
};

int main(int argc, char** argv) {
    // The engine needs shared drawing contexts; the test machine has no GPU and no sandbox.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
    QApplication app(argc, argv);
    TestWebPreview test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_preview.moc"
