// The HTML preview card: its document, height and buttons, the placeholder of test mode, the
// preview files it writes, and the frame's lazy page.
#include "screens/cards/CardView.h"
#include "screens/cards/HtmlCard.h"
#include "screens/cards/HtmlFrame.h"
#include "services/PrivateTempDir.h"
#include "support/FakeLinkOpener.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "support/ViewHost.h"
#include "theme/KeltoTheme.h"
#include "theme/KeltoThemeX.h"
#include "ui/ElidedLabel.h"
#include "ui/NoticeHost.h"
#include "ui/WebSurface.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

// Lets Json be a column type in the data tables, which store their cells by meta type. It has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Json)

namespace {

// The page head that a fragment is expected to get, compared character by character. A change to
// the real wrapper, even in its spacing, has to be repeated here.
const QString prefix = QStringLiteral(
    "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
    "content=\"width=device-width, initial-scale=1\"><style>:root{color-scheme:light dark}"
    "body{margin:12px;font:14px/1.5 -apple-system,BlinkMacSystemFont,\"Segoe UI\",Roboto,system-ui,"
    "sans-serif}</style></head><body>");

// For an empty fragment this is the prefix followed directly by the closing tags, which is also
// what a card without html is expected to copy.
QString wrapped(const QString& text) {
    return prefix + text + QStringLiteral("</body></html>");
}

Json parsed(const char* text) {
    return json::parse(std::string_view(text));
}

// Cards made without an id share "c1", so two calls describe the same card with different content;
// sameCardWithNewHtmlShowsIt relies on that.
CardData htmlCard(const Json& payload, const char* id = "c1") {
    return CardData{QStringLiteral("html"), payload, QString::fromLatin1(id), true};
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives a marker instead of an empty result, so a failed
    // comparison shows the cause and a missing file is not mistaken for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Whether the engine's library is mapped into this process.
bool engineMapped() {
    // Linux lists the path of each mapped library in this file. Where it cannot be read, the
    // marker from contentsOf() does not contain the name and the answer is false.
    return contentsOf(QStringLiteral("/proc/self/maps")).contains("libQt6WebEngineCore");
}

// A stand-in for the engine that counts what it is asked to load.
class CountingSurface : public WebSurface {
public:
    using WebSurface::WebSurface;
    // Stores the background in force at this moment along with the page, so both lists grow
    // together and the same index belongs to the same load. A colour set only after loading would
    // show up in background but not in backgrounds.
    void showHtml(const QString& html) override {
        loads << html;
        backgrounds << background;
    }
    void setBackground(const QColor& color) override { background = color; }
    QStringList loads;
    QColor background;
    // The background set when each page was loaded.
    QList<QColor> backgrounds;
};

class CountingFactory : public WebSurfaceFactory {
public:
    // The surface is given to its parent widget; the list keeps plain pointers, good only while
    // that parent lives. Its size tells how many pages were asked for.
    WebSurface* createSurface(QWidget* parent) override {
        surfaces << new CountingSurface(parent);
        return surfaces.last();
    }
    QList<CountingSurface*> surfaces;
};

} // namespace

// Checks the card on three levels: the free functions that build the document and write the file,
// HtmlCard or HtmlFrame alone, and the whole CardView. Test mode, read from the environment,
// decides whether a frame shows the placeholder or asks the installed factory for a page. Tests
// that switch the mode or install a factory rely on cleanup() to put both back.
class TestHtmlCard : public TestCase {
    Q_OBJECT

    StateTestBed bed;
    // Made anew for each test by the bed and not deleted here; it is dropped before the bed stops.
    AppState* state = nullptr;
    FakeLinkOpener opener;

    void initEach() override {
        // The fake takes the place of the system's link opener, so a click on the open button
        // leaves an address in opener.opened and starts no browser. The fake outlives the single
        // test, which is why its list is emptied below.
        QVERIFY(bed.start({{PlatformNames::linkOpener, &opener}}));
        state = bed.makeState();
        opener.opened.clear();
    }

private Q_SLOTS:
    // QtTest calls this after each test function and data row, failed ones included. The factories
    // live on the stack of their tests, so the pointer to one must not stay installed, and the
    // tests that turned test mode off need it on again for those that follow.
    void cleanup() {
        state = nullptr;
        bed.stop();
        ui::setWebSurfaces(nullptr);
        qputenv("MORVIK_TEST_MODE", "1");
    }

