// Every card kind built from hostile JSON, laid out and painted, as a message shows its cards: the
// first byte picks the kind (and whether the card is live), the rest is the payload. A payload of
// any shape may be refused, but nothing may crash.
#include "screens/cards/CardView.h"
#include "state/AppState.h"

#include <QApplication>
#include <cstdint>

namespace {

const char* const kinds[] = {"facts",    "comparison",     "checklist",     "list",        "news",  "chart",
                             "products", "choices",        "gallery",       "map",         "stats", "report",
                             "file",     "files",          "summary",       "email_draft", "event", "form",
                             "html",     "secret_request", "something_else"};

AppState& state() {
    static AppState* made = [] {
        auto* s = new AppState;
        // Nothing answers here: pictures and files stay placeholders.
        s->api()->setBaseUrl(QStringLiteral("http://127.0.0.1:9"));
        return s;
    }();
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_cards";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("MORVIK_TEST_MODE", "1");
        return new QApplication(argc, argv);
    }();
    (void)app;
    if (size < 1) return 0;
    const std::size_t count = sizeof kinds / sizeof kinds[0];
    const QString kind = QString::fromLatin1(kinds[data[0] % count]);
    const bool interactive = data[0] / count % 2 == 0;
    Json payload;
    try {
        payload = json::parse(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    } catch (const std::exception&) {
        return 0;
    }
    try {
        auto* view = new CardView(state(), CardData{kind, payload, QStringLiteral("c1"), interactive});
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(560, view->hasHeightForWidth() ? std::min(view->heightForWidth(560), 4000) : 400);
        view->show();
        QCoreApplication::processEvents();
        (void)view->grab();
        delete view;
    } catch (const json::TypeError&) {
        // A payload key of the wrong kind may refuse the card; the caller shows nothing then.
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
