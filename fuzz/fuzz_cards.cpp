// Every card kind built from hostile JSON, laid out and painted, as a message shows its cards: the
// first byte picks the kind (and whether the card is live), the rest is the payload. A payload of
// any shape may be refused, but nothing may crash.
#include "FuzzApp.h"
#include "screens/cards/CardView.h"

#include <QApplication>
#include <cstdint>

namespace {

const char* const kinds[] = {"facts",    "comparison",     "checklist",     "list",        "news",  "chart",
                             "products", "choices",        "gallery",       "map",         "stats", "report",
                             "file",     "files",          "summary",       "email_draft", "event", "form",
                             "html",     "secret_request", "something_else"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    startFuzzApplication("fuzz_cards");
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
        auto* view = new CardView(offlineState(), CardData{kind, payload, QStringLiteral("c1"), interactive});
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
