/*
 * Drives the user's message bubble, its edit box and its attachment chips through real widgets,
 * against a fake service and a fake link opener. Before a test, a two-message thread is put
 * straight into the app state, and tests adjust those messages before they show the bubble.
 * Helpers then send pointer events and clicks, and the tests read back widget state, the requests
 * the service got, or the links opened. The message objects are shared with the state, so a change
 * made on either side is seen by both. Teardown runs from the widgets down to the services they
 * use.
 */
#include "screens/conversation/AttachmentChip.h"
#include "screens/conversation/ChatView.h"
#include "screens/conversation/MessageList.h"
#include "screens/conversation/MessageRow.h"
#include "screens/conversation/UserBubble.h"
#include "support/FakeLinkOpener.h"
#include "support/OffscreenWindows.h"
#include "support/RouterOf.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "support/ViewHost.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/GrowingTextEdit.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <cmath>

// Lets a test table carry the enum as a column, since column values travel as QVariant.
Q_DECLARE_METATYPE(Brightness)

namespace {

// The star takes the place of the thread id; the same pattern sets up the reply and counts the
// requests.
const QString kStream = QStringLiteral("/api/threads/*/runs/stream");

// Starts a run and then leaves the stream open, so a resent message still has its run in progress
// while the test looks at the request and the message list.
FakeReply openRun() {
    FakeReply reply = FakeReply::sse({{QByteArray("event: metadata\ndata: {\"run_id\":\"r2\"}\n\n"), 0}});
    reply.keepOpen = true;
    return reply;
}

// Sends the enter or leave event straight to the widget, without moving the real pointer. The
// bubble therefore keeps the last state sent here, which lets a test click the edit button later
// without hovering again.
void hover(QWidget* view, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(view, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(view, &leave);
    }
}

} // namespace

class TstUserBubble : public TestCase, public StateTestBed {
    Q_OBJECT

    std::unique_ptr<FakeLinkOpener> opener;
    std::unique_ptr<ViewHost> host;
    // These two are the same objects the state's message list holds, not copies. Tests set text
    // and flags on them directly, and read them again to see what an edit changed.
    ChatMessagePtr question;
    ChatMessagePtr answer;
    // Borrowed, not owned: it points into the host's widget or, in the row test, into a row of the
    // chat view. It has to be cleared once that owner goes.
    UserBubble* bubble = nullptr;

    // The theme is applied anew because it is global and the contrast test leaves another one
    // behind. The opener must exist before the start call, which takes its bare pointer, and the
    // stream route is in place before a test can post an edit.
    void initEach() override {
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        opener = std::make_unique<FakeLinkOpener>();
        QVERIFY(start({{PlatformNames::linkOpener, opener.get()}}));
        service->route("POST", kStream, openRun());
        makeState();
        const Thread thread{QStringLiteral("t1"), QStringLiteral("Trip"), QDateTime()};
        StateSetup::currentThread(*state) = thread;
        question = ChatMessage::user(QStringLiteral("Plan a trip"));
        answer = ChatMessage::assistant();
        answer->setText(QStringLiteral("Where to?"));
        // A finished answer means no run is going on, which is the starting point for tests that
        // open the editor; the hover test overrides it.
        answer->streaming = false;
        StateSetup::messages(*state) = {question, answer};
    }

    // Text, flags and attachments must be set on the message before this call, because the bubble
    // takes the message before it is laid out in the host.
    void show(const ChatMessagePtr& message) {
        host = std::make_unique<ViewHost>(QSize(800, 400));
        bubble = new UserBubble(*state);
        bubble->setMessage(message);
        QVERIFY(host->hold(bubble, QSize(780, 200)));
        // Wherever the platform put the pointer, the test starts with it outside.
        hover(bubble, false);
    }

    QToolButton* editButton() const { return bubble->findChild<QToolButton*>(QStringLiteral("editMessage")); }
    GrowingTextEdit* editField() const {
        return bubble->findChild<GrowingTextEdit*>(QStringLiteral("editField"));
    }

    // The edit button is enabled only while the pointer is inside, so the hover has to come before
    // the click. Afterwards the pointer still counts as inside.
    void openEditor() {
        hover(bubble, true);
        QVERIFY(editButton()->isEnabled());
        QTest::mouseClick(editButton(), Qt::LeftButton);
        QVERIFY(bubble->editing());
    }

