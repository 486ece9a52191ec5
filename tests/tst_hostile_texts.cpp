// Texts from the service carrying markup that names local files: no view may read such a file,
// whether through a label reading markup, a card's markdown, a text document or a tooltip.
#include "fixtures/RunFixtures.h"
#include "screens/cards/CardView.h"
#include "screens/conversation/ExecutionSteps.h"
#include "screens/conversation/MarkdownView.h"
#include "screens/conversation/RichTextBlock.h"
#include "screens/conversation/TakeoverConsole.h"
#include "screens/sidebar/LeftPanel.h"
#include "screens/topbar/TopBar.h"
#include "screens/updates/UpdateBanner.h"
#include "screens/updates/UpdateGate.h"
#include "state/AppState.h"
#include "support/EveryScreen.h"
#include "support/HostileRoutes.h"
#include "support/OffscreenWindows.h"
#include "support/PageWindow.h"
#include "support/RouterOf.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "support/ViewHost.h"
#include "ui/InertText.h"
#include "ui/NoticeHost.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>
#include <functional>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using Factory = std::function<QWidget*(AppState&, const QString&)>;

// Every string in `value` replaced by `text`; numbers, flags and shape kept.
Json hostileCopy(const Json& value, const QString& text) {
    // Strings are tested first and end the recursion, so {"title": "a", "days": 3, "tags": ["b",
    // "c"]} becomes {"title": text, "days": 3, "tags": [text, text]}. Strings that name a choice,
    // such as a status, are replaced as well.
    if (value.is_string()) return text.toStdString();
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json& entry : value)
            out.push_back(hostileCopy(entry, text));
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        // Keys are copied as they are, so a reader looking up a field by name still finds it and
        // meets the hostile text as its value.
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = hostileCopy(it.value(), text);
        return out;
    }
    return value;
}

// The path depends on MORVIK_SOURCE_DIR. A file that does not open gives an empty array, and
// views() then lists no cards, just the views written out there.
Json fixtureCards() {
    QFile file(qEnvironmentVariable("MORVIK_SOURCE_DIR") + QStringLiteral("/tests/fixtures/cards.json"));
    return file.open(QIODevice::ReadOnly) ? json::parse(file.readAll()) : Json::array();
}

