/*
 * Builds the sign-in pictures by driving a real AuthFlow against the gallery's fake service
 * instead of setting its step by hand. Each entry calls stepPage(), which has walkTo() queue an
 * answer, make the matching call on the flow and wait for the step it leads to, until the wanted
 * step is reached. An optional last touch adds typed text or an error, and only then is the step's
 * view made and put on a themed backdrop. The date of birth dialog needs no flow and stands alone.
 */
#include "Gallery.h"

#include "screens/signin/AuthFlowView.h"
#include "screens/signin/DobDialog.h"
#include "screens/signin/StepView.h"
#include "state/AuthFlow.h"
#include "support/FakeService.h"
#include "theme/KeltoThemeX.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

using Step = AuthFlow::Step;

// The sign-in page's background behind one step view, as the flow's frame shows it.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KeltoThemeX::tokens().bg); }
};

// Queues one answer to a POST on `path`. It has to be queued before the flow makes the call that
// will ask for it, so in walkTo() each reply() stands ahead of its request.
void reply(const char* path, const Json& body, int status = 200) {
    gallery::service().enqueue("POST", QString::fromLatin1(path), FakeReply::json(body, status));
}

// Walks `flow` through the fake service to `target` the way a user would get there.
void walkTo(AuthFlow* flow, Step target) {
    // Waits for the flow to arrive at a step. The calls below are answered through the service, so
    // the next one may only be made once the step has changed.
    const auto reach = [flow](Step step) { gallery::settle([flow, step] { return flow->step() == step; }); };
    flow->setIdentifierText(QStringLiteral("asha.menon@example.com"));
    if (target == Step::identify) return;
    // The second factor lies behind the password, so both targets need the start answer to name
    // the password method; every later target goes through the code.
    const bool viaPassword = target == Step::password || target == Step::mfa;
    reply("/api/auth/start", Json{{"identifier", "asha.menon@example.com"},
                                  {"masked", "a***n@example.com"},
                                  {"method", viaPassword ? "password" : "code"}});
    flow->continueSignIn();
    if (viaPassword) {
        reach(Step::password);
        if (target == Step::password) return;
        reply("/api/auth/login", Json{{"mfa_required", true}, {"mfa_token", "m1"}});
        flow->setPasswordText(QStringLiteral("correct horse"));
        flow->login();
        reach(Step::mfa);
        return;
    }
    reach(Step::code);
    if (target == Step::code) return;
    reply("/api/auth/verify", Json{{"new", true}, {"signup_token", "s1"}});
    flow->setCodeText(QStringLiteral("314159"));
    flow->verify();
    reach(Step::profile);
    // Filled in before the return below, so the profile picture shows a completed form and
    // signup() has its values when the walk goes on.
    flow->setFirstName(QStringLiteral("Asha"));
    flow->setLastName(QStringLiteral("Menon"));
    flow->setDay(4);
    flow->setMonth(7);
    flow->setYear(1990);
    if (target == Step::profile) return;
    // Only `closed` gets the invite gate. For `joined` the answer is "waitlist" too, as that step
    // is reached from the waitlist by one more call.
    reply("/api/auth/signup",
          Json{{"created", false}, {"gate", target == Step::closed ? "invite" : "waitlist"}});
    flow->signup();
    reach(target == Step::closed ? Step::closed : Step::waitlist);
    if (target != Step::joined) return;
    reply("/api/auth/waitlist", Json{{"ok", true}});
    flow->joinWaitlist();
    reach(Step::joined);
}

// One step of a flow walked to it, in a page of the step's widest width; `finish` sets what
// the step shows on top (typed code, an error).
QWidget* stepPage(Step step, const std::function<void(AuthFlow*)>& finish = {}) {
    auto* flow = new AuthFlow(&gallery::state(), QStringLiteral("Morvik AI"));
    // The walk and `finish` both run before the view exists, so the view is built from a flow
    // already in its final state.
    walkTo(flow, step);
    if (finish) finish(flow);
    auto* page = new Backdrop;
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* view = AuthFlowView::makeStep(flow, step, page);
    view->setMaximumWidth(AuthFlowView::maxWidth(step));
    layout->addWidget(view);
    // Made last, so it goes after the view that reads it.
    flow->setParent(page);
    return page;
}

// The 48 is the page's left and right margins of 24 each, so the step view gets its full maximum
// width.
QSize pageSize(Step step) {
    return {AuthFlowView::maxWidth(step) + 48, 0};
}

} // namespace

namespace gallery {

void registerSignIn() {
    service().route("GET", QStringLiteral("/api/auth/methods"), FakeReply::json(Json{{"whatsapp", true}}));

    add(
        QStringLiteral("signin/identify"), [] { return stepPage(Step::identify); }, pageSize(Step::identify));
    add(
        QStringLiteral("signin/password"), [] { return stepPage(Step::password); }, pageSize(Step::password));
    add(
        QStringLiteral("signin/code-partly-typed"),
        [] { return stepPage(Step::code, [](AuthFlow* f) { f->setCodeText(QStringLiteral("482")); }); },
        pageSize(Step::code));
    add(
        QStringLiteral("signin/code-wrong"),
        [] {
            return stepPage(Step::code, [](AuthFlow* f) {
                // walkTo() stops at the code step without queuing a verify answer, so this 400 is
                // the one that verify() below meets.
                reply("/api/auth/verify", Json{{"detail", "That code isn't right."}}, 400);
                f->setCodeText(QStringLiteral("111111"));
                f->verify();
                settle([f] { return f->errorText().has_value(); });
            });
        },
        pageSize(Step::code));
    add(
        QStringLiteral("signin/second-factor"),
        [] { return stepPage(Step::mfa, [](AuthFlow* f) { f->setCodeText(QStringLiteral("90")); }); },
        pageSize(Step::mfa));
    add(
        QStringLiteral("signin/profile"), [] { return stepPage(Step::profile); }, pageSize(Step::profile));
    add(
        QStringLiteral("signin/waitlist"), [] { return stepPage(Step::waitlist); }, pageSize(Step::waitlist));
    add(
        QStringLiteral("signin/invite-only"), [] { return stepPage(Step::closed); }, pageSize(Step::closed));
    add(
        QStringLiteral("signin/joined"), [] { return stepPage(Step::joined); }, pageSize(Step::joined));
    add(QStringLiteral("signin/date-of-birth-dialog"), [] { return new DobDialog; });
}

} // namespace gallery