    void documentFor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("document");
        // The rows fix what counts as a whole page: "<html" in any case, followed by a blank, a
        // line break or ">". Such text is kept unchanged. "<htmlx>", a doctype alone and "<html"
        // as the very last characters do not qualify and are wrapped like any fragment.
        const QString capitals = QStringLiteral("<HTML lang=\"en\" class=x><body>Hi</body></HTML>");
        const QString bare = QStringLiteral("<html><p>x</p></html>");
        const QString newline = QStringLiteral("<!doctype html>\n<html\nlang=en><p>x</p>");
        QTest::newRow("capitals with attributes") << capitals << capitals;
        QTest::newRow("bare html tag") << bare << bare;
        QTest::newRow("line break after html") << newline << newline;
        QTest::newRow("fragment") << "<h1>Budget</h1>" << wrapped(QStringLiteral("<h1>Budget</h1>"));
        QTest::newRow("tag runs on") << "<htmlx>a</htmlx>" << wrapped(QStringLiteral("<htmlx>a</htmlx>"));
        QTest::newRow("doctype only")
            << "<!doctype html><p>a</p>" << wrapped(QStringLiteral("<!doctype html><p>a</p>"));
        QTest::newRow("html at the end") << "text <html" << wrapped(QStringLiteral("text <html"));
        QTest::newRow("empty") << "" << wrapped(QString());
    }
    void documentFor() {
        QFETCH(QString, text);
        QFETCH(QString, document);
        QCOMPARE(htmlDocumentFor(text), document);
    }

    void heightClamp_data() {
        // Numbers are held between 80 and 2000, so 50 and -3 give 80 and 5000 gives 2000. Missing,
        // null and text values are no numbers and give the default 360; "500" in quotes is
        // therefore not 500.
        QTest::addColumn<Json>("payload");
        QTest::addColumn<qreal>("height");
        QTest::newRow("below") << parsed(R"({"height": 50})") << 80.0;
        QTest::newRow("above") << parsed(R"({"height": 5000})") << 2000.0;
        QTest::newRow("none") << parsed(R"({})") << 360.0;
        QTest::newRow("null") << parsed(R"({"height": null})") << 360.0;
        QTest::newRow("inside, real") << parsed(R"({"height": 512.5})") << 512.5;
        QTest::newRow("edges") << parsed(R"({"height": 80})") << 80.0;
        QTest::newRow("negative") << parsed(R"({"height": -3})") << 80.0;
        QTest::newRow("text is no number") << parsed(R"({"height": "500"})") << 360.0;
    }
    void heightClamp() {
        QFETCH(Json, payload);
        QFETCH(qreal, height);
        QCOMPARE(HtmlCard::heightFor(payload), height);
        // Added only after heightFor() was checked, since the height must not depend on the
        // content; the card then gets some html to build its frame from.
        payload["html"] = "<p>x</p>";
        CardView view(*state, htmlCard(payload));
        auto* frame = view.findChild<HtmlFrame*>(QStringLiteral("htmlFrame"));
        QVERIFY(frame);
        // The payload's height may have a fraction but a widget's cannot: 512.5 is kept by
        // heightFor() and becomes 513 here.
        QCOMPARE(frame->height(), qRound(height));
        // Equal minimum and maximum make the height fixed, so a surrounding layout can neither
        // stretch nor squeeze the preview.
        QCOMPARE(frame->minimumHeight(), frame->maximumHeight());
    }

