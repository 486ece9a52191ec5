#include "Gallery.h"

#include "screens/network/NetworkPrefsDialog.h"
#include "screens/network/NetworkScreen.h"
#include "screens/network/PeopleTab.h"
#include "screens/network/TodayTab.h"
#include "state/AppState.h"
#include "support/FakeService.h"
#include "ui/ConfirmDialog.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QSize screenSize(820, 760);

const char* const overview =
    R"({"contacts": 812, "review_waiting": 3, "waiting_for_reply": 5, "to_enrich": 40,
  "by_seniority": {"c_level": 12, "vp": 31, "director": 58, "manager": 140, "founder": 9},
  "linkedin": {"configured": true, "linked": true}})";

QString picture(int n) {
    return gallery::service().baseUrl() + QStringLiteral("/pic/%1.png").arg(n);
}

QByteArray portrait(const QColor& color) {
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color.lighter(150));
    p.drawEllipse(QRect(30, 16, 36, 36));
    p.drawEllipse(QRect(14, 58, 68, 60));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Json picks() {
    return Json::parse(QStringLiteral(R"({"picks": [
      {"id": "c1", "why": "Raised a ₹40 crore Series A last week and is hiring a CTO — you worked together at Flipkart.",
       "opener": "Congratulations on the round, Asha! Would love to hear what you are building next — coffee in Koramangala this week?",
       "contact": {"name": "Asha Raghunathan", "title": "Founder & CEO", "company": "Lumen Health", "city": "Bengaluru",
                   "country": "India", "seniority_label": "C-level", "picture_url": "%1", "facts": {"they_wrote_last": true}}},
      {"id": "c2", "why": "Moved to Singapore 🇸🇬 in March; you are there on the 14th.", "opener": "Hi Ravi — in Singapore next week, free for lunch?",
       "contact": {"name": "Ravi", "title": "VP Engineering", "company": "Grab", "city": "Singapore", "seniority_label": "VP"}},
      {"id": "c3", "why": "Asked you about angel investing two months ago and you never replied.",
       "contact": {"name": "Meera Krishnamoorthy-Venkataraman 🌿", "company": "Independent", "seniority_label": "Director", "picture_url": "%2"}}
    ]})")
                           .arg(picture(1), picture(2))
                           .toStdString());
}

Json contacts(int n) {
    static const char* const names[] = {
        "Asha Raghunathan", "Ravi", "Meera Krishnamoorthy-Venkataraman 🌿", "Karan Mehta", "Li Wei",
        "Sofia Alvarez",    "Tom"};
    static const char* const titles[] = {"Founder & CEO", "VP Engineering", "",        "Head of Growth",
                                         "CTO",           "Partner",        "Designer"};
    static const char* const companies[] = {"Lumen Health",
                                            "Grab",
                                            "Independent",
                                            "Razorpay",
                                            "Sea Group",
                                            "Sequoia Capital India & Southeast Asia",
                                            ""};
    static const char* const cities[] = {"Bengaluru", "Singapore", "", "Mumbai", "Singapore", "Madrid", ""};
    static const char* const levels[] = {"C-level", "VP", "Director", "", "C-level", "", "Manager"};
    Json list = Json::array();
    for (int i = 0; i < n; ++i) {
        Json contact = {{"id", "p" + std::to_string(i)},
                        {"name", names[i % 7]},
                        {"title", titles[i % 7]},
                        {"company", companies[i % 7]},
                        {"city", cities[i % 7]},
                        {"seniority_label", levels[i % 7]},
                        {"facts", {{"they_wrote_last", i % 3 == 0}}}};
        if (i % 7 != 6)
            contact["country"] = i % 7 == 5 ? "Spain" : i % 7 == 1 || i % 7 == 4 ? "Singapore" : "India";
        if (i % 2 == 0) contact["picture_url"] = picture(i % 4 + 1).toStdString();
        list.push_back(contact);
    }
    return Json{
        {"contacts", list},
        {"total", 250},
        {"filters", {{"industry", "fintech"}, {"seniority", {"founder", "c_level"}}, {"city", "Singapore"}}}};
}

void routeCommon() {
    static const QColor colors[] = {QColor(120, 90, 200), QColor(40, 140, 120), QColor(200, 120, 60),
                                    QColor(60, 110, 190)};
    for (int i = 0; i < 4; ++i)
        gallery::service().route("GET", QStringLiteral("/pic/%1.png").arg(i + 1),
                                 FakeReply::text(portrait(colors[i]), 200, "image/png"));
}

struct Setup {
    Json overview = Json::object();
    bool heldOverview = false;
    Json today = Json{{"picks", Json::array()}};
    int todayStatus = 200;
    Json people = Json{{"contacts", Json::array()}, {"total", 0}};
    int peopleStatus = 200;
    int tab = 0;
    QString question;
    // Picks first, then a failed pick again: the failure over the old picks.
    bool todayFailsAfter = false;
};