    void click(const char* name) {
        QTest::mouseClick(bubble->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase() { allowOffscreenWindowLimits(); }
    // The order matters: the bubble was built on a reference to the state, so the host with its
    // widgets goes before the state is stopped. The opener goes last, since the test bed was
    // started with a bare pointer to it.
    void cleanup() {
        host.reset();
        bubble = nullptr;
        question.reset();
        answer.reset();
        stop();
        opener.reset();
    }

    void editIsOfferedOnHoverWithoutAForegroundRun_data() {
        QTest::addColumn<int>("run"); // 0 none, 1 streaming in the foreground, 2 in the background
        QTest::addColumn<bool>("offered");
        QTest::newRow("no run") << 0 << true;
        QTest::newRow("foreground run") << 1 << false;
        QTest::newRow("run in the background") << 2 << true;
    }

    void editIsOfferedOnHoverWithoutAForegroundRun() {
        QFETCH(int, run);
        QFETCH(bool, offered);
        // Case 1 gives streaming without background, case 2 gives both flags, and case 0 neither.
        // Case 2 shows that streaming alone doesn't block editing; the run must also be in the
        // foreground.
        answer->streaming = run != 0;
        answer->inBackground = run == 2;
        show(question);
        // With the pointer outside, the edit is not offered in any of the three cases, even with
        // no run.
        QVERIFY(!bubble->editOffered());
        QVERIFY(!editButton()->isEnabled());
        hover(bubble, true);
        QCOMPARE(bubble->editOffered(), offered);
        QCOMPARE(editButton()->isEnabled(), offered);
        QCOMPARE(editButton()->toolTip(), QStringLiteral("Edit message"));
        // A disabled button ignores the click, so in the foreground case the editor must stay
        // closed.
        QTest::mouseClick(editButton(), Qt::LeftButton);
        QCOMPARE(bubble->editing(), offered);
        if (offered) return;
        // The run ends: the pencil comes back without moving the pointer.
        answer->streaming = false;
        // The flag above is a plain field and announces nothing by itself; this signal is what
        // tells the bubble to look at the run again.
        Q_EMIT state->changed(AppState::Change::run);
        QTRY_VERIFY(editButton()->isEnabled());
        hover(bubble, false);
        QVERIFY(!editButton()->isEnabled());
    }

    void saveResendsOnlyAChangedTrimmedText_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: nothing sent
        QTest::newRow("changed") << "Plan a trip"
                                 << "Plan a trip to Rome"
                                 << "Plan a trip to Rome";
        QTest::newRow("changed, with blanks around") << "Plan a trip"
                                                     << "  Plan a trip to Rome \n"
                                                     << "Plan a trip to Rome";
        QTest::newRow("unchanged") << "Plan a trip"
                                   << "Plan a trip"
                                   << "";
        // Trimming "  Plan a trip  " gives exactly the stored text, so this counts as unchanged.
        QTest::newRow("only blanks added") << "Plan a trip"
                                           << "  Plan a trip  "
                                           << "";
        // The trimmed input is compared with the stored text as it is, blanks included: "Plan a
        // trip" differs from " Plan a trip", so saving without typing anything still sends.
        QTest::newRow("stored text had blanks") << " Plan a trip"
                                                << " Plan a trip"
                                                << "Plan a trip";
        // Blanks trim to an empty text, which closes the editor but neither sends nor overwrites
        // the message.
        QTest::newRow("emptied") << "Plan a trip"
                                 << "   "
                                 << "";
    }

    void saveResendsOnlyAChangedTrimmedText() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        question->setText(stored);
        show(question);
        openEditor();
        QCOMPARE(editField()->toPlainText(), stored);
        // Some platforms don't activate the test window, and a widget in an inactive window has no
        // focus; it is therefore demanded only when the window is active.
        QVERIFY(editField()->hasFocus() || !host->isActiveWindow());
        editField()->setText(typed);
        click("saveEdit");
        QVERIFY(!bubble->editing());
        if (sent.isEmpty()) {
            // Right after the click a request could still be on its way, so the zero count is read
            // only once things have settled.
            QVERIFY(settled());
            QCOMPARE(service->count("POST", kStream), 0);
            QCOMPARE(question->text(), stored);
            QVERIFY(!question->edited);
            return;
        }
        QVERIFY(service->waitForRequest(1));
        const Json body = service->requestsTo("POST", kStream).first().json();
        QCOMPARE(QString::fromStdString(body.value("input", std::string())), sent);
        QCOMPARE(body.value("edited", false), true);
        // The edit changes the existing message in place: the test's own pointer sees the trimmed
        // text and the edited mark.
        QCOMPARE(question->text(), sent);
        QVERIFY(question->edited);
        QCOMPARE(state->messages().size(), 2);
        // The count stays at two because the old answer is dropped and a new one takes its place.
        // The test still holds the old answer, so its address can't be reused and comparing
        // pointers is reliable.
        QVERIFY(state->messages().at(1) != answer);
    }