    void testModeShowsThePlaceholder() {
        ViewHost window;
        auto* card = new CardView(*state, htmlCard(parsed(R"({"html": "<p>x</p>"})")));
        // isVisible() is true only when the window around a widget is shown, so the card needs a
        // real window for the placeholder check.
        QVERIFY(window.hold(card, QSize(560, card->sizeHint().height())));
        const CardView& view = *card;
        QVERIFY(!HtmlFrame::hasWebView());
        QVERIFY(view.findChild<QWidget*>(QStringLiteral("htmlPlaceholder"))->isVisible());
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("htmlPlaceholderText"))->text(),
                 QStringLiteral("Preview available in the web and Mac apps"));
        QVERIFY(!view.findChild<QWidget*>(QStringLiteral("htmlWebFrame")));
        QVERIFY(!ui::webSurfacesLoaded());
        // Holds only while nothing in this process has loaded the engine, because the library
        // stays mapped afterwards. That is why the test that loads it stands last in the class.
        QVERIFY(!engineMapped());
        // The card draws its own header: the default title and the two buttons.
        QVERIFY(!view.findChild<QWidget*>(QStringLiteral("cardHeader")));
        QCOMPARE(view.findChild<QToolButton*>(QStringLiteral("htmlOpen"))->toolTip(),
                 QStringLiteral("Open in new tab"));
        QCOMPARE(view.findChild<QToolButton*>(QStringLiteral("htmlCopy"))->toolTip(),
                 QStringLiteral("Copy HTML"));
    }

    void titles_data() {
        // The title falls back to "Preview" when the payload has none, and a number is shown as
        // its text instead of counting as missing.
        QTest::addColumn<Json>("payload");
        QTest::addColumn<QString>("title");
        QTest::newRow("given") << parsed(R"({"title": "Budget sheet"})") << "Budget sheet";
        QTest::newRow("missing") << parsed(R"({})") << "Preview";
        QTest::newRow("a number") << parsed(R"({"title": 7})") << "7";
    }
    void titles() {
        QFETCH(Json, payload);
        QFETCH(QString, title);
        CardView view(*state, htmlCard(payload));
        QCOMPARE(view.findChild<ElidedLabel*>(QStringLiteral("htmlTitle"))->text(), title);
    }

    // Both copy the document, not the payload text; only the header's button shows a notice.
    void copyButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("notice");
        QTest::newRow("header") << "htmlCopy" << true;
        QTest::newRow("placeholder") << "htmlPlaceholderCopy" << false;
    }
    void copyButtons() {
        QFETCH(QString, button);
        QFETCH(bool, notice);
        QWidget window;
        auto* host = new NoticeHost(&window);
        qint64 now = 0;
        // The notice host reads this variable by reference, so the test moves time forward by
        // assigning to it and no real waiting is needed.
        host->setTimeSource([&now] { return now; });
        auto* view = new CardView(*state, htmlCard(parsed(R"({"title": "T"})")), &window);
        QSignalSpy shown(host, &NoticeHost::noticeShown);
        // Both rows expect the same text, so a leftover from the first must not satisfy the
        // second.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(view->findChild<QToolButton*>(button), Qt::LeftButton);
        // The payload has no html at all, yet a complete empty page is copied: the text comes from
        // the built document.
        QCOMPARE(QGuiApplication::clipboard()->text(), wrapped(QString()));
        QCOMPARE(shown.size(), notice ? 1 : 0);
        if (!notice) return;
        QCOMPARE(shown.first().first().toString(), QStringLiteral("HTML copied"));
        // It stays for one second.
        now = 999;
        host->checkTime();
        QCOMPARE(host->shownText(), QStringLiteral("HTML copied"));
        // The notice appeared at 0, so it must still stand at 999 and be gone at 1001. checkTime()
        // has to be called after each step, as changing the variable alone triggers nothing.
        now = 1001;
        host->checkTime();
        QCOMPARE(host->shownText(), QString());
    }

    void sameCardWithNewHtmlShowsIt() {
        CardView view(*state, htmlCard(parsed(R"({"html": "<p>old</p>"})")));
        view.setCard(htmlCard(parsed(R"({"html": "<p>new</p>"})")));
        // Widgets released with deleteLater() stay children until their deletion is processed.
        // Forcing it here makes the search below count only the frame that is in use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto frames = view.findChildren<HtmlFrame*>(QStringLiteral("htmlFrame"));
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first()->html(), wrapped(QStringLiteral("<p>new</p>")));
    }

    void openInNewTabWritesAFreshFileEachTime() {
        CardView view(*state, htmlCard(parsed(R"({"html": "<p>é</p>"})")));
        auto* open = view.findChild<QToolButton*>(QStringLiteral("htmlOpen"));
        QTest::mouseClick(open, Qt::LeftButton);
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(opener.opened.size(), 2);
        // The document is the same for both clicks, so different addresses show that a file
        // belongs to the click and not to the content.
        QVERIFY(opener.opened.at(0) != opener.opened.at(1));
        for (const QString& address : opener.opened) {
            const QUrl url(address);
            QVERIFY(url.isLocalFile());
            const QFileInfo file(url.toLocalFile());
            QCOMPARE(file.absolutePath(), PrivateTempDir::path());
            QVERIFY(file.fileName().startsWith(QStringLiteral("preview-")));
            QVERIFY(file.fileName().endsWith(QStringLiteral(".html")));
            // The result is 0 only if none of the three bits is set: neither the group nor others
            // may read the file, and others may not write it.
            QCOMPARE(file.permissions() & (QFile::ReadOther | QFile::ReadGroup | QFile::WriteOther), 0);
            // The accented letter takes two bytes in UTF-8, so this also checks that the file is
            // written in the charset its own head declares.
            QCOMPARE(contentsOf(file.absoluteFilePath()), wrapped(QStringLiteral("<p>é</p>")).toUtf8());
        }
        // Others may neither list the folder nor enter it, which covers the files inside as well.
        QCOMPARE(QFileInfo(PrivateTempDir::path()).permissions() & (QFile::ReadOther | QFile::ExeOther), 0);
    }

    // Whatever already holds the name, a new file is made beside it and the old one is left alone.
    void previewFileNeverReusesAName_data() {
        QTest::addColumn<QString>("planted");
        QTest::newRow("nothing") << "";
        QTest::newRow("a file") << "file";
        QTest::newRow("a link to a file") << "link";
        QTest::newRow("a dangling link") << "dangling";
    }
    void previewFileNeverReusesAName() {
        QFETCH(QString, planted);
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        const QString first = folder.filePath(QStringLiteral("preview-1700000000123.html"));
        const QString victim = elsewhere.filePath(QStringLiteral("victim"));
        if (planted == QLatin1String("file") || planted == QLatin1String("link")) {
            // "file" puts the content under the wanted name itself, "link" puts it into the file
            // the link will point to. For "dangling" nothing is written, so the link made below
            // leads nowhere.
            QFile file(planted == QLatin1String("file") ? first : victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("mine");
        }
        if (planted == QLatin1String("link") || planted == QLatin1String("dangling"))
            QVERIFY(QFile::link(victim, first));

        // The time passed in forms the name, so the test knows beforehand which one will be tried
        // first: 1700000000123 gives preview-1700000000123.html. If that is taken in any of the
        // three ways, the next try ends in -2.
        const QString path = writePreviewFile(folder.path(), QStringLiteral("<p>x</p>"), 1700000000123);
        QCOMPARE(path,
                 planted.isEmpty() ? first : folder.filePath(QStringLiteral("preview-1700000000123-2.html")));
        QCOMPARE(contentsOf(path), QByteArray("<p>x</p>"));
        QVERIFY(!QFileInfo(path).isSymLink());
        if (planted == QLatin1String("file")) QCOMPARE(contentsOf(first), QByteArray("mine"));
        if (planted == QLatin1String("link")) QCOMPARE(contentsOf(victim), QByteArray("mine"));
        // Opening a dangling link for writing would create the file it points to. An existence
        // check alone does not notice such a link, since it looks at the target, so this case
        // needs its own row.
        if (planted == QLatin1String("dangling")) QVERIFY(!QFileInfo::exists(victim));
    }

    void previewFileFailures() {
        QTemporaryDir folder;
        QCOMPARE(writePreviewFile(QString(), QStringLiteral("x"), 1), QString());
        // A missing folder is not created on the way; like the empty path, it gives an empty
        // result, which tells the caller that there is nothing to open.
        QCOMPARE(writePreviewFile(folder.filePath(QStringLiteral("missing")), QStringLiteral("x"), 1),
                 QString());
    }

    // Outside test mode the page is made only when the frame is first shown; a new document is
    // loaded in place, a new height only resizes.
    void pageIsMadeWhenShownAndReloadedOnlyForNewHtml() {
        qputenv("MORVIK_TEST_MODE", "0");
        CountingFactory factory;
        ui::setWebSurfaces(&factory);
        // Declared after the factory and so destroyed before it, which takes the surfaces down
        // while the factory that lists them still exists.
        QWidget window;
        window.resize(600, 600);
        // HtmlFrame loads the text exactly as given; wrapping a fragment is left to the card.
        // Until the window is shown the frame must not ask for a surface.
        auto* frame = new HtmlFrame(*state, QStringLiteral("<p>a</p>"), 200, &window);
        frame->setGeometry(0, 0, 560, 200);
        QVERIFY(factory.surfaces.isEmpty());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(factory.surfaces.size(), 1);
        CountingSurface* surface = factory.surfaces.first();
        QCOMPARE(surface->loads, QStringList{"<p>a</p>"});

        // The same text again must not reload, as this would lose the page's scroll position and
        // script state. Together with the new height, the new text and the hiding and showing
        // below, only "<p>b</p>" adds a load, which makes two in all.
        frame->setHtml(QStringLiteral("<p>a</p>"));
        frame->setFrameHeight(300);
        QCOMPARE(frame->height(), 300);
        frame->setHtml(QStringLiteral("<p>b</p>"));
        frame->hide();
        frame->show();
        QCOMPARE(factory.surfaces.size(), 1);
        QCOMPARE(surface->loads, (QStringList{"<p>a</p>", "<p>b</p>"}));
    }

    // A fragment is shown as a page in the card's colours, on the card's colour before it draws
    // (no white box in the dark theme), and again in the new colours when the theme changes. A
    // page of its own keeps its look, on white, and is not loaded again. What is copied or opened
    // stays the plain page.
    void pageFollowsTheTheme_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fragment");
        QTest::newRow("fragment") << "<h1>Budget</h1>" << true;
        QTest::newRow("page of its own") << "<html><body><h1>Budget</h1></body></html>" << false;
    }
    void pageFollowsTheTheme() {
        QFETCH(QString, text);
        QFETCH(bool, fragment);
        qputenv("MORVIK_TEST_MODE", "0");
        CountingFactory factory;
        ui::setWebSurfaces(&factory);
        // Applied before the card exists, so that the very first load already has to carry the
        // dark colours.
        KeltoThemeX::apply(buildTheme(Brightness::Dark, QStringLiteral("default"), false));
        const KeltoTokens dark = KeltoThemeX::tokens();
        QWidget window;
        window.resize(600, 600);
        auto* card = new HtmlCard(*state, Json{{"html", text.toStdString()}, {"height", 200}}, &window);
        card->setGeometry(0, 0, 560, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(factory.surfaces.size(), 1);
        CountingSurface* surface = factory.surfaces.first();
        // The exact rule expected in the page's style, with colours written as #rrggbb. Only this
        // part is searched for, so the rest of the style may change freely.
        const auto colours = [](const KeltoTokens& t, const char* scheme) {
            return QStringLiteral(":root{color-scheme:%1}html{background:%2;color:%3}")
                .arg(QLatin1String(scheme), t.bg.name(), t.text.name());
        };
        if (fragment) {
            QCOMPARE(surface->loads.size(), 1);
            QVERIFY(surface->loads.last().contains(colours(dark, "dark")));
            QVERIFY(surface->loads.last().contains(text));
            // Taken from the list filled at load time, so it holds only if the colour was set
            // before the page was loaded.
            QCOMPARE(surface->backgrounds.last(), dark.bg);
        } else {
            QCOMPARE(surface->loads, QStringList{text});
            QCOMPARE(surface->backgrounds.last(), QColor(Qt::white));
        }

        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        const KeltoTokens light = KeltoThemeX::tokens();
        // Lets a reload that was put off to the event loop happen before the loads are counted.
        QCoreApplication::processEvents();
        if (fragment) {
            QCOMPARE(surface->loads.size(), 2);
            QVERIFY(surface->loads.last().contains(colours(light, "light")));
            QCOMPARE(surface->backgrounds.last(), light.bg);
        } else {
            QCOMPARE(surface->loads.size(), 1);
            // No second load takes place here, so the surface's current colour is checked instead
            // of the recorded list.
            QCOMPARE(surface->background, QColor(Qt::white));
        }
        // The theme colours go only into what the surface shows; the document used for copying and
        // opening stays the plain one through both themes.
        QCOMPARE(card->document(), htmlDocumentFor(text));
    }

    // The engine's module is found beside the views' library and loaded only when asked for.
    void engineModuleLoadsOnDemand() {
        // QtTest runs the slots in the order they are declared, and no earlier one may load the
        // engine. A test that needs the engine unmapped has to be placed before this one.
        QVERIFY(!engineMapped());
        // No factory is installed at this point, so the call has to find and load the real module.
        // Asking once more below must return the same object and not load a second one.
        WebSurfaceFactory* factory = ui::webSurfaces();
        QVERIFY(factory);
        QVERIFY(ui::webSurfacesLoaded());
        QVERIFY(engineMapped());
        QCOMPARE(ui::webSurfaces(), factory);
    }
};

QTEST_MAIN(TestHtmlCard)
#include "tst_html_card.moc"