// The views that show service texts, each filled with `text` wherever the service fills it.
QList<std::pair<QString, Factory>> views() {
    // Each entry pairs a row name with a factory, and nothing is built until the factory is
    // called. The list is made once for the row names and again inside each row, which picks its
    // factory by name, so two entries sharing a name would both run in that row.
    QList<std::pair<QString, Factory>> all;
    for (const Json& card : fixtureCards()) {
        const QString kind = json::text(card, "kind");
        // The payload is copied into the lambda because `card` refers into an array that is gone
        // once the loop ends, while the factory runs later. The kind stays the fixture's own; just
        // the payload is made hostile.
        all.append(
            {QStringLiteral("card ") + kind,
             [kind, payload = card["payload"]](AppState& state, const QString& text) {
                 return new CardView(state, CardData{kind, hostileCopy(payload, text), std::nullopt, true});
             }});
    }
    all.append({QStringLiteral("answer markdown"), [](AppState& state, const QString& text) {
                    auto* view = new MarkdownView(state, MarkdownStyle::answer());
                    view->setMarkdown(text);
                    return view;
                }});
    all.append({QStringLiteral("top bar title"), [](AppState& state, const QString& text) {
                    Thread thread;
                    thread.id = QStringLiteral("t1");
                    thread.title = text;
                    // The thread is written straight into the state, with no request, and before
                    // the bar is built, so the title is already there when the constructor runs.
                    StateSetup::currentThread(state) = thread;
                    return new TopBar(state, routerOf(state), true);
                }});
    // One state serves both the banner and the gate, with the text as version, as notes and as the
    // last field.
    const auto update = [](const QString& text) {
        AppUpdate offered;
        offered.version = text;
        offered.notes = text;
        offered.required = true;
        return UpdateViewState{offered, false, std::nullopt, text};
    };
    all.append({QStringLiteral("update banner"), [update](AppState&, const QString& text) {
                    auto* banner = new UpdateBanner;
                    banner->refresh(update(text));
                    return banner;
                }});
    all.append({QStringLiteral("update gate"), [update](AppState&, const QString& text) {
                    auto* gate = new UpdateGate(new QWidget);
                    // The size is set here because showAndCheck keeps a view's own size once it is
                    // at least 200 wide.
                    gate->resize(720, 600);
                    gate->refresh(update(text));
                    return gate;
                }});
    all.append({QStringLiteral("left panel"), [](AppState& state, const QString& text) {
                    Thread thread;
                    thread.id = QStringLiteral("t1");
                    thread.title = text;
                    StateSetup::threads(state) = {thread};
                    StateSetup::me(state) =
                        Profile::fromJson(Json{{"display_name", text.toStdString()}, {"tier", "free"}});
                    const std::string title = text.toStdString();
                    // One entry per list is enough to put the text in each kind of row. The
                    // statuses and the tier keep fixed words, so the entries stay of a known sort
                    // while their titles are hostile.
                    Json lists = Json::object();
                    lists["goals"] = Json::array({Json{{"title", title}, {"cadence", title}}});
                    lists["reminders"] = Json::array({Json{{"text", title}, {"status", "chasing"}}});
                    lists["watches"] = Json::array({Json{{"target", title}, {"condition", title}}});
                    lists["tasks"] = Json::array({Json{{"title", title}, {"status", "paused"}}});
                    StateSetup::work(state) = StateSetup::workFrom(lists);
                    return new LeftPanel(state, routerOf(state), [] {});
                }});
    all.append({QStringLiteral("steps"), [](AppState&, const QString& text) {
                    auto* steps = new ExecutionSteps;
                    steps->setInputs({StepItem(text, text, text)}, QDateTime::currentDateTime(), 60);
                    steps->setExpanded(true);
                    return steps;
                }});
    all.append({QStringLiteral("takeover title"), [](AppState& state, const QString& text) {
                    // Starts from the complete fixture and replaces just the reason, so the
                    // console has the rest of a normal takeover to work with.
                    ChatMessagePtr message = ChatMessage::assistant();
                    message->takeover = fixtures::takeover();
                    message->takeover->reason = text;
                    return new TakeoverConsole(state, message);
                }});
    all.append({QStringLiteral("notice"), [](AppState&, const QString& text) {
                    // The page is returned, not the host, since the notice is posted over the page
                    // and the check has to lay out and search the whole of it.
                    auto* page = new QWidget;
                    page->resize(600, 300);
                    auto* host = new NoticeHost(page);
                    host->post(Notice{text, 380, 60000, text});
                    return page;
                }});
    return all;
}

} // namespace

// Two independent detectors work here: a folder watch that reports the probe picture being opened,
// and a look at the widgets for text that was read as markup. The watch lasts for the whole run
// and is drained by each call of opened(), so a check sees what happened since the previous one.
class TestHostileTexts : public TestCase {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the probe picture inside m_dir, empty until initTestCase sets it. The hostile texts
    // are built from it, so they must be made after that.
    QString m_probe;
    // The inotify descriptor, -1 until it is opened; cleanupTestCase closes it only when it is
    // valid.
    int m_watch = -1;
    // Made anew before each row and dropped after it. The rows over whole screens use the state of
    // their own StateTestBed instead.
    std::unique_ptr<AppState> m_state;

    // Markup naming the probe picture in every way a rich text reader would fetch it.
    static constexpr const char* canary = "<b>canary</b>";

    // The canary first, so a cut text keeps it, then the probe picture named two ways.
    QString hostileText() const {
        return QStringLiteral("%1<img src=\"%2\"> notes <img src=\"file://%2\" width=\"40\" height=\"40\">")
            .arg(QLatin1String(canary), m_probe);
    }

    // Has no canary, so markupReaders() cannot judge it; the tests using it rely on the watch, on
    // namesPicture() or on comparing the text. It names the probe through pictures, a table
    // background and markdown, since each may be fetched by a different reader.
    QString hostile() const {
        return QStringLiteral(
                   "Trip <b>notes</b><img src=\"file://%1\"><img src=\"%1\" width=\"40\" height=\"40\">"
                   "<table background=\"%1\"><tr><td>x</td></tr></table> ![map](file://%1) end")
            .arg(m_probe);
    }

