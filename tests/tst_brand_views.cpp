/*
 * Checks how brand logos get their address, load and fall back, and how the product lockup follows
 * the theme. A loopback HTTP server hands out prepared bodies and records each request it answers,
 * so the tests can compare what a logo widget shows with what was really asked for. Widgets are
 * built with an address from service::url and a shared network manager, the event loop runs until
 * loading ends, and the grabbed picture is then searched for expected colours. The table-driven
 * tests pair a _data method with the test of the same name. Server, network manager and light
 * theme are set up in initEach, which the logo tests need to have run.
 */
#include "state/AppState.h"
#include "state/ServiceAddress.h"
#include "support/TestCase.h"
#include "support/TestImages.h"
#include "theme/KeltoThemeX.h"
#include "ui/BrandLogo.h"
#include "ui/MorvikLockup.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

struct Served {
    QByteArray status = "200 OK";
    QByteArray contentType;
    QByteArray body;
};

// One answered request. The path keeps its case and its query, while the header text is lowered,
// so searches in it must use lower-case names.
struct Seen {
    QByteArray path;
    QByteArray rawHeaders; // lower-cased
};

// A loopback HTTP server that answers GET requests from a table of paths and records them.
class LogoServer : public QObject {
public:
    // Listening without a port lets the system pick a free one, so parallel runs don't collide.
    // One newConnection signal may stand for several waiting sockets, hence the loop until none is
    // left.
    LogoServer() {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // The port is read from the live server, so this must be called while it still listens. There
    // is no trailing slash; callers append paths that start with one.
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    void serve(const QByteArray& path, Served reply) { m_routes.insert(path, std::move(reply)); }
    const QList<Seen>& seen() const { return m_seen; }

private:
    // Data may arrive in pieces, so bytes gather per socket until the blank line that ends the
    // headers; a partial request just returns and waits for the next readyRead. Bodies are not
    // read, which is enough for GET.
    void answer(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        // Copied out before the buffer is removed, since the reference into the hash is dead after
        // that.
        const QByteArray head = buffer.left(end);
        m_buffers.remove(socket);
        // The second word of the request line: "GET /v.svg HTTP/1.1" gives "/v.svg". A malformed
        // line gives an empty path, which is answered with the 404 unless such a route was added.
        const QByteArray path = head.split(' ').value(1);
        m_seen.append({path, head.toLower()});
        const Served reply = m_routes.value(path, Served{"404 Not Found", "text/plain", "missing"});
        socket->write("HTTP/1.1 " + reply.status + "\r\nContent-Type: " + reply.contentType +
                      "\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                      "\r\nConnection: close\r\n\r\n" + reply.body);
        // Closes only after the pending reply bytes are written; the disconnected signal then
        // deletes the socket.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Served> m_routes;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<Seen> m_seen;
};

// The rectangle covers the whole view box, so a sample at the middle of the drawn logo has exactly
// this colour.
QByteArray squareSvg(const char* color) {
    return QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
                      R"(<rect width="10" height="10" fill=")") +
           color + "\"/></svg>";
}

// True if a single pixel lies within the tolerance on red, green and blue alike; alpha is ignored.
// With 12, a red of 109 accepts 97 to 121. The slack absorbs smoothed edges of text and shapes. A
// larger tolerance makes a positive check looser but a negated one stricter.
bool hasColorNear(const QImage& image, const QColor& color, int tolerance = 12) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - color.red()) <= tolerance && qAbs(c.green() - color.green()) <= tolerance &&
                qAbs(c.blue() - color.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

} // namespace

class TstBrandViews : public TestCase {
    Q_OBJECT

    std::unique_ptr<LogoServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;