    void cancelPutsTheStoredTextBack() {
        show(question);
        openEditor();
        editField()->setText(QStringLiteral("something else"));
        click("cancelEdit");
        QVERIFY(!bubble->editing());
        QCOMPARE(service->requests().size(), 0);
        // No hover is needed here, as the pointer still counts as inside from the first opening.
        // The reopened field must start from the stored text, not from the draft that was
        // cancelled.
        QTest::mouseClick(editButton(), Qt::LeftButton);
        QCOMPARE(editField()->toPlainText(), QStringLiteral("Plan a trip"));
    }

    // The edit box's "Cancel" is accent text on the box's accent tint: it reads as body text does
    // in every theme (the bare accent on the dark tint reads at about 4.3 : 1).
    void cancelReadsOnTheEditBox_data() {
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<QString>("accent");
        // Seven accents in two brightnesses make fourteen cases.
        for (const char* accent : {"default", "blue", "green", "orange", "pink", "red", "teal"}) {
            QTest::addRow("light %s", accent) << Brightness::Light << QString::fromLatin1(accent);
            QTest::addRow("dark %s", accent) << Brightness::Dark << QString::fromLatin1(accent);
        }
    }
    void cancelReadsOnTheEditBox() {
        QFETCH(Brightness, brightness);
        QFETCH(QString, accent);
        show(question);
        openEditor();
        // The theme changes while the edit box is already open, so the button has to take the new
        // colours without being rebuilt by the test. Pending events are run first, so that the
        // palette is read after the change has reached it.
        KeltoThemeX::apply(buildTheme(brightness, accent, false));
        QCoreApplication::processEvents();
        auto* cancel = bubble->findChild<QPushButton*>(QStringLiteral("cancelEdit"));
        const QColor ink = cancel->palette().color(QPalette::ButtonText);
        const double ratio = contrast::ratio(ink, KeltoThemeX::tokens().accentSoft);
        // The limit is the usual minimum for normal text; a ratio of 4.3 would fail. The measured
        // value is printed with a failure.
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio, 'f', 2)));
    }

    void bubbleShowsChipsTextAndEditedMark() {
        question->edited = true;
        question->attachments = {
            Attachment::fromJson(Json{
                {"id", "f1"}, {"name", "a.pdf"}, {"kind", "pdf"}, {"size", 2048}, {"url", "/files/a.pdf"}}),
            Attachment::fromJson(Json{{"id", "f2"}, {"kind", "sheet"}})};
        show(question);
        auto* text = bubble->findChild<QLabel*>(QStringLiteral("bubbleText"));
        QVERIFY(text->text().contains(QStringLiteral("Plan a trip")));
        QVERIFY(bubble->findChild<QLabel*>(QStringLiteral("editedMark"))->isVisible());
        const auto chips = bubble->findChildren<AttachmentChip*>();
        QCOMPARE(chips.size(), 2);
        for (AttachmentChip* chip : chips)
            QVERIFY(!chip->findChild<QToolButton*>(QStringLiteral("chipRemove")));
        auto* frame = bubble->findChild<QWidget*>(QStringLiteral("bubble"));
        QVERIFY(frame->width() <= UserBubble::maxBubbleWidth);
        // A rectangle's right edge is its left plus its width minus one, so this says the frame
        // touches the right side of the bubble widget.
        QCOMPARE(frame->geometry().right(), bubble->width() - 1);
    }

    // The bubble's text is measured and drawn from a document of its own: it must come out as the
    // label itself would lay it out and draw it.
    void bubbleTextMeasuresAndDrawsAsTheLabel_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << "Plan a trip";
        QTest::newRow("wrapping") << QStringLiteral("Find me a quiet hotel near the old town, ").repeated(6);
        // Covers an empty line, leading blanks and characters that mean something in HTML, since
        // the label's text is handled as rich text.
        QTest::newRow("lines and blanks") << "First line\n\n  indented <b>not bold</b> & more\nlast";
        QTest::newRow("word longer than a line")
            << QStringLiteral("x").repeated(120) + QStringLiteral(" tail");
    }

    void bubbleTextMeasuresAndDrawsAsTheLabel() {
        QFETCH(QString, text);
        question->setText(text);
        show(question);
        auto* shown = bubble->findChild<QLabel*>(QStringLiteral("bubbleText"));
        QVERIFY(shown);
        // A plain label with the same font, palette and rich text serves as the reference. Heights
        // are compared first, then the drawn pixels at that size.
        QLabel label;
        label.setTextFormat(Qt::RichText);
        label.setWordWrap(true);
        label.setFont(shown->font());
        label.setPalette(shown->palette());
        label.setText(shown->text());
        // The text alone, without any background.
        auto draw = [](QWidget* widget) {
            QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            widget->render(&image, {}, {}, QWidget::DrawChildren);
            return image;
        };
        // Widest first: a narrower width its lines fit in keeps the wider layout.
        for (const int width : {532, 300, 120}) {
            const int height = label.heightForWidth(width);
            QCOMPARE(shown->heightForWidth(width), height);
            label.resize(width, height);
            const QImage expected = draw(&label);
            const QSize before = shown->size();
            shown->resize(width, height);
            QCOMPARE(draw(shown), expected);
            shown->resize(before);
        }
        // The bubble hugs the text's widest line as laid out at the widest bubble.
        QTextDocument doc;
        // The default margin would add to the ideal width, and the result would no longer match
        // the text alone.
        doc.setDocumentMargin(0);
        doc.setDefaultFont(shown->font());
        doc.setHtml(shown->text());
        doc.setTextWidth(UserBubble::maxBubbleWidth - 28);
        // The ideal width can be a fraction, so it is rounded up with one more pixel: 70.3 becomes
        // 72. Text that fills the widest line is capped at 532.
        const int natural = qMin(int(std::ceil(doc.idealWidth())) + 1, UserBubble::maxBubbleWidth - 28);
        QCOMPARE(bubble->findChild<QWidget*>(QStringLiteral("bubble"))->width(),
                 UserBubble::bubbleWidth(natural, bubble->width() - 32));
    }

    void bubbleWidthFollowsItsContent_data() {
        QTest::addColumn<int>("content");
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("width");
        // The frame adds 28 to its content: 100 becomes 128. With 900 the sum is 928, which is cut
        // to the 560 maximum or, where the column is narrower, to the 300 available.
        QTest::newRow("short text hugs it") << 100 << 700 << 128;
        QTest::newRow("long text stops at 560") << 900 << 700 << 560;
        QTest::newRow("narrow column") << 900 << 300 << 300;
    }

    void bubbleWidthFollowsItsContent() {
        QFETCH(int, content);
        QFETCH(int, available);
        QFETCH(int, width);
        QCOMPARE(UserBubble::bubbleWidth(content, available), width);
    }

    void attachmentChip_data() {
        QTest::addColumn<QString>("attachment"); // JSON
        QTest::addColumn<bool>("removable");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("opens"); // "base" stands for the service address
        QTest::newRow("service path")
            << R"({"name":"a.pdf","kind":"pdf","size":2048,"url":"/files/a.pdf"})" << false << "a.pdf"
            << "picture_as_pdf"
            << "base/files/a.pdf";
        QTest::newRow("web address") << R"({"name":"b.png","kind":"image","url":"https://cdn.example/b.png"})"
                                     << false << "b.png"
                                     << "image"
                                     << "https://cdn.example/b.png";
        // With nothing but a size, the chip falls back to the name "file" and the generic icon,
        // and a click opens nothing.
        QTest::newRow("no name, no kind, no url") << R"({"size":5})" << false << "file"
                                                  << "insert_drive_file"
                                                  << "";
        // The scheme begins with "http" but is another one, so matching on those four letters
        // would not be enough.
        QTest::newRow("other scheme opens nothing")
            << R"({"name":"x","kind":"doc","url":"httpx://evil/x"})" << false << "x"
            << "description"
            << "";
        // The address is good, but a chip that can be removed must not open it.
        QTest::newRow("pending, with an address")
            << R"({"name":"c.csv","kind":"sheet","url":"/files/c.csv"})" << true << "c.csv"
            << "table_chart"
            << "";
    }

    void attachmentChip() {
        QFETCH(QString, attachment);
        QFETCH(bool, removable);
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(QString, opens);
        int removed = 0;
        host = std::make_unique<ViewHost>(QSize(400, 100));
        // An empty function means the chip can't be removed; the presence of the callback is what
        // decides whether it gets a remove button.
        auto* chip = new AttachmentChip(*state, Attachment::fromJson(json::parse(attachment.toUtf8())),
                                        removable ? std::function<void()>([&removed] { ++removed; })
                                                  : std::function<void()>());
        QVERIFY(host->hold(chip, chip->sizeHint()));
        QCOMPARE(chip->findChild<QLabel*>(QStringLiteral("chipName"))->text(), name);
        QCOMPARE(chip->iconName(), icon);
        QCOMPARE(bool(chip->findChild<QWidget*>(QStringLiteral("chipOpenIcon"))), !opens.isEmpty());
        // Clicks near the left edge to keep off the remove button: a hit there would count as a
        // removal, and the count below would be 2 instead of 1.
        QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(4, chip->height() / 2));
        opens.replace(QStringLiteral("base"), service->baseUrl());
        QCOMPARE(opener->opened, opens.isEmpty() ? QStringList() : QStringList{opens});
        auto* remove = chip->findChild<QToolButton*>(QStringLiteral("chipRemove"));
        QCOMPARE(bool(remove), removable);
        if (remove) {
            QTest::mouseClick(remove, Qt::LeftButton);
            QCOMPARE(removed, 1);
        }
    }

    void longNameIsCutAt220() {
        host = std::make_unique<ViewHost>(QSize(600, 100));
        // Ten times 17 characters plus the ending make 174, far more than the label has room for.
        const QString name =
            QString(QStringLiteral("quarterly-report-")).repeated(10) + QStringLiteral(".pdf");
        auto* chip =
            new AttachmentChip(*state, Attachment::fromJson(Json{{"name", name.toStdString()}, {"size", 1}}));
        QVERIFY(host->hold(chip, chip->sizeHint()));
        auto* label = chip->findChild<QLabel*>(QStringLiteral("chipName"));
        // The cut name ends in an ellipsis, and the width check leaves 4 pixels of slack above the
        // limit.
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        QVERIFY(label->sizeHint().width() <= AttachmentChip::nameMaxWidth + 4);
    }

    // In the conversation, the row makes room for the edit box and gives it back.
    void rowGrowsWhileEditing() {
        ChatView view(*state, routerOf(*state));
        view.resize(900, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.refresh();
        MessageRow* row = view.list()->rowFor(question);
        QVERIFY(row);
        // The bubble now comes from the row instead of a host, so that the same helpers work on
        // it.
        bubble = row->findChild<UserBubble*>(QStringLiteral("userBubble"));
        QVERIFY(bubble);
        const int before = row->height();
        openEditor();
        editField()->setText(QStringLiteral("one\ntwo\nthree\nfour\nfive"));
        // The row's height may follow in a later layout pass, so these checks wait. Five lines
        // must add more than 60 pixels, and the answer's row must move down rather than be
        // covered.
        QTRY_VERIFY(row->height() > before + 60);
        QTRY_VERIFY(view.list()->rowFor(answer)->y() >= row->geometry().bottom());
        click("cancelEdit");
        QTRY_COMPARE(row->height(), before);
        // The view is local and takes the row and its bubble with it on return, so the pointer is
        // cleared first.
        bubble = nullptr;
    }
};

QTEST_MAIN(TstUserBubble)
#include "tst_user_bubble.moc"
