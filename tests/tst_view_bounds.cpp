// What the views build stays bounded whatever the service sends: deep markdown is flattened,
// long lists in cards, plans, steps and message rows are cut with a "… N more" line, and dense
// charts are drawn from their pixel columns.
#include "models/ChatMessage.h"
#include "screens/cards/CardParts.h"
#include "screens/cards/CardView.h"
#include "screens/cards/Chart.h"
#include "screens/cards/ChartPainter.h"
#include "screens/cards/TodoList.h"
#include "screens/conversation/CodeBlock.h"
#include "screens/conversation/ExecutionSteps.h"
#include "screens/conversation/MarkdownBlock.h"
#include "screens/conversation/MarkdownView.h"
#include "screens/conversation/MessageRow.h"
#include "screens/conversation/ParagraphPieces.h"
#include "screens/conversation/RichTextBlock.h"
#include "screens/conversation/TextSelection.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoTheme.h"
#include "theme/KeltoThemeX.h"

#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QVBoxLayout>

Q_DECLARE_METATYPE(Json)

namespace {

QString repeated(const QString& piece, int n) {
    QString out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

Json listOf(int n, const std::function<Json(int)>& entry) {
    Json list = Json::array();
    for (int i = 0; i < n; ++i)
        list.push_back(entry(i));
    return list;
}

// How deep lists and quotes are nested in a block's rich text.
int depthOf(const QString& html) {
    static const QRegularExpression tag(QStringLiteral("<(/?)(ul|ol|blockquote)[ >]"));
    int depth = 0, deepest = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        depth += it.next().captured(1).isEmpty() ? 1 : -1;
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

QStringList textsOf(const QWidget& root, const QString& name) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>(name))
        texts << label->text();
    return texts;
}

// Each character of a rich text with what decides its look: weight, slant, fixed pitch, link.
struct Shown {
    QString text;
    QStringList looks;
};

void appendShown(Shown& out, const QString& html) {
    QTextDocument doc;
    doc.setHtml(html);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator i = block.begin(); !i.atEnd(); ++i) {
            const QTextFragment fragment = i.fragment();
            const QTextCharFormat f = fragment.charFormat();
            const QString look = QStringLiteral("%1/%2/%3/%4")
                                     .arg(f.fontWeight())
                                     .arg(f.fontItalic())
                                     .arg(f.fontFixedPitch() || f.fontFamilies().isValid())
                                     .arg(f.anchorHref());
            out.text += fragment.text();
            for (qsizetype c = 0; c < fragment.length(); ++c)
                out.looks << look;
        }
    }
}

// Words "w0 w1 …" of a paragraph.
QString words(int from, int to) {
    QStringList out;
    for (int i = from; i < to; ++i)
        out << QStringLiteral("w%1").arg(i);
    return out.join(u' ');
}

// A 600 × 400 window showing `markdown` as an answer, in a scroll area when `scrolled`.
struct AnswerWindow {
    QWidget window;
    QScrollArea* scroll = nullptr;
    MarkdownView* view = nullptr;

    AnswerWindow(AppState& state, const QString& markdown, bool scrolled) {
        window.resize(600, 400);
        auto* layout = new QVBoxLayout(&window);
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        view = new MarkdownView(state, MarkdownStyle::answer(), scrolled ? nullptr : &window);
        if (scrolled) {
            scroll = new QScrollArea(&window);
            scroll->setWidgetResizable(true);
            layout->addWidget(scroll);
            scroll->setWidget(view);
        } else {
            layout->addWidget(view);
        }
        view->setMarkdown(markdown);
        window.show();
    }
    ParagraphPieces* paragraph() const {
        return view->findChild<ParagraphPieces*>(QStringLiteral("markdownPieces"));
    }
};

} // namespace

class TestViewBounds : public TestCase {
    Q_OBJECT

