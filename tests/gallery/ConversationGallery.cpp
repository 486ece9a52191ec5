/*
 * Builds sample pictures of the conversation's widgets from fixed text. registerConversation()
 * gives add() a name and a function for each picture, and that function returns the root of a new,
 * unparented widget tree. The usual root is a Column, which reports the height its content needs
 * at a set width; the two long answers put theirs inside a scroll area that shows only the top.
 * Views that need an AppState share the one from state(), so a change made to it by one sample
 * would reach the others.
 */
#include "Gallery.h"

#include "base/Json.h"
#include "models/ChatMessage.h"
#include "screens/cards/CardView.h"
#include "screens/cards/ProgressCard.h"
#include "screens/conversation/BackgroundNotice.h"
#include "screens/conversation/ErrorLine.h"
#include "screens/conversation/FollowupChips.h"
#include "screens/conversation/LinkButtons.h"
#include "screens/conversation/MarkdownView.h"
#include "screens/conversation/NoteLines.h"
#include "screens/conversation/ReasoningBlock.h"
#include "screens/conversation/TextSelection.h"
#include "screens/conversation/TypingIndicator.h"
#include "state/AppState.h"

#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int answerWidth = 640;

// Views that only keep the state to call it later get one without a service.
AppState& state() {
    // Created on the first call, not at program start, because qApp must exist by then to become
    // its parent. The application deletes it on shutdown.
    static AppState* shared = new AppState(qApp);
    return *shared;
}

// A column `width` wide whose height follows its content at that width.
class Column : public QWidget {
public:
    explicit Column(int width)
        : m_width(width) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
    }
    // The cast holds because the constructor installs a QVBoxLayout and nothing replaces it.
    void add(QWidget* child) { static_cast<QVBoxLayout*>(layout())->addWidget(child); }
    // Asks the layout for its height at m_width, because wrapped text has a definite height only
    // once a width is chosen. It is worked out on each call, so children added later are counted.
    QSize sizeHint() const override { return {m_width, layout()->totalHeightForWidth(m_width)}; }

private:
    int m_width;
};

QWidget* answer(const QString& markdown, const MarkdownStyle& style = MarkdownStyle::answer()) {
    auto* page = new Column(answerWidth);
    auto* view = new MarkdownView(state(), style, page);
    view->setMarkdown(markdown);
    page->add(view);
    return page;
}