QWidget* screen(const Setup& setup, QSize size = screenSize) {
    routeCommon();
    FakeReply overviewReply = FakeReply::json(setup.overview);
    if (setup.heldOverview) overviewReply.held();
    gallery::service().route("GET", QStringLiteral("/api/network/overview"), overviewReply);
    gallery::service().route("GET", QStringLiteral("/api/network/today"),
                             FakeReply::json(setup.today, setup.todayStatus));
    gallery::service().route("GET", QStringLiteral("/api/network/contacts"),
                             FakeReply::json(setup.people, setup.peopleStatus));
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* state = new AppState(frame);
    state->api()->setBaseUrl(gallery::service().baseUrl());
    state->api()->setTokens(QStringLiteral("gallery"), QStringLiteral("gallery-refresh"));
    auto* page = new NetworkScreen(state, setup.tab, false, frame);
    layout->addWidget(page);
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->resize(size);
    frame->show();
    if (setup.heldOverview) {
        gallery::settle([] { return false; }, 150);
        return frame;
    }
    gallery::settle([page] { return page->overview().has_value(); });
    if (PeopleTab* people = page->peopleTab(); people && !setup.question.isEmpty()) {
        gallery::settle([people] { return people->reply().has_value(); });
        auto* field = people->findChild<QLineEdit*>(QStringLiteral("peopleSearch"));
        field->setText(setup.question);
        QTest::keyClick(field, Qt::Key_Return);
    }
    if (TodayTab* today = page->todayTab(); today && setup.todayFailsAfter) {
        gallery::settle([today] { return today->picks().has_value(); });
        gallery::service().route(
            "GET", QStringLiteral("/api/network/today"),
            FakeReply::json(Json{{"detail", "The picker is busy, try again in a minute"}}, 503));
        today->load(true);
        gallery::settle([today] { return today->error().has_value(); });
    }
    // Pictures and answers land.
    gallery::settle([] { return false; }, 400);
    return frame;
}

} // namespace

namespace gallery {

void registerNetwork() {
    add(
        QStringLiteral("network/loading"),
        [] {
            Setup s;
            s.heldOverview = true;
            return screen(s, QSize(820, 420));
        },
        QSize(820, 420));
    add(
        QStringLiteral("network/empty-link"),
        [] {
            Setup s;
            s.overview = Json::parse(R"({"contacts": 0, "linkedin": {"configured": true}})");
            return screen(s);
        },
        screenSize);
    add(
        QStringLiteral("network/empty-import-only"),
        [] {
            Setup s;
            s.overview = Json::parse(R"({"detail": "down"})");
            return screen(s, QSize(520, 760));
        },
        QSize(520, 760));
    add(
        QStringLiteral("network/today"),
        [] {
            Setup s;
            s.overview = Json::parse(overview);
            s.today = picks();
            return screen(s);
        },
        screenSize);
    add(
        QStringLiteral("network/today-narrow"),
        [] {
            Setup s;
            s.overview = Json::parse(R"({"contacts": 3, "linkedin": {"configured": true}})");
            s.today = picks();
            return screen(s, QSize(440, 760));
        },
        QSize(440, 760));
    add(
        QStringLiteral("network/today-error"),
        [] {
            Setup s;
            s.overview = Json::parse(overview);
            s.today = picks();
            s.todayFailsAfter = true;
            return screen(s);
        },
        screenSize);
    add(
        QStringLiteral("network/today-empty"),
        [] {
            Setup s;
            s.overview = Json::parse(overview);
            return screen(s, QSize(820, 480));
        },
        QSize(820, 480));
    add(
        QStringLiteral("network/people"),
        [] {
            Setup s;
            s.overview = Json::parse(overview);
            s.people = contacts(100);
            s.tab = 1;
            s.question = QStringLiteral("founders in fintech I know in Singapore");
            return screen(s);
        },
        screenSize);
    add(
        QStringLiteral("network/people-error"),
        [] {
            Setup s;
            s.overview = Json::parse(overview);
            s.people = Json{{"detail", "Search is not available right now"}};
            s.peopleStatus = 503;
            s.tab = 1;
            return screen(s, QSize(820, 480));
        },
        QSize(820, 480));
    add(
        QStringLiteral("network/people-none"),
        [] {
            Setup s;
            s.overview = Json::parse(R"({"contacts": 2})");
            s.tab = 1;
            return screen(s, QSize(820, 420));
        },
        QSize(820, 420));
    add(QStringLiteral("network/prefs-dialog"), [] { return new NetworkPrefsDialog; });
    add(QStringLiteral("network/link-dialog"), [] {
        return new ConfirmDialog(
            nullptr, QStringLiteral("Link LinkedIn"),
            QStringLiteral("Sign in to LinkedIn in the page that opened. Come back here when it "
                           "says your account is connected."),
            QStringLiteral("I have signed in"), false);
    });
}

} // namespace gallery