    // The files of the probe folder opened since the last call.
    QStringList opened() {
        QStringList names;
        // The buffer is read as inotify_event records, so it needs their alignment. It must also
        // hold at least one event with the longest file name, or the read would fail.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t size = ::read(m_watch, buffer, sizeof buffer);
            // The descriptor does not block, so an empty queue makes read return -1 and ends the
            // loop. With a blocking one the call would hang here.
            if (size <= 0) break;
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                names << QString::fromUtf8(event->len ? event->name : "(folder)");
                // Records vary in length: the header is followed by `len` bytes of padded name.
                // For probe.png that is 16 bytes of header and 16 of name, so the next record
                // starts 32 bytes on. A length of 0 means the event concerns the folder itself.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

    // Lays out and paints `view`, then checks that no label reads the probe as markup and that the
    // probe was never opened.
    void showAndCheck(QWidget* view) {
        ViewHost host(QSize(760, 900));
        const QSize size = view->size().width() >= 200 ? view->size() : QSize(640, 480);
        // A failed QVERIFY leaves just this helper, not the test function that called it, so steps
        // added after a call to showAndCheck would still run.
        QVERIFY(host.hold(view, size));
        (void)host.grab();
        for (QLabel* label : view->findChildren<QLabel*>()) {
            // Automatic format is resolved with the same test QLabel uses. Markup alone is no
            // failure, as the app may style its own labels; it fails only together with a picture
            // in the text.
            const bool markup = label->textFormat() == Qt::RichText ||
                                label->textFormat() == Qt::MarkdownText ||
                                (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            QVERIFY2(
                !(markup && namesPicture(label->text(), label->textFormat())),
                qPrintable(QStringLiteral("label %1 reads service text as markup").arg(label->objectName())));
        }
        // Asked after the grab, because pictures may be fetched as late as layout or painting.
        const QStringList files = opened();
        QVERIFY2(files.isEmpty(), qPrintable(files.join(QLatin1Char(' '))));
    }

    // The widgets of every shown window that read a service text as markup: a label or tooltip
    // whose text resolves to rich text with the canary's tags inside, or a text view whose
    // document drew them.
    static QStringList markupReaders() {
        const auto readsMarkup = [](const QString& text, Qt::TextFormat format) {
            if (!text.contains(QLatin1String("canary"))) return false;
            if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
                return false;
            // An inert document is used so that the check does not open the probe itself and set
            // off the watch.
            ui::InertDocument doc;
            if (format == Qt::MarkdownText)
                doc.setMarkdown(text);
            else
                doc.setHtml(text);
            // If the tags were read, the document's plain text is "canary" without them, and the
            // text counts as markup. An escaped "&lt;b&gt;canary&lt;/b&gt;" comes back as
            // "<b>canary</b>", so the user sees the tags and the label passes.
            return !doc.toPlainText().contains(QLatin1String(canary));
        };
        const auto where = [](const QWidget* widget) {
            QStringList path;
            for (const QObject* at = widget; at; at = at->parent())
                if (!at->objectName().isEmpty()) path.prepend(at->objectName());
            return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
                   path.join(QLatin1Char('/'));
        };
        QStringList found;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) continue;
            QList<QWidget*> widgets = top->findChildren<QWidget*>();
            // findChildren leaves out the window itself, yet a window can be a label of its own,
            // as a shown tooltip is.
            widgets.prepend(top);
            for (QWidget* widget : widgets) {
                if (auto* label = qobject_cast<QLabel*>(widget);
                    label && readsMarkup(label->text(), label->textFormat()))
                    found << where(label);
                if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
                    // A text view has already parsed its text, so its document is compared
                    // directly: "canary" present without its tags means they were taken as
                    // formatting.
                    const QString shown = edit->document()->toPlainText();
                    if (shown.contains(QLatin1String("canary")) && !shown.contains(QLatin1String(canary)))
                        found << where(edit);
                }
                // Tooltips carry no format of their own and are resolved automatically. They are
                // checked here even when no tip is open.
                if (readsMarkup(widget->toolTip(), Qt::AutoText))
                    found << where(widget) + QStringLiteral(" (tooltip)");
            }
        }
        // A dialog parented to another window is met twice, once as a window and once among that
        // window's children.
        found.removeDuplicates();
        return found;
    }

    // Whether a label's text, read as the markup it is shown as, holds a picture.
    static bool namesPicture(const QString& text, Qt::TextFormat format) {
        ui::InertDocument doc;
        if (format == Qt::MarkdownText)
            doc.setMarkdown(text);
        else
            doc.setHtml(text);
        // A picture in a document is a fragment with an image format. A table background is not
        // one, so that case is left to the folder watch.
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat()) return true;
        return false;
    }

    // The suite runs the screens in shards side by side ("MORVIK_TEST_SHARD=2/4"): under the
    // sanitizers the whole set takes many minutes on one core.
    static bool inShard(int row) {
        const QStringList shard = qEnvironmentVariable("MORVIK_TEST_SHARD").split(QLatin1Char('/'));
        // Shards count from 0: "2/4" runs rows 2, 6, 10 and so on. With the variable unset the
        // split gives one part, count is 0 and each row runs.
        const int count = shard.size() == 2 ? shard[1].toInt() : 0;
        return count <= 1 || row % count == shard[0].toInt();
    }