// Puts three heading levels, a numbered list, a nested list, a table, a quote and a link into one
// answer. selectedAnswer() addresses its blocks by position and the streaming sample appends to
// it, so a block inserted near the top changes those pictures too.
const QString structuredAnswer = QStringLiteral(R"md(# Moving to the new office

Here is what changes for the team next month, and what you need to do before then.

## Before the move

1. Pack your desk by **Thursday 14 March**; crates arrive on Monday.
2. Label every crate with your name and the new desk number.
3. Take anything *personal* home — the movers will not carry it.

## What stays the same

- Your phone extension and e-mail address
- Parking permits, which carry over automatically
  - Visitor permits need to be renewed at reception
- The Friday lunch, now on the **fourth floor**

### Desk numbers by team

| Team | Floor | Desks | Move day |
|---|---|---|---|
| Design | 4 | 401–418 | Monday |
| Engineering | 5 | 501–540 | Tuesday |
| Finance | 3 | 310–316 | Wednesday |

> The lift is reserved for the movers from 8 to 12 each day, so plan to use the stairs in the morning.

See the [floor plan](https://example.com/office/plan) for where the kitchens and quiet rooms are.)md");

// The md delimiter is required: the long Python line contains a closing bracket directly followed
// by a quote, which would end a plain raw string there. One code fence names its language and the
// other does not.
const QString codeAnswer = QStringLiteral(
    R"md(This script reads the export and prints one line per customer whose invoices are overdue. The long line in the middle scrolls sideways instead of wrapping:

```python
import csv
from datetime import date

def overdue(path, today=date.today()):
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            if row["status"] != "paid" and date.fromisoformat(row["due"]) < today: print(f"{row['customer']:<30} {row['invoice']:>10} {row['amount']:>12} due {row['due']} ({(today - date.fromisoformat(row['due'])).days} days)")

overdue("invoices.csv")
```

Run it with `python3 overdue.py`; raw tags such as <b>bold</b> stay as text.

```
$ python3 overdue.py
Northwind Traders                INV-1042       1,250.00 due 2026-11-02 (42 days)
```)md");

const QString reasoningText = QStringLiteral(
    "The user wants a short comparison of the two plans. The first plan costs less per month but "
    "limits the team to five seats; the second has no seat limit and includes priority support. "
    "With eight people on the team, only the second plan fits, so I should say that first and then "
    "list the price difference.");

// While thinking, the message has a start time but no end and no answer text. When done it has
// both, and the page shows the same message in two blocks, first closed and then opened.
QWidget* reasoning(bool thinking) {
    auto* page = new Column(answerWidth);
    ChatMessagePtr message = ChatMessage::assistant();
    message->reasoning = reasoningText;
    // The end is later set to this start plus 12 seconds, so the finished block covers exactly 12
    // seconds however long the setup takes.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-12);
    message->reasoningStartedAt = start;
    if (thinking) {
        message->streaming = true;
    } else {
        message->reasoningEndedAt = start.addSecs(12);
        message->setText(QStringLiteral("Only the Team plan fits eight people."));
    }
    auto* block = new ReasoningBlock(message, page);
    page->add(block);
    if (!thinking) {
        // Closed once the answer starts; opened here as a user would.
        auto* open = new ReasoningBlock(message, page);
        // The header is looked up by object name, so renaming it in ReasoningBlock means changing
        // it here too. It must exist as soon as the constructor returns, because the click follows
        // at once.
        open->findChild<QPushButton*>(QStringLiteral("reasoningHeader"))->click();
        page->add(open);
    }
    return page;
}

// A progress card as the conversation shows it: drawn by the card renderer in its frame.
QWidget* progress(const char* payload) {
    auto* page = new Column(answerWidth);
    page->add(new CardView(state(),
                           CardData{QStringLiteral("progress"), json::parse(std::string_view(payload)),
                                    QStringLiteral("p1"), false},
                           page));
    return page;
}

// An answer whose one paragraph is long enough to be shown in pieces, each laid out when painted.
QString longParagraph() {
    const QStringList sentences{
        QStringLiteral("The survey ran for **six weeks** across all four sites, and every team answered."),
        QStringLiteral("Response times improved most in the [north office](https://example.com/north) 🚀, "
                       "where the new rota started first."),
        QStringLiteral(
            "Some answers were vague — \"it depends\" came up often — so the figures below round to the "
            "nearest whole point."),
        QStringLiteral("Ünïcode names such as Zoë, Łukasz and Søren were kept as written."),
        QStringLiteral(
            "*Next steps* are to repeat the survey in spring and compare the two rounds side by side."),
    };
    QString text = QStringLiteral("## Survey notes\n\n");
    // Stops after the first whole sentence that brings the text to 60,000 UTF-16 units or more,
    // heading included. The index wraps, so i = 7 takes entry 7 % 5 = 2. No line break is added,
    // which keeps everything below the heading in one paragraph.
    for (int i = 0; text.size() < 60000; ++i)
        text += sentences[i % sentences.size()] + QLatin1Char(' ');
    return text;
}

// An answer with a code block long enough to be shown in pieces of lines. A long data line near
// its top ends the first piece, so the cut to the second shows in the picture.
QString longCode() {
    QString code = QStringLiteral(
        "Here is the whole generated module:\n\n```cpp\n#include <array>\n\n// Lookup table, one "
        "entry per code point block.\nconstexpr std::array<int, 2400> table = {");
    // All 2,400 numbers land on one line, as no line break is added. The formula varies them but
    // gives the same ones on every run: i = 0, 1, 2 and 3 yield 0, 919, 838 and 757.
    for (int i = 0; i < 2400; ++i)
        code += QString::number((i * 7919) % 1000) + QStringLiteral(", ");
    code += QStringLiteral("};\n\n");
    // The first arg() fills both %1 places and the second fills %2; the % before table.size() has
    // no digit after it and stays. For i = 20 the factor is 20 % 17 + 1 = 4.
    for (int i = 0; i < 1500; ++i)
        code += QStringLiteral("int step_%1(int x) { return table[(x + %1) % table.size()] * %2; }\n")
                    .arg(i)
                    .arg(i % 17 + 1);
    // The closing fence needs a line of its own, which it gets because each function line ends
    // with a line break.
    return code + QStringLiteral("```\n\nEach function looks up one entry of the table.");
}

// An answer with part of it selected, from within its first paragraph into its list.
QWidget* selectedAnswer() {
    auto* page = new Column(answerWidth);
    auto* view = new MarkdownView(state(), MarkdownStyle::answer(), page);
    view->setMarkdown(structuredAnswer);
    page->add(view);
    // Must follow setMarkdown(), since the positions refer to text already in the view. Counting
    // blocks from 0, the title is 0, the first paragraph 1, the next heading 2 and the numbered
    // list 3.
    view->selection()->select(1, 8, 3, 40);
    return page;
}

} // namespace

namespace gallery {

// The lambdas capture nothing, so they stay valid after this function returns, and each run builds
// a new widget.
void registerConversation() {
    add(QStringLiteral("conversation/answer-structured"), [] { return answer(structuredAnswer); });
    add(QStringLiteral("conversation/answer-code"), [] { return answer(codeAnswer); });
    add(QStringLiteral("conversation/answer-streaming"), [] {
        // Mid-stream, a few words a frame: finished blocks joined into one text, the last one
        // still growing.
        const QString text =
            structuredAnswer +
            QStringLiteral("\n\n## Afterwards 🎉\n\n- First week: settle in\n  - Find your desk\n"
                           "- Second week: the *house-warming* lunch\n\nThanks, everyone — see you "
                           "on the fourth floor, where the coffee is better and the view");
        auto* page = new Column(answerWidth);
        auto* view = new MarkdownView(state(), MarkdownStyle::answer(), page);
        // The same view receives prefixes of 24, 48, 72 and more UTF-16 units, always short of the
        // full length. A cut can fall inside a word or between the two markers of a bold run.
        for (qsizetype end = 24; end < text.size(); end += 24)
            view->setMarkdown(text.left(end), MarkdownView::Build::now, true);
        // The loop stops before the full length, so this call supplies the rest. The last argument
        // stays true because the sample must end mid-stream.
        view->setMarkdown(text, MarkdownView::Build::now, true);
        page->add(view);
        return page;
    });
    add(QStringLiteral("conversation/answer-selected"), [] { return selectedAnswer(); });
    add(QStringLiteral("conversation/answer-long-paragraph"), [] {
        // As the conversation shows it: the top of the paragraph, the rest laid out when scrolled to.
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        // Lets the scroll area size the column, so the text wraps to the viewport even where a
        // scroll bar takes part of the width.
        scroll->setWidgetResizable(true);
        scroll->setFixedSize(answerWidth, 520);
        scroll->setWidget(answer(longParagraph()));
        return scroll;
    });
    add(QStringLiteral("conversation/answer-long-code"), [] {
        // As the conversation shows it: the top of the block, the rest laid out when scrolled to.
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setFixedSize(answerWidth, 520);
        scroll->setWidget(answer(longCode()));
        return scroll;
    });
    add(QStringLiteral("conversation/card-markdown"), [] {
        return answer(QStringLiteral("**Weekly summary** — 14 tasks closed, 3 opened.\n\n"
                                     "- Invoices sent to *Northwind* and *Contoso*\n"
                                     "- Review the [draft budget](https://example.com/budget)"),
                      MarkdownStyle::card());
    });
    add(QStringLiteral("conversation/reasoning-thinking"), [] { return reasoning(true); });
    add(QStringLiteral("conversation/reasoning-done"), [] { return reasoning(false); });
    add(QStringLiteral("conversation/link-buttons"), [] {
        auto* page = new Column(answerWidth);
        // The last entry has neither scheme nor host, so the picture also shows how the row treats
        // a string that is no link.
        page->add(new LinkButtons(state(),
                                  {QStringLiteral("https://www.example.com/office/plan"),
                                   QStringLiteral("https://docs.example.org/guide/moving"),
                                   QStringLiteral("https://calendar.example.net/event/42"),
                                   QStringLiteral("not a link")},
                                  page));
        return page;
    });
    add(QStringLiteral("conversation/followups"), [] {
        auto* page = new Column(answerWidth);
        // In the second and fifth pairs the two strings differ, so the picture reveals which of
        // them a chip displays.
        page->add(new FollowupChips(
            state(),
            {{QStringLiteral("Make it shorter"), QStringLiteral("Make it shorter")},
             {QStringLiteral("Compare with last year"), QStringLiteral("Compare this with last year")},
             {QStringLiteral("Draft an e-mail to the team"), QStringLiteral("Draft an e-mail to the team")},
             {QStringLiteral("What about parking?"), QStringLiteral("What about parking?")},
             {QStringLiteral("Translate into French"), QStringLiteral("Translate this into French")}},
            page));
        return page;
    });
    add(QStringLiteral("conversation/notes-and-error"), [] {
        auto* page = new Column(answerWidth);
        page->add(
            new NoteLines({QStringLiteral("Used the calendar to find free slots next week"),
                           QStringLiteral("Prices are from the supplier's list of 2 December and may have "
                                          "changed since; check them before you place the order")},
                          page));
        page->add(new ErrorLine(
            QStringLiteral("The run stopped: the model took too long to answer. Try again in a moment."),
            page));
        return page;
    });
    add(QStringLiteral("conversation/background-notice"), [] {
        auto* page = new Column(answerWidth);
        page->add(new BackgroundNotice(page));
        return page;
    });
    // A narrow column wraps the notice.
    add(QStringLiteral("conversation/background-notice-wrapped"), [] {
        auto* page = new Column(300);
        page->add(new BackgroundNotice(page));
        return page;
    });
    add(QStringLiteral("conversation/progress-percent"), [] {
        // Status and percentage agree: 1,275 of 3,000 is 42.5%.
        return progress(R"({"title": "Importing contacts", "percent": 42.5,
                            "status": "Reading contacts.csv — 1,275 of 3,000 rows"})");
    });
    add(QStringLiteral("conversation/progress-open-ended"), [] {
        return progress(R"({"title": "Searching the archive", "status": "Looking through mail from 2024"})");
    });
    add(QStringLiteral("conversation/progress-done"), [] {
        // Combines done with a percentage below 100, so the picture shows how the card reconciles
        // them.
        return progress(R"({"title": "Report ready", "percent": 80, "done": true,
                            "status": "The quarterly report is in your documents folder."})");
    });
    add(QStringLiteral("conversation/progress-items"), [] {
        return progress(R"({"title": "Preparing the trip", "percent": 60,
                            "status": "Booking the hotel near the conference centre; this can take a minute while the provider confirms the room and the rate for all three nights",
                            "items": [{"text": "Flights to Lisbon booked", "state": "done"},
                                      {"text": "Hotel for three nights", "state": "running"},
                                      {"text": "Airport transfer", "state": "failed"},
                                      {"text": "Dinner reservation on Tuesday", "state": "pending"}]})");
    });
    // An object without keys is still valid JSON, unlike an empty string, so the card is built
    // with each field absent.
    add(QStringLiteral("conversation/progress-empty"), [] { return progress("{}"); });
    add(QStringLiteral("conversation/typing-indicator"), [] { return new TypingIndicator; });
}

} // namespace gallery