    StateTestBed bed;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(bed.start());
        bed.makeState();
    }

    void deepMarkdownIsFlattened_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<int>("items"); // texts "item0", "item1", … expected in order
        QString indented;
        for (int i = 0; i < 40; ++i)
            indented += QString(i * 2, u' ') + QStringLiteral("- item%1\n").arg(i);
        QTest::newRow("indented list") << indented << 40;
        QString oneLine = repeated(QStringLiteral("- "), 40) + QStringLiteral("item0\n");
        QTest::newRow("list on one line") << oneLine << 1;
        QString quotes;
        for (int i = 0; i < 40; ++i)
            quotes += repeated(QStringLiteral(">"), i + 1) + QStringLiteral(" item%1\n\n").arg(i);
        QTest::newRow("quotes") << quotes << 40;
        QString mixed;
        for (int i = 0; i < 40; ++i)
            mixed += repeated(QStringLiteral("> "), i / 2) + QString((i % 2) * 2, u' ') +
                     QStringLiteral("- item%1\n").arg(i);
        QTest::newRow("lists in quotes") << mixed << 40;
    }

    void deepMarkdownIsFlattened() {
        QFETCH(QString, markdown);
        QFETCH(int, items);
        // However deep the source, a block opens at most the allowed number of lists and quotes.
        for (const MarkdownBlock& block : MarkdownBlock::parse(markdown)) {
            const int open = depthOf(block.html) + (block.kind == MarkdownBlock::Kind::Quote ? 1 : 0);
            QVERIFY2(open <= MarkdownBlock::maxNesting, qPrintable(block.html));
        }

        // Nothing is lost: every item shows, in order, and the text streamed in shows the same.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        auto* whole = new MarkdownView(*bed.state, MarkdownStyle::answer(), &window);
        auto* streamed = new MarkdownView(*bed.state, MarkdownStyle::answer(), &window);
        layout->addWidget(whole);
        layout->addWidget(streamed);
        whole->setMarkdown(markdown);
        for (qsizetype end = 0; end < markdown.size(); end += 7)
            streamed->setMarkdown(markdown.left(end));
        streamed->setMarkdown(markdown);
        auto plain = [](const MarkdownView* view) {
            QString text;
            for (const RichTextBlock* block : view->findChildren<RichTextBlock*>())
                text += block->toPlainText() + QLatin1Char('\n');
            return text;
        };
        const QString shown = plain(whole);
        qsizetype at = 0;
        for (int i = 0; i < items; ++i) {
            const qsizetype found = shown.indexOf(QStringLiteral("item%1").arg(i), at);
            QVERIFY2(found >= 0, qPrintable(QStringLiteral("item%1 in %2").arg(i).arg(shown)));
            at = found;
        }
        // A flattened item takes one line only when it has text of its own.
        QVERIFY2(shown.count(QChar(0x2022)) <= items, qPrintable(shown));
        QCOMPARE(plain(streamed), shown);
    }

    void thousandsOfShortBlocksShareTheirTexts() {
        QStringList parts;
        for (int i = 0; i < 1000; ++i)
            parts << (i % 50 == 49 ? QStringLiteral("## Heading %1").arg(i)
                                   : QStringLiteral("Paragraph %1.").arg(i));
        parts.insert(500, QStringLiteral("```\ncode\n```"));
        const QString markdown = parts.join(QStringLiteral("\n\n"));
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        auto* view = new MarkdownView(*bed.state, MarkdownStyle::answer(), &window);
        layout->addWidget(view);
        view->setMarkdown(markdown);
        // Runs of plain blocks share one text; the code block and the last block stand alone.
        QVERIFY2(view->blockCount() <= 1000 / MarkdownView::groupSize + 4,
                 qPrintable(QString::number(view->blockCount())));
        QCOMPARE(view->findChildren<CodeBlock*>().size(), 1);
        view->selection()->selectAll();
        const QString shown = view->selection()->selectedText();
        qsizetype at = 0;
        for (int i = 0; i < 1000; ++i) {
            const qsizetype found = shown.indexOf(QStringLiteral(" %1").arg(i), at);
            QVERIFY2(found >= 0, qPrintable(QString::number(i)));
            at = found;
        }
        // Streamed in, the text is joined the same way and shows the same.
        auto* streamed = new MarkdownView(*bed.state, MarkdownStyle::answer(), &window);
        for (qsizetype end = 0; end < markdown.size(); end += markdown.size() / 9)
            streamed->setMarkdown(markdown.left(end));
        streamed->setMarkdown(markdown);
        QCOMPARE(streamed->blockCount(), view->blockCount());
        streamed->selection()->selectAll();
        QCOMPARE(streamed->selection()->selectedText(), shown);
        // Joined blocks keep the column's gap between them: a joined text is as tall as its
        // blocks shown one by one with the gap.
        auto* grouped = view->findChildren<RichTextBlock*>(QStringLiteral("markdownBlock")).first();
        auto* single = new MarkdownView(*bed.state, MarkdownStyle::answer(), &window);
        single->setMarkdown(parts.mid(0, MarkdownView::groupSize).join(QStringLiteral("\n\n")));
        QCOMPARE(grouped->heightForWidth(600), single->heightForWidth(600));
    }

    // A paragraph cut into pieces shows the same characters in the same looks as the paragraph
    // laid out whole, whatever is open where a cut falls.
    void piecesShowTheParagraphAsItWas_data() {
        QTest::addColumn<QString>("markdown");
        QTest::newRow("words") << words(0, 300);
        QTest::newRow("soft and hard line breaks") << words(0, 100) + QStringLiteral("\n") + words(100, 200) +
                                                          QStringLiteral("  \n") + words(200, 300);
        QTest::newRow("emphasis over many cuts") << words(0, 20) + QStringLiteral(" **bold *and slanted* ") +
                                                        words(20, 200) + QStringLiteral("** ") +
                                                        words(200, 260);
        QTest::newRow("link and code over a cut")
            << words(0, 30) + QStringLiteral(" [a link ") + words(30, 60) +
                   QStringLiteral("](https://example.com/?a=1&b=2) `code ") + words(60, 90) +
                   QStringLiteral("` ") + words(90, 400);
        QTest::newRow("a run without spaces")
            << words(0, 10) + QStringLiteral(" ") +
                   repeated(QStringLiteral("x&amp;y\U0001F600e\u0301\U0001F469\u200D\U0001F4BB"), 200) +
                   QStringLiteral(" ") + words(10, 20);
    }

    void piecesShowTheParagraphAsItWas() {
        QFETCH(QString, markdown);
        const QList<MarkdownBlock> blocks = MarkdownBlock::parse(markdown);
        QCOMPARE(blocks.size(), 1);
        const QString html = blocks.first().html;
        const QList<ParagraphPieces::Piece> pieces = ParagraphPieces::split(html, 64);
        QVERIFY2(pieces.size() > 10, qPrintable(QString::number(pieces.size())));
        Shown whole;
        appendShown(whole, html);
        Shown cut;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0 && pieces[i].afterSpace) {
                cut.text += u' ';
                cut.looks << whole.looks.value(cut.looks.size());
            }
            appendShown(cut, pieces[i].html);
        }
        QCOMPARE(cut.text, whole.text);
        QCOMPARE(cut.looks, whole.looks);
        // Cut alike every time, and the text below the size is left whole.
        QCOMPARE(ParagraphPieces::split(html, 64), pieces);
        QCOMPARE(ParagraphPieces::split(html, int(html.size())).size(), 1);
    }

    // Only a long rich text of one paragraph is cut; markup of more than one is laid out whole,
    // wherever its second paragraph starts.
    void onlyOneLongParagraphIsCut_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("cut");
        const QString text = words(0, 8000);
        QVERIFY(text.size() > ParagraphPieces::splitFrom);
        QTest::newRow("one paragraph") << "<p>" + text + "</p>" << true;
        QTest::newRow("inline markup and escaped tags")
            << "<p><b>" + text + "</b> <a href=\"https://example.com/p\">&lt;p&gt; link</a></p>" << true;
        QTest::newRow("short") << "<p>" + words(0, 10) + "</p>" << false;
        QTest::newRow("second paragraph at the end") << "<p>" + text + "</p><p>x</p>" << false;
        QTest::newRow("second paragraph at the start") << "<p>x</p><p>" + text + "</p>" << false;
        QTest::newRow("preformatted text inside") << "<p>" + text + "<pre>x</pre></p>" << false;
        QTest::newRow("list") << "<ul><li>" + text + "</li></ul>" << false;
    }

    void onlyOneLongParagraphIsCut() {
        QFETCH(QString, html);
        QFETCH(bool, cut);
        QCOMPARE(ParagraphPieces::wanted(html), cut);
    }

    // A huge paragraph lays out only the pieces painted; the rest wait, with all of their text
    // there to select and copy. Streamed in, it is cut the same way.
    void hugeParagraphLaysOutWhatIsShown() {
        const QString markdown = words(0, 4000) + QStringLiteral(" *slanted ") + words(4000, 4100) +
                                 QStringLiteral("* ") + words(4100, 16000);
        AnswerWindow shown(*bed.state, markdown, true);
        MarkdownView* view = shown.view;
        ParagraphPieces* paragraph = shown.paragraph();
        QVERIFY(paragraph);
        const int pieces = paragraph->pieceCount();
        QVERIFY2(pieces > 20, qPrintable(QString::number(pieces)));
        const auto withLines = [&] {
            int count = 0;
            for (int i = 0; i < pieces; ++i)
                count += paragraph->hasLines(i);
            return count;
        };
        QTRY_VERIFY(paragraph->hasLines(0));
        QVERIFY2(withLines() <= 3, qPrintable(QString::number(withLines())));
        // The column is about as tall as its text: the estimate stands in for what is not laid out.
        const int height = view->height();
        QVERIFY2(height > pieces * paragraph->pieceRect(0).height() / 2, qPrintable(QString::number(height)));

        // Scrolled to the end once the column has taken the height its estimate gives, the last
        // piece is laid out; those in between still wait.
        QTRY_COMPARE(paragraph->height(), paragraph->heightForWidth(paragraph->width()));
        shown.scroll->verticalScrollBar()->setValue(shown.scroll->verticalScrollBar()->maximum());
        QTRY_VERIFY(paragraph->hasLines(pieces - 1));
        QVERIFY2(withLines() <= 6, qPrintable(QString::number(withLines())));

        // All of the text is there to select and copy, pieces joined as the paragraph was.
        view->selection()->selectAll();
        const QString all = view->selection()->selectedText();
        QCOMPARE(all, QString(markdown).remove(u'*'));
        QVERIFY(withLines() <= 6);

        // Streamed in, the paragraph is cut into the same pieces.
        auto* streamed = new MarkdownView(*bed.state, MarkdownStyle::answer(), &shown.window);
        for (qsizetype end = 0; end < markdown.size(); end += markdown.size() / 7)
            streamed->setMarkdown(markdown.left(end));
        streamed->setMarkdown(markdown);
        auto* streamedParagraph = streamed->findChild<ParagraphPieces*>(QStringLiteral("markdownPieces"));
        QVERIFY(streamedParagraph);
        QCOMPARE(streamedParagraph->pieceCount(), pieces);
        for (int i = 0; i < pieces; ++i)
            QCOMPARE(streamedParagraph->pieceText(i), paragraph->pieceText(i));
        streamed->selection()->selectAll();
        QCOMPARE(streamed->selection()->selectedText(), all);
        // Streamed as an answer streams, a frame at a time, it grows as one laid-out text and is
        // cut into the same pieces once it settles.
        auto* live = new MarkdownView(*bed.state, MarkdownStyle::answer(), &shown.window);
        for (qsizetype end = markdown.size() / 7; end <= markdown.size(); end += markdown.size() / 7) {
            live->streamMarkdown(markdown.left(end));
            live->flush();
            QVERIFY(!live->findChild<ParagraphPieces*>());
        }
        live->streamMarkdown(markdown);
        live->flush();
        live->setMarkdown(markdown);
        auto* settled = live->findChild<ParagraphPieces*>(QStringLiteral("markdownPieces"));
        QVERIFY(settled);
        QCOMPARE(settled->pieceCount(), pieces);
        QTRY_COMPARE(live->findChildren<RichTextBlock*>(QStringLiteral("markdownBlock")).size(), 0);
        live->selection()->selectAll();
        QCOMPARE(live->selection()->selectedText(), all);
        // Shorter again, it is one laid-out paragraph as before.
        streamed->setMarkdown(words(0, 50));
        QTRY_VERIFY(!streamed->findChild<ParagraphPieces*>());
        QCOMPARE(streamed->findChildren<RichTextBlock*>(QStringLiteral("markdownBlock")).size(), 1);
    }

    // A piece whose text changed is read anew for a copy, even before it is drawn again: the
    // piece's kept layout still holds the old text. The entity makes the piece one only a
    // document reads.
    void changedPieceIsCopiedAsItReadsNow() {
        const QString start = words(0, 16000) + QStringLiteral(" &copy; ");
        AnswerWindow shown(*bed.state, start + QStringLiteral("old end"), true);
        ParagraphPieces* paragraph = shown.paragraph();
        QVERIFY(paragraph);
        // Asked a position at its end, the last piece is laid out and kept.
        paragraph->positionAt(QPoint(5, paragraph->heightForWidth(paragraph->width()) - 2));
        QVERIFY(paragraph->hasLines(paragraph->pieceCount() - 1));
        shown.view->setMarkdown(start + QStringLiteral("new end"));
        shown.view->selection()->selectAll();
        QVERIFY2(shown.view->selection()->selectedText().endsWith(QStringLiteral("© new end")),
                 qPrintable(shown.view->selection()->selectedText().right(20)));
    }

    // Given less room than its text takes, the paragraph still lays out only the pieces whose
    // text falls in what is painted.
    void squeezedParagraphLaysOutWhatIsShown() {
        AnswerWindow shown(*bed.state, words(0, 16000), false);
        ParagraphPieces* paragraph = shown.paragraph();
        QVERIFY(paragraph);
        QVERIFY(paragraph->height() < paragraph->heightForWidth(paragraph->width()));
        QTRY_VERIFY(paragraph->hasLines(0));
        int withLines = 0;
        for (int i = 0; i < paragraph->pieceCount(); ++i)
            withLines += paragraph->hasLines(i);
        QVERIFY2(withLines <= 2, qPrintable(QString::number(withLines)));
    }

    // The mouse selects across a cut; the keys carry a selection over a cut into the next piece.
    void piecesAreSelectedAndFollowedAsOneText() {
        const QString markdown = QStringLiteral("[first](https://example.com/first) ") + words(0, 16000);
        AnswerWindow shown(*bed.state, markdown, true);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        MarkdownView* view = shown.view;
        ParagraphPieces* paragraph = shown.paragraph();
        QVERIFY(paragraph);
        QTRY_VERIFY(paragraph->hasLines(0));

        // Dragged from the first piece into the second, the selection takes the text across the
        // cut, joined by the space the cut took out.
        const QString first = paragraph->pieceText(0);
        const QString second = paragraph->pieceText(1);
        const int secondTop = paragraph->pieceRect(1).top();
        QTest::mousePress(paragraph, Qt::LeftButton, {}, QPoint(100, 4));
        const QPoint to(80, secondTop + 4);
        QMouseEvent move(QEvent::MouseMove, to, paragraph->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(paragraph, &move);
        QTest::mouseRelease(paragraph, Qt::LeftButton, {}, to);
        const QString selected = view->selection()->selectedText();
        const QString joined = first + u' ' + second;
        const qsizetype at = joined.indexOf(selected);
        QVERIFY2(at > 0 && at < first.size() && at + selected.size() > first.size() + 1,
                 qPrintable(selected.left(40) + QStringLiteral(" … ") + selected.right(40)));

        // Shift+Right at the end of the first piece goes on over the space the cut took out.
        view->selection()->select(0, first.size() - 2, 0, first.size());
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(view->selection()->selectedText(), first.right(2) + u' ');
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(view->selection()->selectedText(), first.right(2) + u' ' + second.left(1));
    }

    // A link shows the hand and is followed when the button goes up over it, in a short text as
    // in a paragraph shown in pieces; a press on it that ends elsewhere follows nothing.
    void linksAreFollowedWhereTheyArePressed_data() {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("name");
        QTest::newRow("short text") << words(0, 40) << "markdownBlock";
        QTest::newRow("paragraph in pieces") << words(0, 16000) << "markdownPieces";
    }

    void linksAreFollowedWhereTheyArePressed() {
        QFETCH(QString, words);
        QFETCH(QString, name);
        AnswerWindow shown(*bed.state, QStringLiteral("[first](https://example.com/first) ") + words, false);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        auto* text = shown.view->findChild<QWidget*>(name);
        QVERIFY(text);
        QSignalSpy links(text, SIGNAL(linkActivated(QString)));
        const QPoint onLink(4, 6);
        const QPoint offLink(300, 6);

        QTest::mouseMove(text, onLink);
        QCOMPARE(text->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(text, offLink);
        QCOMPARE(text->cursor().shape(), Qt::IBeamCursor);

        QTest::mousePress(text, Qt::LeftButton, {}, onLink);
        QTest::mouseRelease(text, Qt::LeftButton, {}, offLink);
        QCOMPARE(links.size(), 0);

        QTest::mouseClick(text, Qt::LeftButton, {}, onLink);
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.first().first().toString(), QStringLiteral("https://example.com/first"));
        QVERIFY(!shown.view->selection()->hasSelection());
    }

    // The pieces draw their text and links in the theme's colours, and in the new ones when the
    // theme changes.
    void piecesTakeTheThemesColours() {
        const auto painted = [](QWidget* widget) {
            QSet<QRgb> colours;
            const QImage image = widget->grab(QRect(0, 0, widget->width(), 200)).toImage();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    colours.insert(image.pixel(x, y) & 0xffffff);
            return colours;
        };
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        AnswerWindow shown(
            *bed.state, QStringLiteral("[a link to follow](https://example.com/) ") + words(0, 16000), false);
        ParagraphPieces* paragraph = shown.paragraph();
        QVERIFY(paragraph);
        QTRY_VERIFY(paragraph->hasLines(0));
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            KeltoThemeX::apply(buildTheme(brightness, QStringLiteral("default"), false));
            const QSet<QRgb> colours = painted(paragraph);
            QVERIFY(colours.contains(KeltoThemeX::tokens().text.rgb() & 0xffffff));
            QVERIFY(colours.contains(KeltoThemeX::tokens().accent.rgb() & 0xffffff));
        }
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
    }

    // A piece's characters are known from its markup when it is simple, exactly as a document
    // reads them; markup it cannot be sure of is left to the document.
    void simpleTextReadsAsTheDocument_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("simple");
        QTest::newRow("words") << "<p>one two three</p>" << true;
        QTest::newRow("spaces and breaks in a row") << "<p>  one \n\n two   three</p>" << true;
        QTest::newRow("space at the end") << "<p>one two </p>" << true;
        QTest::newRow("space across tags") << "<p>a <b> b</b> <i>c </i> d</p>" << true;
        QTest::newRow("nested tags, link and code")
            << "<p><b>bold <i>both</i></b> <a href=\"https://e.com/?a=1&amp;b=2\">link</a> <code>x &lt; "
               "y</code></p>"
            << true;
        QTest::newRow("escapes") << "<p>&amp; &lt;b&gt; &quot;q&quot;</p>" << true;
        QTest::newRow("emoji and marks") << "<p>😀 é 👩‍💻</p>" << true;
        QTest::newRow("empty") << "<p></p>" << true;
        QTest::newRow("runs of words between tags and escapes")
            << "<p>one two<b>three four</b> five&amp;six seven <i>eight</i></p>" << true;
        QTest::newRow("space before a break") << "<p>one \ntwo  three</p>" << true;
        QTest::newRow("word ending the text") << "<p><b>one</b> two</p>" << true;
        QTest::newRow("tab after a space inside a run") << "<p>one two \tthree</p>" << false;
        QTest::newRow("control character inside a run") << "<p>one tw\x01o three</p>" << false;
        QTest::newRow("object replacement inside a run") << "<p>one tw\uFFFCo</p>" << false;
        QTest::newRow("line break") << "<p>a<br/>b</p>" << false;
        QTest::newRow("other entity") << "<p>a &copy; b</p>" << false;
        QTest::newRow("tab") << "<p>a\tb</p>" << false;
        QTest::newRow("no-break space") << "<p>a b</p>" << false;
        QTest::newRow("other tag") << "<p>a <span>b</span></p>" << false;
        QTest::newRow("two paragraphs") << "<p>a</p><p>b</p>" << false;
    }

    void simpleTextReadsAsTheDocument() {
        QFETCH(QString, html);
        QFETCH(bool, simple);
        const std::optional<QString> text = RichTextBlock::simpleText(html);
        QCOMPARE(text.has_value(), simple);
        if (!text) return;
        QTextDocument doc;
        doc.setHtml(html);
        QCOMPARE(*text, doc.toPlainText());
        QCOMPARE(text->size(), doc.characterCount() - 1);
    }

    void cardListsAreCut_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Json>("payload");
        QTest::addColumn<QString>("rowName");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("more");
        const auto item = [](int i) { return Json{{"title", "Result " + std::to_string(i)}}; };
        QTest::newRow("list under the cap")
            << "list" << Json{{"items", listOf(50, item)}} << "listItem" << 50 << QStringList{};
        QTest::newRow("list over the cap")
            << "list" << Json{{"items", listOf(1000, item)}} << "listItem" << 50 << QStringList{"… 950 more"};
        const auto stat = [](int i) { return Json{{"label", "Figure " + std::to_string(i)}, {"value", i}}; };
        QTest::newRow("stats") << "stats" << Json{{"stats", listOf(70, stat)}} << "statTile" << 50
                               << QStringList{"… 20 more"};
        Json keys = Json::object();
        for (int i = 0; i < 80; ++i)
            keys["key_" + std::to_string(i)] = i;
        QTest::newRow("rows of an unknown kind")
            << "mystery" << keys << "kv" << 50 << QStringList{"… 30 more"};
    }

    void cardListsAreCut() {
        QFETCH(QString, kind);
        QFETCH(Json, payload);
        QFETCH(QString, rowName);
        QFETCH(int, rows);
        QFETCH(QStringList, more);
        CardView view(*bed.state, CardData{kind, payload, QStringLiteral("c1"), true});
        QCOMPARE(view.body()->findChildren<QWidget*>(rowName, Qt::FindDirectChildrenOnly).size(), rows);
        QCOMPARE(textsOf(view, QStringLiteral("cardMore")), more);
    }

    void capKeepsShapeAndCountsWhatIsLeftOut() {
        const Json payload{
            {"title", "T"},
            {"rows", listOf(30, [](int i) { return listOf(30, [i](int j) { return i * 100 + j; }); })},
            {"plain", 5}};
        qsizetype hidden = 0;
        const Json cut = cards::capLists(payload, 25, 10, hidden);
        QCOMPARE(cut["rows"].size(), std::size_t(25));
        QCOMPARE(cut["rows"][0].size(), std::size_t(10));
        QCOMPARE(cut["rows"][24][9].get<int>(), 2409);
        QCOMPARE(cut["plain"].get<int>(), 5);
        QCOMPARE(hidden, qsizetype(5 + 25 * 20));
    }

    void chartKeepsItsPointsAndCutsItsLegend() {
        const Json series = listOf(20, [](int i) {
            return Json{{"name", "Series " + std::to_string(i)},
                        {"values", listOf(3000, [](int j) { return double(j % 97); })}};
        });
        CardView view(
            *bed.state,
            CardData{QStringLiteral("chart"), Json{{"type", "line"}, {"series", series}}, {}, true});
        QCOMPARE(view.findChildren<QWidget*>(QStringLiteral("legendEntry")).size(), Chart::maxLegendEntries);
        QCOMPARE(textsOf(view, QStringLiteral("legendMore")), QStringList{"… 8 more"});
        QVERIFY(textsOf(view, QStringLiteral("cardMore")).isEmpty());
        view.resize(500, 400);
        QVERIFY(!view.grab().isNull());
    }

    void denseLineKeepsEachColumnsExtremes() {
        QList<QPointF> points;
        for (int i = 0; i < 1000; ++i)
            points << QPointF(10 + i * 0.1, double((i * 37) % 101));
        const QList<QPointF> drawn = ChartPainter::columnExtremes(points);
        QVERIFY(drawn.size() <= 2 * 100);
        for (int column = 10; column < 110; ++column) {
            double lo = 1e9, hi = -1e9;
            for (const QPointF& p : points)
                if (std::floor(p.x()) == column) lo = std::min(lo, p.y()), hi = std::max(hi, p.y());
            double drawnLo = 1e9, drawnHi = -1e9;
            for (const QPointF& p : drawn)
                if (std::floor(p.x()) == column)
                    drawnLo = std::min(drawnLo, p.y()), drawnHi = std::max(drawnHi, p.y());
            QCOMPARE(drawnLo, lo);
            QCOMPARE(drawnHi, hi);
        }
        // A sparse line is left as it is.
        const QList<QPointF> sparse{{1, 5}, {3, 2}, {9, 7}};
        QCOMPARE(ChartPainter::columnExtremes(sparse), sparse);
    }

    // The outline of a line is found from the values without a point for each; it is what the
    // points' column extremes are, and a line of few points is drawn through all of them.
    void lineOutlineIsTheColumnsExtremes_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("slotTotal");
        QTest::addColumn<double>("width");
        QTest::newRow("many points, narrow") << 100000 << 100000 << 300.0;
        QTest::newRow("just past two a column") << 2 * 248 + 1 << 2 * 248 + 1 << 300.0;
        QTest::newRow("two a column") << 2 * 248 << 2 * 248 << 300.0;
        QTest::newRow("fewer values than slots") << 5000 << 20000 << 720.0;
        QTest::newRow("few points") << 12 << 12 << 720.0;
    }

    void lineOutlineIsTheColumnsExtremes() {
        QFETCH(int, points);
        QFETCH(int, slotTotal);
        QFETCH(double, width);
        std::vector<double> values;
        for (int i = 0; i < points; ++i)
            values.push_back(double((i * 7919) % 1000) - 300.0 + (i % 3) * 0.25);
        const QSizeF size(width, 220);
        const ChartPainter::Range range{-300, 700};
        const QList<QPointF> all = ChartPainter::linePoints(size, slotTotal, values, range);
        const bool dense = all.size() > 2 * (width - 52);
        QCOMPARE(ChartPainter::lineOutline(size, slotTotal, values, range),
                 dense ? ChartPainter::columnExtremes(all) : all);
    }

    // A dense line is filled as one band instead of stroked: in each pixel column it reaches as
    // high and as low as the stroke through all of its points does there.
    void denseLineBandCoversWhatItsStrokeCovers_data() {
        QTest::addColumn<QString>("shape");
        // How many pixels a column may be off: a column's extremes are kept but not the points
        // beside them, which a round pen carries a little into the next column; on a line that
        // jumps up and down within every column that adds up.
        QTest::addColumn<int>("slack");
        QTest::newRow("noise") << "noise" << 3;
        for (const char* shape : {"wave", "flat", "steps", "spikes"})
            QTest::newRow(shape) << QString::fromLatin1(shape) << 2;
    }

    void denseLineBandCoversWhatItsStrokeCovers() {
        QFETCH(QString, shape);
        QFETCH(int, slack);
        constexpr int points = 4000;
        std::vector<double> values;
        for (int i = 0; i < points; ++i) {
            const double value = shape == QLatin1String("noise")    ? (i * 7919) % 1000
                                 : shape == QLatin1String("wave")   ? 500 + 480 * std::sin(i / 30.0)
                                 : shape == QLatin1String("flat")   ? 400
                                 : shape == QLatin1String("steps")  ? (i / 700) % 2 * 900
                                 : shape == QLatin1String("spikes") ? (i % 500 == 250 ? 1000 : 0)
                                                                    : 0;
            values.push_back(value);
        }
        const QSizeF size(400, 220);
        const ChartPainter::Range range{0, 1000};
        // The first and last row of each pixel column whose middle is covered; none for an empty
        // column. Without smoothing, where shapes overlap their edges do not add up.
        using Rows = std::optional<std::pair<int, int>>;
        const auto columns = [&size](const std::function<void(QPainter&)>& draw) {
            QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            draw(painter);
            painter.end();
            QList<Rows> out;
            for (int x = 0; x < image.width(); ++x) {
                Rows rows;
                for (int y = 0; y < image.height(); ++y) {
                    if (qAlpha(image.pixel(x, y)) < 128) continue;
                    rows = std::pair{rows ? rows->first : y, y};
                }
                out << rows;
            }
            return out;
        };
        const QList<Rows> stroked = columns([&](QPainter& p) {
            p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QList<QPointF> all = ChartPainter::linePoints(size, points, values, range);
            p.drawPolyline(all.data(), int(all.size()));
        });
        const QList<Rows> filled = columns([&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawPolygon(
                ChartPainter::lineBand(ChartPainter::lineOutline(size, points, values, range), 2.5));
        });
        // Each column of one lies within what the other covers in that column and the two beside
        // it, give or take the slack; the first column that is not, or nothing.
        const auto outside = [slack](const QList<Rows>& one, const QList<Rows>& other) {
            for (qsizetype x = 0; x < one.size(); ++x) {
                if (!one[x]) continue;
                int highest = INT_MAX, lowestTop = INT_MIN, highestBottom = INT_MAX, lowest = INT_MIN;
                for (qsizetype near = std::max<qsizetype>(0, x - 1);
                     near <= std::min(other.size() - 1, x + 1); ++near) {
                    if (!other[near]) continue;
                    highest = std::min(highest, other[near]->first);
                    lowestTop = std::max(lowestTop, other[near]->first);
                    highestBottom = std::min(highestBottom, other[near]->second);
                    lowest = std::max(lowest, other[near]->second);
                }
                const auto [top, bottom] = *one[x];
                if (top < highest - slack || top > lowestTop + slack || bottom < highestBottom - slack ||
                    bottom > lowest + slack) {
                    return QByteArray("column ") + QByteArray::number(x);
                }
            }
            return QByteArray();
        };
        const QByteArray bandOutside = outside(filled, stroked);
        QVERIFY2(bandOutside.isEmpty(), bandOutside);
        const QByteArray strokeOutside = outside(stroked, filled);
        QVERIFY2(strokeOutside.isEmpty(), strokeOutside);
    }

    // A chart read straight from its payload paints as one made from its labels and series.
    void chartFromPayloadPaintsAsFromItsParts_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("labelled");
        QTest::newRow("bars with labels") << "bar" << 9 << true;
        QTest::newRow("thin bars") << "bar" << 3000 << true;
        QTest::newRow("dense line without labels") << "line" << 20000 << false;
        QTest::newRow("line with labels") << "line" << 40 << true;
        QTest::newRow("pie") << "pie" << 6 << true;
    }

    void chartFromPayloadPaintsAsFromItsParts() {
        QFETCH(QString, type);
        QFETCH(int, points);
        QFETCH(bool, labelled);
        const Json labels = listOf(labelled ? points : 0, [](int i) { return "L" + std::to_string(i); });
        const auto valuesOf = [points](int k) {
            return listOf(points, [k](int i) { return (i * 37 + k) % 91 - 20; });
        };
        const Json series = Json::array(
            {Json{{"name", "a"}, {"values", valuesOf(1)}}, "not a series", Json{{"values", valuesOf(5)}}});
        const Json payload{
            {"type", json::toStd(type)}, {"labels", labels}, {"series", series}, {"unit", "$"}};
        QStringList labelTexts;
        for (const Json& label : labels)
            labelTexts << json::valueText(label);
        const QList<QColor> colors{Qt::blue, Qt::red};
        const ChartPainter fromParts(type, labelTexts, cards::mapsAt(payload, "series"), colors, Qt::gray,
                                     Qt::lightGray, QStringLiteral("$"));
        const ChartPainter fromPayload = ChartPainter::fromPayload(payload, colors, Qt::gray, Qt::lightGray);
        const auto painted = [](const ChartPainter& chart) {
            QImage image(500, 220, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            chart.paint(painter, image.size());
            return image;
        };
        QCOMPARE(painted(fromPayload), painted(fromParts));
    }

    void longPlansAndStepsShowTheirEnds() {
        QList<TodoItem> todos;
        for (int i = 0; i < 70; ++i)
            todos << TodoItem{QStringLiteral("Todo %1").arg(i), QStringLiteral("pending")};
        const TodoList plan(todos);
        QCOMPARE(plan.findChildren<QWidget*>(QStringLiteral("todoRow")).size(), TodoList::maxItems);
        QCOMPARE(textsOf(plan, QStringLiteral("todoMore")), QStringList{"… 20 more"});

        QList<StepItem> steps;
        for (int i = 0; i < 80; ++i)
            steps << StepItem(QStringLiteral("Step %1").arg(i), QStringLiteral("search"), {}, true);
        ExecutionSteps view;
        view.setInputs(steps, std::nullopt, 0);
        view.setExpanded(true);
        QCOMPARE(view.findChildren<QWidget*>(QStringLiteral("stepRow")).size(), ExecutionSteps::maxRows);
        auto* earlier = view.findChild<QLabel*>(QStringLiteral("stepsEarlier"));
        QCOMPARE(earlier->text(), QStringLiteral("… 30 more"));
        QVERIFY(!earlier->isHidden());
        view.setInputs(steps.mid(0, 10), std::nullopt, 0);
        QVERIFY(earlier->isHidden());
        QCOMPARE(view.findChildren<QWidget*>(QStringLiteral("stepRow")).size(), 10);
    }

    void rowShowsAFewOfEachRepeatedPart() {
        ChatMessagePtr m = ChatMessage::assistant();
        m->setText(QStringLiteral("Done."));
        for (int i = 0; i < 30; ++i)
            m->cards << CardData{QStringLiteral("facts"), Json{{"title", "Card"}},
                                 QStringLiteral("c%1").arg(i), true};
        for (int i = 0; i < 25; ++i)
            m->actionNotes << QStringLiteral("Note %1").arg(i);
        const QList<MessageRow::PartSpec> parts = MessageRow::partsFor(*m, true);
        int cards = 0, notes = 0, more = -1;
        for (const MessageRow::PartSpec& spec : parts) {
            cards += spec.part == MessageRow::Part::card;
            notes += spec.part == MessageRow::Part::note;
            if (spec.part == MessageRow::Part::more) more = spec.index;
        }
        QCOMPARE(cards, MessageRow::maxEachPart);
        QCOMPARE(notes, MessageRow::maxEachPart);
        QCOMPARE(more, 10 + 5);

        MessageRow row(*bed.state);
        row.setMessage(m, true, RowContext{bed.state.get(), 1200, true, false});
        QCOMPARE(row.findChildren<CardView*>().size(), MessageRow::maxEachPart);
        QCOMPARE(textsOf(row, QStringLiteral("moreParts")), QStringList{"… 15 more"});
    }
};

QTEST_MAIN(TestViewBounds)
#include "tst_view_bounds.moc"