    // A new server starts with an empty request list, which the exact request counts below depend
    // on. The light theme is applied again because lockupFollowsBrightness ends in the dark one.
    void initEach() override {
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        m_server = std::make_unique<LogoServer>();
        m_network = std::make_unique<QNetworkAccessManager>();
    }

private Q_SLOTS:
    void logoAddress_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("expected"); // empty: no address
        const QString api = QStringLiteral("https://api.example.com");
        QTest::newRow("none") << api << ""
                              << "";
        QTest::newRow("absolute https unchanged") << api << "https://cdn.example.net/a.svg?v=2"
                                                  << "https://cdn.example.net/a.svg?v=2";
        QTest::newRow("absolute http unchanged") << api << "http://cdn.example.net/a.png"
                                                 << "http://cdn.example.net/a.png";
        // Starts with the letters "http" but has another scheme, so a mere prefix test would
        // wrongly accept it. It must not be joined to the base as a relative path either.
        QTest::newRow("http-looking text that is no address") << api << "httpx://a/b"
                                                              << "";
        QTest::newRow("relative joined directly") << api << "/logos/a.svg"
                                                  << "https://api.example.com/logos/a.svg";
        QTest::newRow("base path kept") << "https://api.example.com/v1"
                                        << "/logos/a.svg"
                                        << "https://api.example.com/v1/logos/a.svg";
        QTest::newRow("port kept") << "http://127.0.0.1:8080"
                                   << "/l.png?size=2"
                                   << "http://127.0.0.1:8080/l.png?size=2";
        QTest::newRow("no slash on a bare host") << api << "a.png"
                                                 << "https://api.example.com/a.png";
        // Plain joining would hand these to another server.
        QTest::newRow("user info") << api << "@evil.example/x.png"
                                   << "https://api.example.com/@evil.example/x.png";
        // Bare concatenation would give the host "api.example.com.evil.example"; the slash put in
        // between keeps the text in the path.
        QTest::newRow("host suffix") << api << ".evil.example/x.png"
                                     << "https://api.example.com/.evil.example/x.png";
        QTest::newRow("port") << api << ":9999/x.png"
                              << "https://api.example.com/:9999/x.png";
        // The two leading slashes shrink to one, so what follows is a path segment and not a host.
        QTest::newRow("scheme-relative") << api << "//evil.example/x.png"
                                         << "https://api.example.com/evil.example/x.png";
        QTest::newRow("climbing out of the base path") << "https://api.example.com/v1"
                                                       << "/../../x.png"
                                                       << "";
        // Resolves to "/v1evil/x.png", which begins with the text "/v1" yet is not below that
        // folder. The base path has to be compared by whole segments for this row to pass.
        QTest::newRow("sibling of the base path") << "https://api.example.com/v1"
                                                  << "/../v1evil/x.png"
                                                  << "";
        QTest::newRow("no base") << ""
                                 << "/logos/a.svg"
                                 << "";
    }
    void logoAddress() {
        QFETCH(QString, base);
        QFETCH(QString, logo);
        QFETCH(QString, expected);
        const std::optional<QUrl> url = service::url(QUrl(base), logo);
        // A missing address is turned into an empty string, so the rows can express it in the same
        // column as real ones.
        QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), expected);
    }

    void initial_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("upper") << "Slack"
                               << "S";
        QTest::newRow("lower becomes upper") << "github"
                                             << "G";
        QTest::newRow("empty") << ""
                               << "?";
        QTest::newRow("accented") << "émile"
                                  << "É";
        // This character takes two UTF-16 units, so taking just the first QChar of the name would
        // yield half a character.
        QTest::newRow("outside the basic plane") << "😀 chat"
                                                 << "😀";
    }
    void initial() {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(BrandLogo::initialOf(name), initial);
    }

    void showsWhatTheAddressServes_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("relative");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QColor>("centre"); // invalid: the fallback tile
        QTest::newRow("vector") << QByteArray("/v.svg") << QByteArray("image/svg+xml") << squareSvg("#ff0000")
                                << false << int(BrandLogo::Shown::Vector) << QColor(Qt::red);
        QTest::newRow("bitmap") << QByteArray("/b.png") << QByteArray("image/png") << solidPng(Qt::blue)
                                << false << int(BrandLogo::Shown::Bitmap) << QColor(Qt::blue);
        // Both the path and the content type claim SVG while the bytes are a PNG. The expected
        // Bitmap shows that the content decides.
        QTest::newRow("bitmap served as svg type")
            << QByteArray("/typed.svg") << QByteArray("image/svg+xml") << solidPng(Qt::green) << false
            << int(BrandLogo::Shown::Bitmap) << QColor(Qt::green);
        // Arrives with status 200 and an image type but cannot be decoded, so a successful
        // download alone must not replace the fallback.
        QTest::newRow("broken image")
            << QByteArray("/broken.png") << QByteArray("image/png") << QByteArray("\x89PNG not really")
            << false << int(BrandLogo::Shown::Fallback) << QColor();
        QTest::newRow("relative vector")
            << QByteArray("/logos/r.svg") << QByteArray("image/svg+xml") << squareSvg("#00ff00") << true
            << int(BrandLogo::Shown::Vector) << QColor(Qt::green);
    }
    void showsWhatTheAddressServes() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, relative);
        QFETCH(int, shown);
        QFETCH(QColor, centre);
        m_server->serve(path, {"200 OK", contentType, body});
        const QString address =
            relative ? QString::fromLatin1(path) : m_server->base().toString() + QString::fromLatin1(path);

        BrandLogo logo(QStringLiteral("acme"), service::url(m_server->base(), address), 40, 8, {},
                       m_network.get());
        // No event loop has run since construction, so the reply can't have arrived yet; the
        // fallback has to stand in meanwhile.
        QVERIFY(logo.loading());
        QCOMPARE(logo.shown(), BrandLogo::Shown::Fallback);
        QTRY_VERIFY(!logo.loading());
        QCOMPARE(int(logo.shown()), shown);

        QCOMPARE(m_server->seen().size(), 1);
        QCOMPARE(m_server->seen().first().path, path);
        // Logo addresses may point to foreign hosts, so the request must not carry the user's
        // credentials.
        QVERIFY(!m_server->seen().first().rawHeaders.contains("authorization"));

        const QImage image = logo.grab().toImage();
        if (centre.isValid()) {
            QCOMPARE(image.pixelColor(20, 20), centre);
        } else {
            // Near the left edge at mid height the tile's background shows, beside the letter. The
            // letter itself is searched by colour over the whole image, as its exact pixels depend
            // on the font.
            QCOMPARE(image.pixelColor(4, 20), KeltoThemeX::tokens().surfaceAlt);
            QVERIFY(hasColorNear(image, KeltoThemeX::tokens().textSecondary));
        }
    }

    void unreachableLogoShowsIconOrInitial() {
        // A port nothing listens on: the server is gone before the request.
        QUrl gone = m_server->base();
        // The address was copied first because base() needs the server. Destroying it closes the
        // port, so both requests below fail to connect.
        m_server.reset();
        const QString address = gone.toString() + QStringLiteral("/x.svg");

        BrandLogo letter(QStringLiteral("notion"), service::url(gone, address), 40, 8, {}, m_network.get());
        BrandLogo sparkle(QStringLiteral("notion"), service::url(gone, address), 40, 8,
                          QStringLiteral("auto_awesome"), m_network.get());
        QTRY_VERIFY(!letter.loading() && !sparkle.loading());
        QCOMPARE(letter.shown(), BrandLogo::Shown::Fallback);
        QCOMPARE(sparkle.shown(), BrandLogo::Shown::Fallback);

        const KeltoTokens& t = KeltoThemeX::tokens();
        const QImage withLetter = letter.grab().toImage();
        QVERIFY(hasColorNear(withLetter, t.textSecondary));
        // The two logos differ only in the icon name, and colour tells them apart: the letter uses
        // textSecondary, the icon accent. The wide tolerance of 30 rules out even roughly similar
        // pixels of the other kind.
        QVERIFY(!hasColorNear(withLetter, t.accent, 30));
        const QImage withIcon = sparkle.grab().toImage();
        QVERIFY(hasColorNear(withIcon, t.accent));
        QVERIFY(!hasColorNear(withIcon, t.textSecondary, 30));
    }

    void noLogoNeverFetches() {
        BrandLogo logo(QStringLiteral("x"), service::url(m_server->base(), QString()), 24, 6, {},
                       m_network.get());
        QVERIFY(!logo.loading());
        QVERIFY(!logo.url());
        QCOMPARE(logo.size(), QSize(24, 24));
        // A request sent by mistake would reach the server only through the event loop, so
        // checking at once would prove nothing.
        QTest::qWait(50);
        QVERIFY(m_server->seen().isEmpty());
    }

    void aLoadedLogoIsNotFetchedAgain() {
        m_server->serve("/cached.svg", {"200 OK", "image/svg+xml", squareSvg("#0000ff")});
        const QString address = m_server->base().toString() + QStringLiteral("/cached.svg");
        {
            BrandLogo first(QStringLiteral("a"), service::url(m_server->base(), address), 24, 6, {},
                            m_network.get());
            QTRY_VERIFY(!first.loading());
        }
        // The first logo is already destroyed here, so the picture must come from something that
        // outlives the widget. It is ready straight from the constructor, with no second request.
        BrandLogo again(QStringLiteral("a"), service::url(m_server->base(), address), 24, 6, {},
                        m_network.get());
        QVERIFY(!again.loading());
        QCOMPARE(again.shown(), BrandLogo::Shown::Vector);
        QCOMPARE(m_server->seen().size(), 1);
    }

    void lockupFollowsBrightness() {
        MorvikLockup lockup(30);
        QCOMPARE(lockup.height(), 30);
        QVERIFY(lockup.width() > 30);
        QCOMPARE(lockup.accessibleName(), QStringLiteral("Morvik AI"));
        QCOMPARE(lockup.assetPath(), QStringLiteral(":/morvik/assets/morvik-ai-lockup.svg"));
        QVERIFY(hasColorNear(lockup.grab().toImage(), QColor(0x6D28D9)));

        // The same widget is kept across the switch, so it has to pick up the new theme itself;
        // the asset path is checked without running the event loop.
        KeltoThemeX::apply(buildTheme(Brightness::Dark, QStringLiteral("default"), false));
        QCOMPARE(lockup.assetPath(), QStringLiteral(":/morvik/assets/morvik-ai-lockup-light.svg"));
        const QImage dark = lockup.grab().toImage();
        QVERIFY(hasColorNear(dark, QColor(0xA78BFA)));
        // The two violets differ by at least 33 on every channel (217 against 250 on blue), so
        // neither can pass for the other at these tolerances.
        QVERIFY(!hasColorNear(dark, QColor(0x6D28D9), 8));
    }
};

QTEST_MAIN(TstBrandViews)
#include "tst_brand_views.moc"