private Q_SLOTS:
    void initTestCase() {
        qputenv("MORVIK_TEST_MODE", "1");
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
        QVERIFY(m_dir.isValid());
        m_probe = m_dir.filePath(QStringLiteral("probe.png"));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(m_probe));
        // The watch starts after the picture is saved, so writing it is not recorded. It is set on
        // the folder rather than the file, which makes the events carry the file's name.
        m_watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(m_watch >= 0);
        QVERIFY(inotify_add_watch(m_watch, QFile::encodeName(m_dir.path()).constData(),
                                  IN_OPEN | IN_ACCESS) >= 0);
        // The detector itself: reading the probe is seen.
        QVERIFY(QImage(m_probe).width() == 8);
        // Without this, a watch that reports nothing would let each later check for an empty list
        // pass. The call also drains the events of this deliberate read.
        QVERIFY(!opened().isEmpty());
    }

    void cleanupTestCase() {
        if (m_watch >= 0) ::close(m_watch);
    }

    void initEach() override {
        m_state = std::make_unique<AppState>();
        m_state->api()->setBaseUrl(QStringLiteral("http://127.0.0.1:9"));
        // Drops events left by an earlier row that failed before reading them, so they are not
        // blamed on this one.
        opened();
    }

    void cleanup() {
        m_state.reset();
        // Delivers pending deleteLater calls now, or widgets of this row could still be among the
        // application's windows in the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void viewsReadNoFileNamedInServiceText_data() {
        QTest::addColumn<QString>("view");
        for (const auto& [name, make] : views())
            QTest::newRow(qPrintable(name)) << name;
    }

    void viewsReadNoFileNamedInServiceText() {
        QFETCH(QString, view);
        for (const auto& [name, make] : views())
            if (name == view) showAndCheck(make(*m_state, hostile()));
    }

    // Every screen, settings section and dialog, filled from a service whose every answer carries
    // markup in its texts: no label, tooltip or text view reads it, and no file is opened.
    void everyScreenShowsServiceTextsAsText_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("spread");
        // The counter advances for both spreads whether or not the row is taken, so each shard
        // numbers the rows alike and together they cover the set without overlap.
        int row = 0;
        for (const auto& [name, open] : everyScreen()) {
            if (inShard(row++))
                QTest::newRow(qPrintable(name + QStringLiteral(", every string")))
                    << name << int(hostile::Spread::everyString);
            if (inShard(row++))
                QTest::newRow(qPrintable(name + QStringLiteral(", texts")))
                    << name << int(hostile::Spread::textsOnly);
        }
    }

    void everyScreenShowsServiceTextsAsText() {
        QFETCH(QString, screen);
        QFETCH(int, spread);
        StateTestBed bed;
        QVERIFY(bed.start());
        // Ids become texts too: what the demo does not know is a quiet 404.
        bed.service->setStrict(false);
        QString error;
        QVERIFY2(
            bed.service->loadRoutes(hostile::routesWithTexts(hostileText(), hostile::Spread(spread)), &error),
            qPrintable(error));
        int answered = 0;
        connect(bed.service.get(), &FakeService::replyFinished, this, [&answered] { ++answered; });
        // Waits until every request is answered and the screen has asked nothing more for a while.
        const auto settle = [&bed, &answered] {
            // Needs five quiet rounds in a row, about 100 ms; a request made during a wait starts
            // the count again. After 500 rounds, about 10 seconds, it gives up without failing.
            for (int quiet = 0, round = 0; quiet < 5 && round < 500; ++round) {
                const qsizetype asked = bed.service->requests().size();
                QTest::qWait(20);
                quiet = bed.service->requests().size() == asked && answered >= asked ? quiet + 1 : 0;
            }
        };
        AppState& state = *bed.makeState();
        state.refreshAll();
        settle();
        // Threads are known only once the refresh has been answered, hence the settle before it.
        // With no threads the screen is opened without one.
        if (!state.threads().isEmpty()) state.openThread(state.threads().front());
        settle();
        {
            // The inner block destroys the window before the bed is stopped, as the screens in it
            // work on the bed's state.
            PageWindow window({1200, 900});
            QVERIFY(QTest::qWaitForWindowExposed(&window.window));
            for (const auto& [name, open] : everyScreen())
                if (name == screen) open(window.home, state);
            settle();
            // Grabbing paints each visible window, dialogs and popups included, so a picture
            // fetched only on painting is caught. The images themselves are not needed.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible()) (void)top->grab();
            const QStringList readers = markupReaders();
            QVERIFY2(readers.isEmpty(), qPrintable(readers.join(QStringLiteral("\n"))));
            const QStringList files = opened();
            QVERIFY2(files.isEmpty(), qPrintable(files.join(QLatin1Char(' '))));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bed.stop();
    }

    // Documents the app lays out itself refuse every resource, whatever the address looks like.
    void documentsFetchNothing_data() {
        QTest::addColumn<QString>("html");
        QTest::newRow("file address") << QStringLiteral("<img src=\"file://%1\">");
        QTest::newRow("absolute path") << QStringLiteral("<img src=\"%1\" width=\"20\">");
        QTest::newRow("relative to the base") << QStringLiteral("<img src=\"probe.png\">");
        QTest::newRow("table background")
            << QStringLiteral("<table background=\"%1\"><tr><td>x</td></tr></table>");
        QTest::newRow("style sheet link") << QStringLiteral(
            "<html><head><link rel=\"stylesheet\" href=\"file://%1\"></head><body>x</body></html>");
    }

    void documentsFetchNothing() {
        QFETCH(QString, html);
        // Both kinds: one that refuses when asked, and a copy of a kept styled document, which
        // asks the text that holds it.
        RichTextBlock owner;
        // Declared after `owner`, so the documents are destroyed first and the text they ask
        // outlives them.
        std::unique_ptr<QTextDocument> docs[] = {
            std::make_unique<ui::InertDocument>(),
            ui::styledDocument(QStringLiteral("p { margin-top: 2px; }"), QFont(), &owner)};
        for (const std::unique_ptr<QTextDocument>& doc : docs) {
            // The trailing slash makes the folder itself the base, so "probe.png" resolves to the
            // probe; without it the name would resolve beside the folder. It is set before the
            // HTML because style sheet links are looked up while parsing.
            doc->setBaseUrl(QUrl::fromLocalFile(m_dir.path() + QLatin1Char('/')));
            // The relative row has no %1, and calling arg on it would print a warning about a
            // missing place marker.
            doc->setHtml(html.contains(QLatin1String("%1")) ? html.arg(m_probe) : html);
            doc->setTextWidth(300);
            QImage canvas(320, 200, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::white);
            QPainter painter(&canvas);
            doc->drawContents(&painter);
            painter.end();
            // Proves that the document was really laid out, so an empty list of opened files means
            // something.
            QVERIFY(doc->size().height() > 0);
            const QStringList files = opened();
            QVERIFY2(files.isEmpty(), qPrintable(files.join(QLatin1Char(' '))));
        }
    }

    // A tooltip reads markup whenever its text looks like markup; plainTip keeps it a text.
    void tooltipsShowTextAsIs() {
        QLabel tip(ui::plainTip(hostile()));
        tip.setAttribute(Qt::WA_DontShowOnScreen);
        tip.show();
        (void)tip.grab();
        QTextDocument shown;
        shown.setHtml(tip.text());
        // Parsing the tip as HTML must give back the original text, tags included. Both sides are
        // simplified because HTML collapses runs of spaces.
        QCOMPARE(shown.toPlainText().simplified(), hostile().simplified());
        QVERIFY(opened().isEmpty());
        // Text that does not look like markup must come back unchanged: a label would show it as
        // plain text, and an escaped apostrophe would appear as its entity.
        QCOMPARE(ui::plainTip(QStringLiteral("Asha's notes")), QStringLiteral("Asha's notes"));
    }
};

QTEST_MAIN(TestHostileTexts)
#include "tst_hostile_texts.moc"
