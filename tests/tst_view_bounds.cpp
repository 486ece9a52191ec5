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
#include "screens/conversation/CodeLines.h"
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
#include "ui/Fonts.h"

#include <QClipboard>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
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

// Lines of code "    value_0 = compute(0, data[0]);" … from `from` up to `to`.
QString codeLines(int from, int to) {
    QStringList out;
    for (int i = from; i < to; ++i)
        out << QStringLiteral("    value_%1 = compute(%1, data[%1]);").arg(i);
    return out.join(u'\n');
}

// Code as an answer's code block shows it.
const QFont& codeFont() {
    static const QFont font = ui::monoFont(13.5);
    return font;
}
constexpr qreal codeLineHeight = 1.5;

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

    // A long code block lays out only the pieces of lines painted; the others count as their
    // lines, as tall as they turn out to be, with all of their code there to select and copy.
    void longCodeLaysOutWhatIsShown() {
        const QString code = codeLines(0, 5000);
        AnswerWindow shown(*bed.state,
                           QStringLiteral("Before the code.\n\n```\n") + code +
                               QStringLiteral("\n```\n\nAfter the code."),
                           true);
        MarkdownView* view = shown.view;
        auto* block = view->findChild<CodeBlock*>(QStringLiteral("codeBlock"));
        QVERIFY(block);
        CodeLines* lines = block->lines();
        QVERIFY(lines);
        QVERIFY(!block->textBlock());
        const int pieces = lines->pieceCount();
        QVERIFY2(pieces > 30, qPrintable(QString::number(pieces)));
        QTRY_VERIFY(lines->hasLines(0));
        QVERIFY2(lines->layouts() <= 2, qPrintable(QString::number(lines->layouts())));

        // Scrolled to its end once the column has its height, the last piece is laid out where it
        // was counted to be; the pieces in between never are.
        QTRY_COMPARE(view->height(), view->heightForWidth(view->width()));
        const QRect last = lines->pieceRect(pieces - 1);
        shown.scroll->verticalScrollBar()->setValue(shown.scroll->verticalScrollBar()->maximum());
        QTRY_VERIFY(lines->hasLines(pieces - 1));
        QCOMPARE(lines->pieceRect(pieces - 1), last);
        QVERIFY2(lines->layouts() <= 5, qPrintable(QString::number(lines->layouts())));

        // Everything selected is the whole code between the texts around it, and the copy button
        // copies all of the code; neither lays anything out.
        view->selection()->selectAll();
        QCOMPARE(view->selection()->selectedText(),
                 QStringLiteral("Before the code.\n\n") + code + QStringLiteral("\n\nAfter the code."));
        QGuiApplication::clipboard()->clear();
        block->findChild<QToolButton*>(QStringLiteral("copyCode"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), code);
        QVERIFY2(lines->layouts() <= 5, qPrintable(QString::number(lines->layouts())));

        // The code is drawn in the theme's colours, and in the new ones when the theme changes.
        view->selection()->clear();
        const QRect end(0, block->height() - 120, block->width(), 120);
        for (const Brightness brightness : {Brightness::Dark, Brightness::Light}) {
            KeltoThemeX::apply(buildTheme(brightness, QStringLiteral("default"), false));
            const QImage image = block->grab(end).toImage();
            QSet<QRgb> colours;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    colours.insert(image.pixel(x, y) & 0xffffff);
            QVERIFY(colours.contains(KeltoThemeX::tokens().text.rgb() & 0xffffff));
            QVERIFY(colours.contains(KeltoThemeX::tokens().surfaceAlt.rgb() & 0xffffff));
        }

        // Streamed in, the code grows in the same block: laid out whole while short, in pieces once
        // long, and selected with the answer all along.
        auto* live = new MarkdownView(*bed.state, MarkdownStyle::answer(), &shown.window);
        const QString streamed = QStringLiteral("```\n") + code;
        CodeBlock* liveBlock = nullptr;
        QList<bool> inPieces;
        for (qsizetype end = 200; end < streamed.size(); end += streamed.size() / 9) {
            live->streamMarkdown(streamed.left(end));
            live->flush();
            auto* now = live->findChild<CodeBlock*>(QStringLiteral("codeBlock"));
            QVERIFY(now);
            if (liveBlock) QCOMPARE(now, liveBlock);
            liveBlock = now;
            QCOMPARE(bool(liveBlock->lines()), CodeLines::wanted(liveBlock->code()));
            inPieces << bool(liveBlock->lines());
            live->selection()->selectAll();
            QCOMPARE(live->selection()->selectedText(), liveBlock->code());
        }
        QVERIFY(!inPieces.first() && inPieces.last());
        live->setMarkdown(streamed + QStringLiteral("\n```"));
        QVERIFY(liveBlock->lines());
        live->selection()->selectAll();
        QCOMPARE(live->selection()->selectedText(), code);
    }

    // Code shown in pieces looks, is hit and is moved through as the same code laid out whole,
    // across the cuts between pieces too. Lines that a fallback font makes taller fall between
    // pixels, where a selection's edge may round to the pixel next to it.
    void codeInPiecesActsAsLaidOutWhole_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("wholePixelLines");
        QTest::newRow("lines of code") << codeLines(0, 300) << true;
        QStringList tabbed;
        for (int i = 0; i < 300; ++i)
            tabbed << (i % 7 == 3 ? QString() : QStringLiteral("\tif (x%1) {\t// \u00e9t\u00e9 %1").arg(i));
        QTest::newRow("tabs, accents and empty lines") << tabbed.join(u'\n') << true;
        QStringList mixed;
        for (int i = 0; i < 300; ++i)
            mixed << QStringLiteral("if (x%1) { // 中文 %1 😀 e\u0301").arg(i);
        QTest::newRow("wide characters, pictures and marks") << mixed.join(u'\n') << false;
        QStringList wide;
        for (int i = 0; i < 200; ++i)
            wide << (i % 9 == 0 ? repeated(QStringLiteral("abc, "), 300) : codeLines(i, i + 1));
        QTest::newRow("long lines among short ones") << wide.join(u'\n') << true;
    }

    void codeInPiecesActsAsLaidOutWhole() {
        QFETCH(QString, code);
        QFETCH(bool, wholePixelLines);
        const QColor ink(20, 40, 60);
        RichTextBlock whole;
        whole.setWrapping(false);
        whole.setTextColor(ink);
        whole.setPlainText(code, codeFont(), codeLineHeight);
        CodeLines pieces;
        pieces.setColors(ink, Qt::gray);
        pieces.setCode(code, codeFont(), codeLineHeight);
        QVERIFY2(pieces.pieceCount() >= 3, qPrintable(QString::number(pieces.pieceCount())));
        whole.resize(whole.sizeHint());
        pieces.resize(whole.sizeHint());
        // Drawn whole, every piece is laid out: the pieces then take the room the whole text does
        // and show what it shows.
        const QImage drawn = pieces.grab().toImage();
        QCOMPARE(pieces.sizeHint(), whole.sizeHint());
        QCOMPARE(drawn, whole.grab().toImage());
        // A selection from within one piece to within another.
        const int from = int(code.indexOf(u'\n', 100)) - 3;
        const int to =
            int(code.indexOf(u'\n', pieces.pieceText(0).size() + pieces.pieceText(1).size() + 40)) - 5;
        whole.setSelection(from, to);
        pieces.setSelection(from, to);
        // The mark of a selected line break at the end of the widest line is cut by the code's
        // edge, which rounds a pixel apart.
        const QRect inside(0, 0, whole.width() - 1, whole.height());
        if (wholePixelLines) QCOMPARE(pieces.grab(inside).toImage(), whole.grab(inside).toImage());

        // Around every cut: points hit the same positions, and the keys move to the same ones.
        const int height = whole.height();
        int start = 0;
        for (int i = 1; i < pieces.pieceCount(); ++i) {
            // No line here is long enough to be cut: a line break stands between two pieces.
            start += int(pieces.pieceText(i - 1).size()) + 1;
            const int cut = pieces.pieceRect(i).top();
            for (const int y : wholePixelLines ? QList<int>{cut - 25, cut - 3, cut, cut + 3, cut + 25}
                                               : QList<int>{cut - 25, cut + 25})
                for (const int x : {0, 17, 120, 5000}) {
                    const QPoint at(x, qBound(0, y, height - 1));
                    QCOMPARE(pieces.positionAt(at), whole.positionAt(at));
                }
            for (const int pos :
                 {start - 30, start - 2, start - 1, start, start + 1, start + 5, start + 40}) {
                const int p = qBound(0, pos, int(code.size()));
                for (const int op : {QTextCursor::PreviousCharacter, QTextCursor::NextCharacter,
                                     QTextCursor::Up, QTextCursor::Down, QTextCursor::WordLeft,
                                     QTextCursor::NextWord, QTextCursor::StartOfLine, QTextCursor::EndOfLine})
                    QVERIFY2(pieces.moved(p, op) == whole.moved(p, op),
                             qPrintable(QStringLiteral("move %1 from %2: %3, not %4")
                                            .arg(op)
                                            .arg(p)
                                            .arg(pieces.moved(p, op))
                                            .arg(whole.moved(p, op))));
            }
        }
    }

    // However long its lines, or however many, long code keeps every character: rows no longer
    // than a widget can be wide, the rows shown no taller than it can be, and the copy whole.
    void longCodeKeepsEveryCharacter_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("hidden");
        QTest::newRow("a line longer than a row, a pair at the cut")
            << QString(CodeLines::rowChars - 1, u'a') + QStringLiteral("😀") + QString(40000, u'b') +
                   QStringLiteral("\nshort")
            << 0;
        QTest::newRow("tabs and empty lines") << repeated(QStringLiteral("\tx\n\n"), 600) << 0;
        QStringList many(CodeLines::maxRows + 10, QStringLiteral("x"));
        QTest::newRow("more lines than are shown") << many.join(u'\n') << 10;
    }

    void longCodeKeepsEveryCharacter() {
        QFETCH(QString, code);
        QFETCH(int, hidden);
        CodeBlock block(*bed.state, code, std::nullopt);
        CodeLines* lines = block.lines();
        QVERIFY(lines);
        QCOMPARE(lines->hiddenLines(), qsizetype(hidden));
        QString shown;
        for (int i = 0; i < lines->pieceCount(); ++i) {
            const QString piece = lines->pieceText(i);
            QVERIFY(piece.isEmpty() || !piece.front().isLowSurrogate());
            for (const QStringView row : QStringView(piece).split(u'\n'))
                QVERIFY(row.size() <= CodeLines::rowChars);
            shown += piece;
        }
        QString expected = code.left(lines->length());
        QCOMPARE(shown.remove(u'\n'), expected.remove(u'\n'));
        QCOMPARE(lines->length() < code.size(), hidden > 0);
        const QSize size = lines->sizeHint();
        QVERIFY(size.width() < QWIDGETSIZE_MAX && size.height() < QWIDGETSIZE_MAX - 1000);
        QGuiApplication::clipboard()->clear();
        block.findChild<QToolButton*>(QStringLiteral("copyCode"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), code);
    }

    // The mouse selects across the cut between two pieces as within one.
    void longCodeIsSelectedAcrossPieces() {
        const QString code = codeLines(0, 1200);
        AnswerWindow shown(*bed.state, QStringLiteral("```\n") + code + QStringLiteral("\n```"), true);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        auto* lines = shown.view->findChild<CodeLines*>(QStringLiteral("codeLines"));
        QVERIFY(lines);
        QTRY_VERIFY(lines->hasLines(0));
        const QPoint from(40, lines->pieceRect(0).top() + 30);
        const QPoint to(80, lines->pieceRect(1).top() + 10);
        const int start = lines->positionAt(from);
        const int end = lines->positionAt(to);
        QVERIFY(start > 0 && end > lines->pieceText(0).size() && end < code.size());
        QTest::mousePress(lines, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, lines->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(lines, &move);
        QTest::mouseRelease(lines, Qt::LeftButton, {}, to);
        QCOMPARE(shown.view->selection()->selectedText(), code.mid(start, end - start));
        QCOMPARE(lines->selection(), std::make_pair(start, end));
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
