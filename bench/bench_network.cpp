// Network screen figures: a People reply of 5,000 contacts with pictures (more than the asked
// limit): from the reply to the first painted frame of the list, the longest of 100 scroll steps,
// and how many pictures were asked for.
#include "AllocatorTuning.h"
#include "ListFrames.h"
#include "screens/network/ContactList.h"
#include "screens/network/NetworkScreen.h"
#include "screens/network/PeopleTab.h"
#include "state/AppState.h"
#include "support/FakeService.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTest>
#include <cstdio>

namespace {

// Builds `n` contacts from the index alone. Title and level share i % 5, so they stay paired:
// contact 7 is a Founder with an empty level, at Company 7, and wrote last. Each contact has its
// own picture address under `base`, so one contact's picture cannot stand in for another's in the
// request count.
Json manyContacts(const QString& base, int n) {
    static const char* const titles[] = {"CTO", "Head of Growth", "Founder", "VP Engineering", "Designer"};
    static const char* const levels[] = {"C-level", "VP", "", "Director", "Manager"};
    Json contacts = Json::array();
    for (int i = 0; i < n; ++i) {
        Json contact = {{"id", "c-" + std::to_string(i)},
                        {"name", "Person " + std::to_string(i) + " Surname"},
                        {"title", titles[i % 5]},
                        {"company", "Company " + std::to_string(i % 97)},
                        {"city", "Pune"},
                        {"country", "India"},
                        {"seniority_label", levels[i % 5]},
                        {"picture_url", base.toStdString() + "/pic/" + std::to_string(i) + ".png"},
                        {"facts", {{"they_wrote_last", i % 7 == 0}}}};
        contacts.push_back(contact);
    }
    return Json{{"contacts", contacts}, {"total", n}, {"filters", Json::object()}};
}

// Encodes a plain 64 by 64 image in memory. The buffer writes straight into `bytes`, which is
// declared first and so outlives it.
QByteArray smallPng() {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(120, 90, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage::save() needs a device that is open for writing.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    qputenv("MORVIK_TEST_MODE", "1");
    QApplication app(argc, argv);
    listframes::Served served(false);
    if (!served.ready) return 1;
    // References into `served`, which therefore has to outlive them and the screens built on the
    // state.
    FakeService& service = served.service;
    AppState& state = served.state;
    service.route("GET", QStringLiteral("/api/network/overview"), FakeReply::json(Json{{"contacts", 5000}}));
    service.route("GET", QStringLiteral("/api/network/today"),
                  FakeReply::json(Json{{"picks", Json::array()}}));
    service.route("GET", QStringLiteral("/pic/*"), FakeReply::text(smallPng(), 200, "image/png"));
    // Built once the service is ready, because its base URL goes into each picture address. Both
    // passes send this same reply.
    const Json reply = manyContacts(service.baseUrl(), 5000);

    for (const char* which : {"first", "second"}) {
        // The contacts reply is held so the clock starts when it is sent.
        service.route("GET", QStringLiteral("/api/network/contacts"), FakeReply::json(reply).held());
        // Cleared before the screen exists, so the picture counts of this pass start at zero.
        service.clearLog();
        NetworkScreen screen(state, NetworkScreen::people);
        if (!listframes::showPage(screen)) return 1;
        // The list is reached through the People tab, so events are processed, up to 5 ms at a
        // time, until the tab has been made.
        while (!screen.peopleTab())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ContactListView* list = screen.peopleTab()->list();
        // The list counts as filled when its model holds all 5,000 contacts, the number given to
        // manyContacts(). The label is chosen through a string_view so that the text is compared
        // and not the pointers.
        listframes::replyToFrame(
            service, list, [&] { return list->contactModel()->contacts().size() == 5000; },
            which == std::string_view("first") ? "5000 contacts (first screen)"
                                               : "5000 contacts (second screen)");
        // Lets the picture requests of the first frame arrive before they are counted.
        QTest::qWait(300);
        // Whole rows that fit, plus one for a row cut by the edge: a height of 10.5 rows gives 10
        // + 1 = 11.
        const int visibleRows = list->viewport()->height() / ContactListView::rowHeight + 1;
        std::printf("pictures asked for after the first frame: %d (rows on screen: %d)\n",
                    service.count("GET", QStringLiteral("/pic/*")), visibleRows);

        // The log keeps the earlier requests, so the next figure is the total for the pass, not
        // just what scrolling added.
        listframes::scrollSteps(list, "5000 contacts");
        QTest::qWait(500);
        std::printf("pictures asked for after scrolling: %d of 5000 (each step shows about %d rows)\n",
                    service.count("GET", QStringLiteral("/pic/*")), visibleRows);
    }
    return 0;
}
