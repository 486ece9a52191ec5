#include "models/ChatMessage.h"
#include "screens/conversation/CodeBlock.h"
#include "screens/conversation/ExecutionSteps.h"
#include "screens/conversation/FollowupChips.h"
#include "screens/conversation/GrowingMarkdown.h"
#include "screens/conversation/LinkButtons.h"
#include "screens/conversation/MarkdownBlock.h"
#include "screens/conversation/MarkdownView.h"
#include "screens/conversation/ReasoningBlock.h"
#include "screens/conversation/RichTextBlock.h"
#include "screens/conversation/TextSelection.h"
#include "support/FakeLinkOpener.h"
#include "support/OffscreenWindows.h"
#include "support/RealisticAnswer.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Chip.h"
#include "ui/Fonts.h"
#include "ui/GrowingTextEdit.h"
#include "ui/NoticeHost.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextList>
#include <QTextTable>
#include <QToolButton>

using Kind = MarkdownBlock::Kind;

namespace {

QString kinds(const QList<MarkdownBlock>& blocks) {
    QString out;
    for (const MarkdownBlock& b : blocks)
        out += b.kind == Kind::Code    ? QLatin1Char('C')
               : b.kind == Kind::Quote ? QLatin1Char('Q')
                                       : QLatin1Char('T');
    return out;
}

// Base64 of made-up bytes, `size` characters without a space.
QString spaceless(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 seed = 7;
    for (char& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = char(seed >> 24);
    }
    return QString::fromLatin1(bytes.toBase64().left(size));
}

// A long answer of numbered paragraphs.
QString paragraphs(int count) {
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QStringLiteral("Paragraph %1 with some *words* in it.").arg(i);
    return parts.join(QStringLiteral("\n\n"));
}

// A window whose layout leaves the window's own size alone (the offscreen platform warns about
// size constraints on windows).
QVBoxLayout* columnOf(QWidget* window) {
    auto* layout = new QVBoxLayout(window);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    return layout;
}

// A document's paragraphs as they would be drawn: their text, formats and list places. An
// indent of 0 is no indent.
QStringList describe(const QTextDocument& doc) {
    const auto properties = [](const QTextFormat& format) {
        QStringList out;
        const QMap<int, QVariant> all = format.properties();
        for (auto i = all.cbegin(); i != all.cend(); ++i)
            if (i.key() != QTextFormat::ObjectIndex &&
                (i.key() != QTextFormat::BlockIndent || i.value().toInt() != 0))
                out << QStringLiteral("%1=%2").arg(i.key()).arg(i.value().toString());
        return out.join(QLatin1Char(','));
    };
    QStringList out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QString line = block.text() + QLatin1Char('|') + properties(block.blockFormat()) + QLatin1Char('|') +
                       properties(block.charFormat());
        if (const QTextList* list = block.textList())
            line += QStringLiteral("|list %1 item %2 of %3")
                        .arg(list->format().style())
                        .arg(list->itemNumber(block))
                        .arg(list->count());
        for (QTextBlock::iterator i = block.begin(); !i.atEnd(); ++i)
            line += QStringLiteral(" [%1:%2]")
                        .arg(i.fragment().length())
                        .arg(properties(i.fragment().charFormat()));
        out << line;
    }
    return out;
}

// The view's texts, top to bottom.
QList<RichTextBlock*> textsOf(MarkdownView* view) {
    QList<RichTextBlock*> texts =
        view->findChildren<RichTextBlock*>(QStringLiteral("markdownBlock"), Qt::FindDirectChildrenOnly);
    texts.removeIf([](const RichTextBlock* text) { return !text->isVisible(); });
    std::sort(texts.begin(), texts.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    return texts;
}

} // namespace

class TestAnswerText : public TestCase {
    Q_OBJECT

    StateTestBed bed;
    FakeLinkOpener* opener = nullptr;
    AppState* state = nullptr;
    std::unique_ptr<QWidget> window;

    void initEach() override {
        opener = new FakeLinkOpener;
        QVERIFY(bed.start({{PlatformNames::linkOpener, opener}}));
        state = bed.makeState();
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
    }

    // A view of `markdown` in the test window, laid out and shown.
    MarkdownView* showMarkdown(const QString& markdown,
                               const MarkdownStyle& style = MarkdownStyle::answer()) {
        auto* layout = columnOf(window.get());
        auto* view = new MarkdownView(*state, style, window.get());
        layout->addWidget(view);
        layout->addStretch();
        view->setMarkdown(markdown);
        window->show();
        return view;
    }

private Q_SLOTS:
    void initTestCase() { allowOffscreenPopups(); }
    void cleanup() {
        window.reset();
        bed.stop();
        delete opener;
        opener = nullptr;
    }

    void parsesTopLevelBlocks_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("htmlHas");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QVariant>("language");

        QTest::newRow("fence with a language") << "Run:\n\n```python\nprint(1)\n```\n"
                                               << "TC"
                                               << "<p>Run:</p>"
                                               << "print(1)" << QVariant(QStringLiteral("python"));
        QTest::newRow("fence without a language") << "```\nx = 1\n```"
                                                  << "C"
                                                  << ""
                                                  << "x = 1" << QVariant();
        QTest::newRow("two trailing line breaks keep one") << "```sh\nls\n\n```"
                                                           << "C"
                                                           << ""
                                                           << "ls\n"
                                                           << QVariant(QStringLiteral("sh"));
        QTest::newRow("fence with blank lines inside")
            << "```python\nimport csv\n\ndef f():\n    pass\n\n\nf()\n```\n"
            << "C"
            << ""
            << "import csv\n\ndef f():\n    pass\n\n\nf()" << QVariant(QStringLiteral("python"));
        QTest::newRow("fence followed by a paragraph") << "```\nx\n\ny\n```\n\nRun `x` now.\n"
                                                       << "CT"
                                                       << "<p>Run <code>x</code> now.</p>"
                                                       << "x\n\ny" << QVariant();
        QTest::newRow("blank line right after the opening") << "```sh\n\nls\n```"
                                                            << "C"
                                                            << ""
                                                            << "\nls" << QVariant(QStringLiteral("sh"));
        QTest::newRow("indented code") << "    a\n    b\n"
                                       << "C"
                                       << ""
                                       << "a\nb" << QVariant();
        QTest::newRow("unclosed fence while streaming") << "```js\nlet a"
                                                        << "C"
                                                        << ""
                                                        << "let a" << QVariant(QStringLiteral("js"));
        QTest::newRow("heading, list, quote") << "# Title\n\n- one\n- two\n\n> said\n"
                                              << "TTQ"
                                              << "<li>one</li>"
                                              << "" << QVariant();
        QTest::newRow("table with alignment") << "| a | b |\n|:--|--:|\n| 1 | 2 |\n"
                                              << "T"
                                              << "<td align=\"right\">2</td>"
                                              << "" << QVariant();
        // A column without an alignment is left-aligned, its header cell too (not centred).
        QTest::newRow("table without alignment") << "| name | amount |\n|---|---|\n| rent | 900 |\n"
                                                 << "T"
                                                 << "<th align=\"left\">amount</th>"
                                                 << "" << QVariant();
        QTest::newRow("task list and strikethrough") << "- [x] done\n- [ ] ~~open~~\n"
                                                     << "T"
                                                     << "<s>open</s>"
                                                     << "" << QVariant();
        QTest::newRow("autolink") << "see www.example.com now"
                                  << "T"
                                  << "<a href=\"http://www.example.com\">"
                                  << "" << QVariant();
        QTest::newRow("raw html is text") << "Say <b>hi</b> & <script>x()</script>"
                                          << "T"
                                          << "Say &lt;b&gt;hi&lt;/b&gt; &amp; &lt;script&gt;"
                                          << "" << QVariant();
        QTest::newRow("html block is text") << "<div onclick=\"x\">\nhi\n</div>\n"
                                            << "T"
                                            << "&lt;div onclick=&quot;x&quot;&gt;"
                                            << "" << QVariant();
        QTest::newRow("code inside a list stays in the list") << "1. step\n\n   ```\n   run\n   ```\n"
                                                              << "T"
                                                              << "<pre>run</pre>"
                                                              << "" << QVariant();
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "" << QVariant();
    }

    void parsesTopLevelBlocks() {
        QFETCH(QString, markdown);
        QFETCH(QString, kinds);
        QFETCH(QString, htmlHas);
        QFETCH(QString, code);
        QFETCH(QVariant, language);

        const QList<MarkdownBlock> blocks = MarkdownBlock::parse(markdown);
        QCOMPARE(::kinds(blocks), kinds);
        QString html;
        for (const MarkdownBlock& b : blocks)
            html += b.html;
        QVERIFY2(html.contains(htmlHas), qPrintable(html));
        for (const MarkdownBlock& b : blocks) {
            if (b.kind != Kind::Code) continue;
            QCOMPARE(b.code, code);
            QCOMPARE(b.language.has_value(), language.isValid());
            if (language.isValid()) QCOMPARE(*b.language, language.toString());
        }
    }

    // A text read as it grows gives at every step the blocks the whole text gives.
    void growingTextParsesAsWhole_data() {
        QTest::addColumn<QString>("markdown");
        QTest::newRow("paragraphs, heading and rule")
            << "# Title\n\nFirst *para*\ngoes on.\n\n---\n\nSecond para\nSetext\n===\n\nLast one.";
        QTest::newRow("lists tight, loose and nested")
            << "Intro\n\n- a\n- b\n\n- c after a gap\n  - nested\n\n1. one\n2. two\n\nAfter.";
        QTest::newRow("fences, open and closed")
            << "Text\n\n```py\nprint(1)\n\nprint(2)\n```\n\n```\n```\n\nMore\n\n    indented\n\nEnd ```";
        QTest::newRow("table growing rows")
            << "Before\n\n| a | b |\n|---|:-:|\n| 1 | 2 |\n| 3 | 4 |\n\nAfter";
        QTest::newRow("quotes with lazy lines")
            << "Start\n\n> quoted\nlazy line\n>\n> more\n\nOut\n\n> second";
        QTest::newRow("link references reach back")
            << "See [the page][p] and [x].\n\nMiddle\n\nMore text\n\n[p]: https://example.com\n[x]: /x";
        QTest::newRow("emoji and wide characters")
            << QStringLiteral("Héllo 😀 wörld\n\n- 🎉 item\n\n```\n𝄞 code\n```\n\n日本語の段落\n\n👍 last");
        QTest::newRow("windows line ends") << "One\r\n\r\n```c\r\nx;\r\n```\r\n\r\nTwo\r\n\r\nThree";
        // A fenced block is read on from its last line while open, and the text after its
        // closing line on its own.
        QTest::newRow("fence closed, blocks after") << "Intro\n\n```py\nx = 1\n\n  y = [1]: 2\n```\nAfter "
                                                       "*it*\n\n- a\n- b\n\nP\n\n~~~\nz\n~~~\n\nEnd";
        QTest::newRow("lines that do not close")
            << "````md\n```\n``` x\n    ````\n\t````\n~~~~\n````\t\n````` \nout\n\n~~~\n```\n~~~~\nafter";
        QTest::newRow("indented fence") << "  ```\n    deep\n  less\nnone\n   ```\npara";
        QTest::newRow("fence opening with blank lines") << "Text\n\n```\n\n   \ncode\n\n```\n\nMore";
        QTest::newRow("fence with lone carriage returns") << "A\r\r```\ra\r\r```\rafter\r\r```\r\nb\r\n```";
        QTest::newRow("fence inside a list") << "- item\n  ```\n  code\n  ```\n- next\n\n```\nx";
        QTest::newRow("references around a fence")
            << "See [a].\n\n```\n[a]: z\n```\nx\n\n[a]: https://b.c\n\n```\nq\n```\nlast";
        QTest::newRow("emoji in a fence") << QStringLiteral("```\n😀 a\n𝄞\n```\n👍 after");
        // A long paragraph of plain lines is read again only from a line among its last ones,
        // until something in it, or below it, may change how its earlier lines read.
        QString plain;
        for (int i = 0; plain.size() < 5000; ++i)
            plain += QStringLiteral("Line %1 of a long paragraph, in words \"quoted\" and ünïcode.\n").arg(i);
        plain.chop(1);
        QTest::newRow("long plain paragraph") << plain + QStringLiteral("\nlast line\n\nNext paragraph");
        QTest::newRow("long paragraph made a heading") << plain + QStringLiteral("\n===\n\nAfter");
        QTest::newRow("long paragraph over a table")
            << plain + QStringLiteral("\n| a | b |\n|---|---|\n| 1 | 2 |\n\nAfter");
        QTest::newRow("marks late in a long paragraph")
            << plain + QStringLiteral(
                           " *closing* `code` [link](https://x.y) www.example.com a@b.co\nmore &amp; words");
        QTest::newRow("emphasis opened early, closed late")
            << QStringLiteral("*") + plain + QStringLiteral(" end*");
        QTest::newRow("line breaks and markers in a long paragraph")
            << plain + QStringLiteral("  \nhard break\n   indented\n2. not a list\n- a list\n- of two");
        QTest::newRow("reference after a long paragraph")
            << plain + QStringLiteral(" see [x]\n\n[x]: https://example.com");
        // So is a paragraph of one long line, from a word after spaces among its last words.
        QString line;
        for (int i = 0; line.size() < 5000; ++i)
            line += QStringLiteral("word%1 \"quoted\"  and  ünïcode\t").arg(i);
        QTest::newRow("long one-line paragraph") << line + QStringLiteral("end\nnext line\n\nNext paragraph");
        QTest::newRow("long line made a heading") << line + QStringLiteral("\n---\nAfter");
        QTest::newRow("long line heading a table") << line + QStringLiteral("| b\n|---|---|\n| 1 | 2 |");
        QTest::newRow("marks late in a long line")
            << line + QStringLiteral("*closing* `code` a@b.co www.example.com   \nhard break");
        // And a line without spaces, from between two letters among its last ones, unless what
        // comes may reach back over the cut.
        const QString key = spaceless(5000);
        QTest::newRow("long line without spaces") << key + QStringLiteral("\nnext line\n\nNext paragraph");
        // An address takes in the letters and digits before its "@", across the cut.
        QString letters = key;
        letters.replace(QLatin1Char('+'), QLatin1Char('p')).replace(QLatin1Char('/'), QLatin1Char('s'));
        QTest::newRow("address after a long word") << letters + QStringLiteral("@example.com and more");
        QTest::newRow("links after a long word") << key + QStringLiteral("www.example.com then") +
                                                        key.left(3000) + QStringLiteral(":x https://a.b");
        QTest::newRow("marks after a long word") << key + QStringLiteral("*em* `code` _u_ [l](x) &amp;");
        QTest::newRow("long word made a heading") << key + QStringLiteral("\n===\n\nAfter");
        QTest::newRow("long word then words") << key + QStringLiteral("   and words after  \nbreak");
        // Code indented by four spaces is read on from its last lines.
        QTest::newRow("indented code") << "Intro\n\n    int a = 1;\n    if (a) {\n        b();\n    }\n\n\n"
                                          "    after blanks\n  \n\t tabbed\n \tmixed\nEnd para\n\n    more";
        QTest::newRow("indented code with blank lines of spaces")
            << "    a\n      \n\n    b\n        \n    c\r\n\r\n    d\rend\n\n    e";
        QTest::newRow("indented code ended by other blocks")
            << "    code\n- item\n\n    x\n\n    y\n```\nf\n```\n    z\n> q\n\n    w\n   # h\n\n    v\n---";
        QTest::newRow("indented code and references")
            << "Para [r]\n    not code\n\n    code\n    [r]: x\n\n[r]: https://e.com\n\n    [r]\nend";
        // A fenced code block at the end of a list or quote is read on from its last lines.
        QTest::newRow("fence in a list")
            << "- item\n\n  ```py\n  a = 1 < 2\n\n  b = 2\n  ```\n  after\n- next\n  ~~~\n  z\n\n\n  y\n";
        QTest::newRow("fence in a quote") << "> quote\n> ```\n> code <b>\n>\n> more\n> ```\n> after\n\n> "
                                             "q\n> ```\n> x\nlazy\n\n> r\n> ```\n> y\n\nz";
        QTest::newRow("fence in lists and quotes")
            << "1. one\n   - two\n     > ```\n     > deep\n     > ```\n   - three\n\n     ```\n     x\n     "
               "~~~\n     ```\n";
        QTest::newRow("fence-like lines in a listed fence")
            << "- a\n  ````\n  ```\n  ~~~\n  - b\n  ````\n- c\n  ```\n  - x\n  > y\n  ```";
        QTest::newRow("listed fence closed after spaces") << "- a\n  ```\n  code\n     \n  ```\n  after\n- b";
        QTest::newRow("blank lines in a listed fence")
            << "- a\n  ```\n  x\n\n\n  y\n  ```\n- b\n\n- c\n  ```\n\n  z";
        QTest::newRow("listed fence over a reference")
            << "- [r]\n  ```\n  code\n  ```\n- x\n\n[r]: https://e.com";
        QTest::newRow("listed fence left by its item") << "- a\n  ```\n  b\nc\n\n- d\n  ```\n  e\n - f";
        QTest::newRow("emoji in a listed fence") << QStringLiteral("- 😀\n  ```\n  𝄞 a\n  👍\n  ```\n  end");
    }

    void growingTextParsesAsWhole() {
        QFETCH(QString, markdown);
        // Each block read on from where it is said to start is the same block.
        QList<qsizetype> starts;
        const QList<MarkdownBlock> whole = MarkdownBlock::parse(markdown, &starts);
        QCOMPARE(starts.size(), whole.size());
        for (qsizetype i = 0; i < whole.size(); ++i) {
            const bool textless = whole[i].html == QLatin1String("<hr/>") ||
                                  (whole[i].kind == Kind::Code && whole[i].code.isEmpty());
            QVERIFY2(starts[i] >= 0 || textless, qPrintable(QString::number(i)));
            if (starts[i] >= 0) QCOMPARE(MarkdownBlock::parse(markdown.mid(starts[i])).first(), whole[i]);
        }
        GrowingMarkdown growing;
        for (qsizetype end = 0; end <= markdown.size(); ++end) {
            const QString text = markdown.left(end);
            QCOMPARE(growing.parse(text), MarkdownBlock::parse(text));
        }
        // A text that changes above its end is read whole again.
        const QString changed = QStringLiteral("Changed\n\n") + markdown;
        QCOMPARE(growing.parse(changed), MarkdownBlock::parse(changed));
        QCOMPARE(growing.lastRead(), changed.size());
    }

    // Each frame of a long streamed answer reads its last blocks, not the whole text: a long
    // paragraph from among its last lines (a line without spaces from among its last letters), a
    // long code block, fenced or indented, from its last line while open and not at all once
    // closed, and an open fenced block at the end of a list or quote from its last lines.
    void growingTextReadsOnlyItsEnd_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        QString paragraph;
        for (int i = 0; paragraph.size() < 20000; ++i)
            paragraph += QStringLiteral("Line %1 of one long paragraph.\n").arg(i);
        QString code = QStringLiteral("Intro\n\n```cpp\n");
        for (int i = 0; code.size() < 20000; ++i)
            code += QStringLiteral("    total += rows[%1];\n").arg(i);
        const QStringList codePieces = {"more code", " on its line\n", "``",
                                        "`\n",       "\nAfter",        " the code\n\nEnd"};
        QTest::newRow("paragraphs") << paragraphs(300)
                                    << QStringList{" more", " words\n\nNext", " paragraph", "\n\n```\ncode",
                                                   "\n```\n\nEnd"};
        QTest::newRow("a long paragraph")
            << paragraph << QStringList{"more words", " and more\n", "Another line", " and its end."};
        QString line;
        for (int i = 0; line.size() < 20000; ++i)
            line += QStringLiteral("word%1 ").arg(i);
        QTest::newRow("a long one-line paragraph")
            << line << QStringList{"more words", " and more ", "and its end.", "\nA line", " of its own"};
        QTest::newRow("a long code block") << code << codePieces;
        QString indented = QStringLiteral("Intro\n\n");
        for (int i = 0; indented.size() < 20000; ++i)
            indented += QStringLiteral("    total += rows[%1];\n").arg(i);
        QTest::newRow("a long indented code block")
            << indented << QStringList{"    more code", " on its line\n", "\n", "\n    after blank lines\n",
                                       "End",           " of it\n\nAfter"};
        QString listed = QStringLiteral("- Step\n\n  ```cpp\n");
        for (int i = 0; listed.size() < 20000; ++i)
            listed += QStringLiteral("  total += rows[%1];\n").arg(i);
        QTest::newRow("a long fenced block in a list")
            << listed
            << QStringList{"  more code", " on its line\n", "\n", "  after a blank line\n", "  x < y"};
        QString quoted = QStringLiteral("> Intro\n>\n> ```\n");
        for (int i = 0; quoted.size() < 20000; ++i)
            quoted += QStringLiteral("> total += rows[%1];\n").arg(i);
        QTest::newRow("a long fenced block in a quote")
            << quoted << QStringList{"> more", " code\n", ">\n", "> after\n"};
        QTest::newRow("a long line without spaces")
            << spaceless(20000)
            << QStringList{"moreLetters", "AndDigits0123", "+/Zz", "\nA line", " of its own"};
        // A link reference above keeps the text read whole, but not an open code block's lines.
        QTest::newRow("a long code block under a reference")
            << QStringLiteral("[r]: https://example.com\n\n") + code
            << QStringList{"more code", " on its line\n", "x[1]: y\n"};
    }
    void growingTextReadsOnlyItsEnd() {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        GrowingMarkdown growing;
        QCOMPARE(growing.parse(text), MarkdownBlock::parse(text));
        QCOMPARE(growing.lastRead(), text.size());
        for (const QString& piece : pieces) {
            text += piece;
            QCOMPARE(growing.parse(text), MarkdownBlock::parse(text));
            QVERIFY2(growing.lastRead() < 200,
                     qPrintable(piece + QLatin1Char(' ') + QString::number(growing.lastRead())));
        }
    }

    void rawHtmlShowsLiterally() {
        MarkdownView* view = showMarkdown(QStringLiteral("A <b>bold</b> claim"));
        auto* block = view->findChild<RichTextBlock*>(QStringLiteral("markdownBlock"));
        QVERIFY(block);
        QCOMPARE(block->toPlainText(), QStringLiteral("A <b>bold</b> claim"));
        for (QTextBlock::iterator it = block->document().begin().begin(); !it.atEnd(); ++it)
            QVERIFY(it.fragment().charFormat().fontWeight() <= QFont::Normal);
    }

    void linksOpenOnlyOnTheWeb_data() {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("card");
        QTest::addColumn<QStringList>("opened");

        QTest::newRow("https") << "https://example.com/a?b=1" << false
                               << QStringList{"https://example.com/a?b=1"};
        QTest::newRow("http") << "http://example.com" << false << QStringList{"http://example.com"};
        QTest::newRow("javascript") << "javascript:alert(1)" << false << QStringList{};
        QTest::newRow("upper-case javascript") << "JavaScript:alert(1)" << false << QStringList{};
        QTest::newRow("mail") << "mailto:a@example.com" << false << QStringList{};
        QTest::newRow("file") << "file:///etc/passwd" << false << QStringList{};
        QTest::newRow("data") << "data:text/html,hi" << false << QStringList{};
        QTest::newRow("relative") << "/api/files/1" << false << QStringList{};
        QTest::newRow("card link is inert") << "https://example.com" << true << QStringList{};
    }

    void linksOpenOnlyOnTheWeb() {
        QFETCH(QString, href);
        QFETCH(bool, card);
        QFETCH(QStringList, opened);

        MarkdownView* view = showMarkdown(QStringLiteral("[follow this link](%1) and more").arg(href),
                                          card ? MarkdownStyle::card() : MarkdownStyle::answer());
        auto* block = view->findChild<RichTextBlock*>(QStringLiteral("markdownBlock"));
        QVERIFY(block);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QPoint onLink(4, block->height() / 2);
        QCOMPARE(block->anchorAt(onLink), href);
        QTest::mouseClick(block, Qt::LeftButton, {}, onLink);
        QCOMPARE(opener->opened, opened);
    }

    void streamingRelaysOnlyTheLastBlocks() {
        const QString start = paragraphs(200);
        MarkdownView* view = showMarkdown(start);
        QCOMPARE(view->blockCount(), 200);
        QCOMPARE(view->relaidBlocks(), 200);
        QWidget* first = view->findChildren<RichTextBlock*>(QStringLiteral("markdownBlock")).first();

        // Tokens of one frame are taken together, and only the growing paragraph is laid again.
        QString text = start;
        for (const char* token : {" more", " and", " more"}) {
            text += QLatin1String(token);
            view->streamMarkdown(text);
        }
        QCOMPARE(view->frames(), 1);
        QTRY_COMPARE(view->frames(), 2);
        QCOMPARE(view->relaidBlocks(), 201);
        QCOMPARE(view->markdown(), text);

        // A new paragraph adds one block; the one before it is finished and kept.
        text += QStringLiteral("\n\nA new paragraph");
        view->streamMarkdown(text);
        view->flush();
        QCOMPARE(view->blockCount(), 201);
        QCOMPARE(view->relaidBlocks(), 202);

        // An underline turns the last paragraph into a heading: still only that block.
        text += QStringLiteral("\n---");
        view->streamMarkdown(text);
        view->flush();
        QCOMPARE(view->blockCount(), 201);
        QCOMPARE(view->relaidBlocks(), 203);

        // A fence opened at the end replaces the last block's kind, not the blocks before it.
        text += QStringLiteral("\n\n```cpp\nint a;");
        view->streamMarkdown(text);
        view->flush();
        QCOMPARE(view->blockCount(), 202);
        QCOMPARE(view->relaidBlocks(), 204);
        text += QStringLiteral("\nint b;");
        view->streamMarkdown(text);
        view->flush();
        QCOMPARE(view->relaidBlocks(), 205);
        auto* code = view->findChild<CodeBlock*>(QStringLiteral("codeBlock"));
        QVERIFY(code);
        QCOMPARE(code->code(), QStringLiteral("int a;\nint b;"));
        QCOMPARE(view->findChildren<RichTextBlock*>(QStringLiteral("markdownBlock")).first(), first);

        // Closing the fence leaves its code as it was. Two backticks are then a paragraph; the
        // third turns that same block into a code block.
        text += QStringLiteral("\n```\n\n``");
        view->setMarkdown(text);
        QCOMPARE(view->blockCount(), 203);
        QCOMPARE(view->relaidBlocks(), 206);
        text += QStringLiteral("`");
        view->setMarkdown(text);
        QCOMPARE(view->blockCount(), 203);
        QCOMPARE(view->relaidBlocks(), 207);
        QCOMPARE(view->findChildren<CodeBlock*>(QStringLiteral("codeBlock")).size(), 2);
        QCOMPARE(view->findChildren<RichTextBlock*>(QStringLiteral("markdownBlock")).first(), first);

        // The same text again lays out nothing.
        view->setMarkdown(text);
        QCOMPARE(view->relaidBlocks(), 207);
    }

    // A text is laid out at the width its place gives it, never first at the size a widget has
    // before any layout has placed it (which costs a whole second layout of every new block).
    void blocksWaitForTheirPlaceBeforeLayingOut() {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // A column that places its widgets only later, as an answer's column does while a frame
        // of it is built: what it shows meanwhile has the size a widget starts with.
        auto* layout = columnOf(window.get());
        layout->setEnabled(false);

        auto* block = new RichTextBlock(window.get());
        block->setHtml(QStringLiteral("<p>%1</p>").arg(QStringLiteral("word ").repeated(200)), QString(),
                       window->font());
        layout->addWidget(block);
        block->show();
        auto* view = new MarkdownView(*state, MarkdownStyle::answer(), window.get());
        layout->addWidget(view);
        view->show();
        view->setMarkdown(paragraphs(3));
        QList<RichTextBlock*> texts = view->findChildren<RichTextBlock*>(QStringLiteral("markdownBlock"));
        QCOMPARE(texts.size(), 3);
        texts << block;
        for (RichTextBlock* text : texts)
            QCOMPARE(text->document().textWidth(), -1.0);

        layout->setEnabled(true);
        layout->activate();
        for (RichTextBlock* text : texts) {
            QVERIFY(text->width() > 300);
            QCOMPARE(text->document().textWidth(), qreal(text->width()));
        }
    }

    // A row sizes its answer by hand, after the answer has taken its new text. The blocks that
    // did not change stay where they are meanwhile: squeezed into the old height and moved back,
    // every block of a streaming answer would be moved and drawn again at every frame.
    void finishedBlocksStayPutWhileTheTextGrows_data() {
        QTest::addColumn<QString>("more");
        QTest::newRow("longer last paragraph") << QStringLiteral(" and more words").repeated(20);
        QTest::newRow("new paragraphs") << QStringLiteral("\n\nAnother paragraph.").repeated(4);
        QTest::newRow("last paragraph gone") << QString();
    }

    void finishedBlocksStayPutWhileTheTextGrows() {
        QFETCH(QString, more);
        auto* view = new MarkdownView(*state, MarkdownStyle::answer(), window.get());
        const QString start = QStringLiteral("A long first paragraph with many words. ").repeated(30) +
                              QStringLiteral("\n\nA short one.\n\nThe last one grows");
        view->setMarkdown(start);
        window->resize(700, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        view->setGeometry(0, 0, 600, view->heightForWidth(600));
        QCoreApplication::processEvents();
        const QList<RichTextBlock*> blocks =
            view->findChildren<RichTextBlock*>(QStringLiteral("markdownBlock"));
        QCOMPARE(blocks.size(), 3);
        struct Watch : QObject {
            int moves = 0;
            bool eventFilter(QObject*, QEvent* e) override {
                moves += e->type() == QEvent::Move || e->type() == QEvent::Resize;
                return false;
            }
        } watch;
        const QRect first = blocks[0]->geometry();
        const QRect second = blocks[1]->geometry();
        blocks[0]->installEventFilter(&watch);
        blocks[1]->installEventFilter(&watch);

        view->setMarkdown(more.isEmpty() ? start.left(start.lastIndexOf(QStringLiteral("\n\n")))
                                         : start + more);
        QCOMPARE(watch.moves, 0);
        QCOMPARE(blocks[0]->geometry(), first);
        QCOMPARE(blocks[1]->geometry(), second);
        // The view is as tall as its blocks at once, and the row's own sizing changes nothing.
        QCOMPARE(view->height(), view->heightForWidth(600));
        view->setGeometry(0, 0, 600, view->heightForWidth(600));
        QCOMPARE(watch.moves, 0);
    }

    // A long answer opened with its thread shows its end at once and builds the blocks above it
    // right after, in order; a text arriving meanwhile leaves them waiting and lays out only what
    // changed.
    void longAnswerShowsItsEndFirst_data() {
        QTest::addColumn<bool>("streamsOn");
        QTest::newRow("left to build") << false;
        QTest::newRow("more text arrives") << true;
    }
    void longAnswerShowsItsEndFirst() {
        QFETCH(bool, streamsOn);
        auto* layout = columnOf(window.get());
        auto* view = new MarkdownView(*state, MarkdownStyle::answer(), window.get());
        layout->addWidget(view);
        layout->addStretch();
        const int count = 120;
        const QString text = paragraphs(count);
        view->setMarkdown(text, MarkdownView::Build::endFirst);
        QCOMPARE(view->blockCount(), count);
        QCOMPARE(view->relaidBlocks(), MarkdownView::eagerBlocks);
        QCOMPARE(view->unbuiltBlocks(), count - MarkdownView::eagerBlocks);
        // The blocks still to come are stood in for by about their height.
        QVERIFY(view->heightForWidth(600) > count * 30);
        window->show();
        if (streamsOn) {
            view->streamMarkdown(text + QStringLiteral(" more"));
            view->flush();
            QCOMPARE(view->unbuiltBlocks(), count - MarkdownView::eagerBlocks);
            QCOMPARE(view->relaidBlocks(), MarkdownView::eagerBlocks + 1);
            QTRY_COMPARE(view->unbuiltBlocks(), 0);
            QCOMPARE(view->relaidBlocks(), count + 1);
        } else {
            QTRY_COMPARE(view->unbuiltBlocks(), 0);
            QCOMPARE(view->relaidBlocks(), count);
        }
        QVERIFY(!view->findChild<QWidget*>(QStringLiteral("markdownUnbuilt")));
        QCOMPARE(view->findChildren<RichTextBlock*>(QStringLiteral("markdownBlock")).size(), count);
        // Every block in its place, top to bottom.
        QCOMPARE(view->layout()->count(), count);
        for (int i = 0; i < count; ++i) {
            auto* block = qobject_cast<RichTextBlock*>(view->layout()->itemAt(i)->widget());
            QVERIFY(block && block->toPlainText().startsWith(QStringLiteral("Paragraph %1 ").arg(i)));
        }
        view->selection()->selectAll();
        QVERIFY(view->selection()->selectedText().startsWith(QStringLiteral("Paragraph 0 with")));
    }

    // Thousands of one-line paragraphs, opened or arriving in one streamed event, never lay out
    // at once: the end shows first and the rest is built in slices of a bounded number of blocks.
    // Select All still takes it all.
    void longAnswerIsBuiltInBoundedSteps_data() {
        QTest::addColumn<bool>("streamed");
        QTest::newRow("opened") << false;
        QTest::newRow("streamed in one event") << true;
    }
    void longAnswerIsBuiltInBoundedSteps() {
        QFETCH(bool, streamed);
        auto* layout = columnOf(window.get());
        auto* view = new MarkdownView(*state, MarkdownStyle::answer(), window.get());
        layout->addWidget(view);
        layout->addStretch();
        window->resize(600, 800);
        window->show();
        const int count = 10000;
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines << QStringLiteral("L%1").arg(i);
        const QString text = lines.join(QStringLiteral("\n\n"));
        if (streamed) {
            view->streamMarkdown(lines.first());
            view->flush();
            view->streamMarkdown(text);
            view->flush();
        } else {
            view->setMarkdown(text, MarkdownView::Build::endFirst);
        }
        const qsizetype blocks = view->blockCount();
        QVERIFY(blocks > MarkdownView::eagerBlocks + MarkdownView::sliceBlocks);
        QVERIFY(blocks - view->unbuiltBlocks() <= MarkdownView::eagerBlocks);
        // Each slice builds at most its share.
        while (view->unbuiltBlocks() > 0)
            QCoreApplication::processEvents();
        QVERIFY(view->buildSlices() >= (blocks - MarkdownView::eagerBlocks) / MarkdownView::sliceBlocks);
        QVERIFY(view->largestSlice() <= MarkdownView::sliceBlocks);
        QVERIFY(!view->findChild<QWidget*>(QStringLiteral("markdownUnbuilt")));
        view->selection()->selectAll();
        const QString all = view->selection()->selectedText();
        QVERIFY(all.startsWith(QStringLiteral("L0\n")));
        QVERIFY(all.endsWith(QStringLiteral("L%1").arg(count - 1)));
        QCOMPARE(all.count(u'L'), count);
    }

    // A text too long to read at once is read over several turns, in pieces cut at line ends,
    // and then shows exactly what the whole text read at once shows, whatever crosses the cuts
    // (a code block, a list, a heading's underline). Select All while it is read takes it all.
    void longAnswerIsReadInSteps_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<bool>("selectEarly");
        QString code = QStringLiteral("```python\n");
        for (int i = 0; i < 5000; ++i)
            code += QStringLiteral("print('line %1')\n").arg(i);
        code += QStringLiteral("```\n\n");
        QString list;
        for (int i = 0; i < 6000; ++i)
            list += QStringLiteral("- item %1 of the list\n").arg(i);
        const QString heading = QStringLiteral("A heading\n===\n\n");
        QTest::newRow("paragraphs") << paragraphs(3000) << false << false;
        QTest::newRow("paragraphs streamed in one event") << paragraphs(3000) << true << false;
        QTest::newRow("a code block over many pieces")
            << paragraphs(500) + QStringLiteral("\n\n") + code + paragraphs(500) << false << false;
        QTest::newRow("a list, then a heading")
            << list + QStringLiteral("\n") + heading + paragraphs(20) << false << false;
        QString line;
        for (int i = 0; line.size() < 120000; ++i)
            line += QStringLiteral("word%1 ").arg(i);
        QTest::newRow("a paragraph of one long line") << line << false << false;
        QTest::newRow("selected while read") << paragraphs(3000) << false << true;
    }
    void longAnswerIsReadInSteps() {
        QFETCH(QString, text);
        QFETCH(bool, streamed);
        QFETCH(bool, selectEarly);
        QVERIFY(text.size() >= MarkdownView::readInStepsFrom);
        auto* layout = columnOf(window.get());
        auto* view = new MarkdownView(*state, MarkdownStyle::answer(), window.get());
        auto* whole = new MarkdownView(*state, MarkdownStyle::answer(), window.get());
        layout->addWidget(view);
        layout->addWidget(whole);
        window->resize(600, 800);
        window->show();
        // Shown whole the way the view's text comes: a streamed text's last block joins the text
        // above it as it does in the view.
        whole->setMarkdown(text, MarkdownView::Build::now, streamed);
        whole->buildAll();
        QVERIFY(!whole->reading());
        if (streamed) {
            view->streamMarkdown(text.left(10));
            view->flush();
            view->streamMarkdown(text);
            view->flush();
        } else {
            view->setMarkdown(text, MarkdownView::Build::endFirst);
        }
        QVERIFY(view->reading());
        QCOMPARE(view->blockCount(), streamed ? 1 : 0);
        if (!selectEarly) {
            QTRY_VERIFY(!view->reading());
            QVERIFY(view->readSteps() > 1);
        }
        view->selection()->selectAll();
        QVERIFY(!view->reading());
        QCOMPARE(view->unbuiltBlocks(), 0);
        QCOMPARE(view->blockCount(), whole->blockCount());
        whole->selection()->selectAll();
        QCOMPARE(view->selection()->selectedText(), whole->selection()->selectedText());
    }

    // Select All in a text still being built takes the blocks not built yet too.
    void selectAllTakesTheBlocksStillToBuild() {
        auto* layout = columnOf(window.get());
        auto* view = new MarkdownView(*state, MarkdownStyle::answer(), window.get());
        layout->addWidget(view);
        window->show();
        view->setMarkdown(paragraphs(200), MarkdownView::Build::endFirst);
        QVERIFY(view->unbuiltBlocks() > 0);
        view->selection()->selectAll();
        QCOMPARE(view->unbuiltBlocks(), 0);
        QVERIFY(view->selection()->selectedText().startsWith(QStringLiteral("Paragraph 0 with")));
    }

    void longStreamedParagraphMatchesItLaidOutWhole_data() {
        QTest::addColumn<QStringList>("tokens");
        QTest::addColumn<int>("narrowTo");     // a width the window takes after streaming, or 0
        QTest::addColumn<bool>("readsItsEnd"); // later texts are read from a cut, not whole
        QTest::addColumn<bool>("keepsLines");  // its finished lines are kept out of its document
        QStringList plain;
        for (int i = 0; i < 400; ++i)
            plain << QStringLiteral("word%1 ").arg(i) << (i % 7 == 6 ? QStringLiteral("\n") : QString());
        QTest::newRow("plain words with soft breaks") << plain << 0 << true << true;
        QTest::newRow("window narrowed afterwards") << plain << 430 << true << false;
        // Emphasis opened at the start and closed late changes text that was already laid out.
        QStringList late = plain;
        late.prepend(QStringLiteral("**opened "));
        late << QStringLiteral("closed** after");
        QTest::newRow("emphasis closed late") << late << 0 << false << false;
        QStringList link = plain;
        link.insert(300, QStringLiteral("[a link"));
        link << QStringLiteral("](https://example.com) end");
        QTest::newRow("link completed late") << link << 0 << false << false;
        // Marks, entities and wide characters all through a long paragraph, some cut by tokens.
        QStringList marked;
        const QStringList marks = {
            QStringLiteral("**bo"),   QStringLiteral("ld** "),
            QStringLiteral("a & b "), QStringLiteral("<tag> "),
            QStringLiteral("`co"),    QStringLiteral("de` "),
            QStringLiteral("[li"),    QStringLiteral("nk](https://example.com/a?b=1&c=2) "),
            QStringLiteral("wörd "),  QStringLiteral("x2 ")};
        for (int i = 0; i < 800; ++i)
            marked << QStringLiteral("w%1").arg(i) << marks.at(i % marks.size());
        // Emoji in lines that are soon finished: each line laid out again with one costs the
        // font a picture.
        marked[3] += QStringLiteral("😀 ");
        marked[400] += QStringLiteral("🎉 ");
        QTest::newRow("long paragraph with marks") << marked << 0 << true << true;
        // Right-to-left words among left-to-right ones, a code span and a link among them.
        QStringList mixed;
        for (int i = 0; i < 500; ++i)
            mixed << QStringLiteral("w%1 ").arg(i)
                  << (i % 3 == 0   ? QStringLiteral("שלום עולם ")
                      : i % 3 == 1 ? QStringLiteral("`קוד x` ")
                                   : QStringLiteral("[קישור](https://example.com/%1) ").arg(i));
        QTest::newRow("right-to-left words") << mixed << 0 << true << true;
        // A long bold run that ends after the cut, among the lines still open.
        QStringList bold = plain;
        bold.insert(500, QStringLiteral("**bold "));
        bold << QStringLiteral("still bold** plain") << plain;
        QTest::newRow("long bold run over the cut") << bold << 0 << true << true;
    }

    // A streamed answer joins its finished plain blocks into the text above them as they come.
    // However it came in, it shows the texts the whole answer joins, paragraph for paragraph,
    // and it is as tall and copies as the blocks shown one by one.
    void streamedBlocksJoinAsTheWholeTextDoes_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<int>("step");
        QString lists;
        for (int i = 0; i < 12; ++i)
            lists +=
                QStringLiteral("### Step %1\n\nIntro *%1*.\n\n1. one\n2. two\n\n- a\n- b **c**\n\n---\n\n")
                    .arg(i);
        QTest::newRow("realistic, a few words a frame") << realisticAnswer(12 * 1024) << 0;
        QTest::newRow("realistic, 400 characters a frame") << realisticAnswer(12 * 1024, 5) << 400;
        QTest::newRow("lists, headings and rules, 3 characters a frame") << lists << 3;
        QString nested;
        for (int i = 0; i < 8; ++i)
            nested += QStringLiteral(
                          "Intro %1.\n\n- - opens with a list\n  - b\n- c\n\n1. one\n   1. sub\n2. two\n\n"
                          "-\n\n#\n\n- \n- after an empty item\n\n")
                          .arg(i);
        QTest::newRow("nested lists and empty blocks, 5 characters a frame") << nested << 5;
    }

    void streamedBlocksJoinAsTheWholeTextDoes() {
        QFETCH(QString, markdown);
        QFETCH(int, step);
        auto* layout = columnOf(window.get());
        auto* streamed = new MarkdownView(*state, MarkdownStyle::answer(), window.get());
        auto* whole = new MarkdownView(*state, MarkdownStyle::answer(), window.get());
        auto* single = new MarkdownView(*state, MarkdownStyle::answer(), window.get());
        for (MarkdownView* view : {streamed, whole, single})
            layout->addWidget(view);
        layout->addStretch();
        window->resize(800, 20000);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QStringList tokens = step > 0 ? QStringList() : streamPieces(markdown);
        QString text;
        for (qsizetype i = 0; text.size() < markdown.size(); ++i) {
            text = step > 0 ? markdown.left((i + 1) * step) : text + tokens[i];
            streamed->setMarkdown(text, MarkdownView::Build::now, true);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        streamed->setMarkdown(markdown);
        // The same text, first seen as a stream, then settled.
        whole->setMarkdown(markdown, MarkdownView::Build::now, true);
        whole->setMarkdown(markdown);
        single->setMarkdown(markdown);
        layout->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        QVERIFY2(streamed->blockCount() < single->blockCount(),
                 qPrintable(QString::number(streamed->blockCount())));
        QCOMPARE(streamed->blockCount(), whole->blockCount());
        const QList<RichTextBlock*> a = textsOf(streamed);
        const QList<RichTextBlock*> b = textsOf(whole);
        QCOMPARE(a.size(), b.size());
        for (qsizetype i = 0; i < a.size(); ++i) {
            QCOMPARE(describe(a[i]->document()), describe(b[i]->document()));
            QCOMPARE(a[i]->heightForWidth(a[i]->width()), b[i]->heightForWidth(b[i]->width()));
        }
        // The joined texts keep the gaps and the copied blank lines of blocks apart.
        QCOMPARE(streamed->height(), single->height());
        streamed->selection()->selectAll();
        single->selection()->selectAll();
        QCOMPARE(streamed->selection()->selectedText(), single->selection()->selectedText());
    }

    // A streamed answer lays out again only the paragraph that grows: the finished paragraphs
    // joined above it keep their layout, however the text around them changes.
    void streamedTextLaysOutOnlyItsGrowingEnd() {
        auto* layout = columnOf(window.get());
        auto* view = new MarkdownView(*state, MarkdownStyle::answer(), window.get());
        layout->addWidget(view);
        layout->addStretch();
        window->resize(800, 4000);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QString markdown = QStringLiteral("## A heading to start with\n\n");
        for (int i = 0; i < 8; ++i)
            markdown += QStringLiteral("Paragraph %1 has **some** words, ").arg(i) +
                        QStringLiteral("and then a few more of them ").repeated(2 + i % 4) +
                        QStringLiteral("to close it.\n\n");
        QStringList relaid;
        for (qsizetype at = 30;; at += 30) {
            // Every frame ends inside a word: at a paragraph's end, appending the next paragraph
            // lays out the one it follows once more, which is not what this looks for.
            while (at < markdown.size() && !markdown.at(at).isLetter())
                ++at;
            // What each text showed before the frame, block by block.
            QHash<const QTextDocument*, QStringList> before;
            QObject frame;
            for (RichTextBlock* text : textsOf(view)) {
                const QTextDocument* doc = &text->document();
                for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
                    before[doc] << block.text();
                connect(doc, &QTextDocument::contentsChange, &frame, [&, doc](int from, int, int added) {
                    // Every block the change reaches is laid out again: each must be new or changed.
                    const QTextBlock last = doc->findBlock(from + added);
                    int index = doc->findBlock(from).blockNumber();
                    for (QTextBlock block = doc->findBlock(from); block.isValid();
                         block = block.next(), ++index) {
                        if (index < before[doc].size() && before[doc][index] == block.text())
                            relaid << block.text();
                        if (block == last) break;
                    }
                });
            }
            view->setMarkdown(markdown.left(at), MarkdownView::Build::now, true);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (at >= markdown.size()) break;
        }
        QVERIFY2(relaid.isEmpty(), qPrintable(relaid.join(QLatin1Char('|'))));
        QCOMPARE(textsOf(view).size(), 1);
    }

    void longStreamedParagraphMatchesItLaidOutWhole() {
        QFETCH(QStringList, tokens);
        QFETCH(int, narrowTo);
        QFETCH(bool, readsItsEnd);
        QFETCH(bool, keepsLines);
        auto* layout = columnOf(window.get());
        auto* streamed = new MarkdownView(*state, MarkdownStyle::answer(), window.get());
        auto* whole = new MarkdownView(*state, MarkdownStyle::answer(), window.get());
        layout->addWidget(streamed);
        layout->addWidget(whole);
        layout->addStretch();
        window->show();
        // Placed before the first text, as a streamed answer's column is.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QString text;
        for (const QString& token : tokens) {
            text += token;
            streamed->setMarkdown(text);
            // Each frame places the view's blocks before the next text comes.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        auto* a = streamed->findChild<RichTextBlock*>(QStringLiteral("markdownBlock"));
        QVERIFY(a);
        QCOMPARE(a->readFrom() > 0, readsItsEnd);
        whole->setMarkdown(text);
        if (narrowTo > 0) window->resize(narrowTo, window->height());
        layout->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        auto* b = whole->findChild<RichTextBlock*>(QStringLiteral("markdownBlock"));
        QVERIFY(b);
        QCOMPARE(a->width(), b->width());
        QCOMPARE(a->toPlainText(), b->toPlainText());
        QCOMPARE(a->heightForWidth(a->width()), b->heightForWidth(b->width()));
        // The same picture, though the streamed paragraph's finished lines are drawn as they
        // were first laid out, outside its document (until a new width lays it out again).
        QCOMPARE(a->document().characterCount() < b->document().characterCount(), keepsLines);
        QCOMPARE(a->grab().toImage(), b->grab().toImage());
        // Links answer a pointer on them there too (their ends may differ by half a letter).
        for (int y = 2; y < b->height(); y += 6)
            for (int x = 4; x < b->width() - 4; x += 5) {
                const QString href = b->anchorAt(QPoint(x, y));
                if (href.isEmpty() || b->anchorAt(QPoint(x - 4, y)) != href ||
                    b->anchorAt(QPoint(x + 4, y)) != href)
                    continue;
                QCOMPARE(a->anchorAt(QPoint(x, y)), href);
            }
    }

    void answerOfAMessageStreamsUntilTheRunEnds() {
        MarkdownView* view = showMarkdown(QString());
        ChatMessagePtr message = ChatMessage::assistant();
        message->streaming = true;
        message->setText(QStringLiteral("Hello"));
        view->showAnswer(*message);
        QVERIFY(view->framePending());
        message->streaming = false;
        message->appendText(QStringLiteral(" world"));
        view->showAnswer(*message);
        QVERIFY(!view->framePending());
        QCOMPARE(view->markdown(), QStringLiteral("Hello world"));
    }

    void codeBlockCopiesItsCode() {
        MarkdownView* view = showMarkdown(QStringLiteral("```python\nprint('hi')\n\n```\n"));
        auto* code = view->findChild<CodeBlock*>(QStringLiteral("codeBlock"));
        QVERIFY(code);
        auto* language = code->findChild<QLabel*>(QStringLiteral("codeLanguage"));
        QCOMPARE(language->text(), QStringLiteral("python"));
        QVERIFY(language->isVisibleTo(code));
        auto* copy = code->findChild<QToolButton*>(QStringLiteral("copyCode"));
        QCOMPARE(copy->toolTip(), QStringLiteral("Copy code"));

        auto* notices = new NoticeHost(window.get());
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("print('hi')\n"));
        QCOMPARE(notices->shownText(), QStringLiteral("Copied"));
    }

    void codeBlockWithoutLanguageHasNoLabel() {
        MarkdownView* view = showMarkdown(QStringLiteral("```\nplain\n```"));
        auto* language = view->findChild<QLabel*>(QStringLiteral("codeLanguage"));
        QVERIFY(language);
        QVERIFY(!language->isVisibleTo(view));
    }

    void codeButtonsFollowHoverAndWindowWidth_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("shownAtRest");

        QTest::newRow("wide window") << 600 << false;
        QTest::newRow("narrow window") << 599 << true;
    }

    void codeButtonsFollowHoverAndWindowWidth() {
        QFETCH(int, windowWidth);
        QFETCH(bool, shownAtRest);

        window->resize(windowWidth, 400);
        MarkdownView* view = showMarkdown(QStringLiteral("```\ncode\n```"));
        auto* code = view->findChild<CodeBlock*>(QStringLiteral("codeBlock"));
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(
            code->findChild<QWidget*>(QStringLiteral("codeButtons"))->graphicsEffect());
        QVERIFY(effect);
        QCOMPARE(code->buttonsShown(), shownAtRest);
        QCOMPARE(effect->opacity(), shownAtRest ? 1.0 : 0.0);

        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::mouseMove(code, QPoint(10, 10));
        QVERIFY(code->buttonsShown());
        QTRY_COMPARE_WITH_TIMEOUT(effect->opacity(), 1.0, 1000);

        QTest::mouseMove(window.get(), QPoint(window->width() - 2, window->height() - 2));
        QCOMPARE(code->buttonsShown(), shownAtRest);
        QTRY_COMPARE_WITH_TIMEOUT(effect->opacity(), shownAtRest ? 1.0 : 0.0, 1000);

        // The window crossing the breakpoint changes the rule at once.
        window->resize(shownAtRest ? 700 : 500, 400);
        QCOMPARE(code->buttonsShown(), !shownAtRest);
    }

    void codeBlockSpacingIsEven() {
        // Descenders above the box and in its code, capitals below it and in its code: the ink
        // comes nearest the box's edges there.
        MarkdownView* view = showMarkdown(QStringLiteral(
            "Text above, with descenders: jpgqy\n\n```\nCode Line jpgqy\n```\n\nText Below With Capitals"));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* code = view->findChild<CodeBlock*>(QStringLiteral("codeBlock"));
        const QImage image = view->grab().toImage();
        const QColor box = KeltoThemeX::tokens().surfaceAlt;
        const QColor ground = image.pixelColor(image.width() - 1, 0);
        // Ink is anything but the ground and the box, within the columns given.
        const auto inkInRow = [&](int y, int from, int to) {
            for (int i = from; i < to; ++i)
                if (image.pixelColor(i, y) != ground && image.pixelColor(i, y) != box) return true;
            return false;
        };
        const int x = code->x() + code->width() / 2;
        int top = 0;
        while (top < image.height() && image.pixelColor(x, top) != box)
            ++top;
        QVERIFY(top < image.height());
        int bottom = top;
        while (bottom + 1 < image.height() && image.pixelColor(x, bottom + 1) == box)
            ++bottom;
        const auto firstInk = [&](int from, int step, int left, int right) {
            int y = from;
            while (y > 0 && y < image.height() - 1 && !inkInRow(y, left, right))
                y += step;
            return y;
        };
        const int wide = image.width();
        // Inside the box, clear of its rounded corners.
        const int inLeft = code->x() + 12;
        const int inRight = code->x() + code->width() - 12;
        const struct {
            const char* where;
            int before, after;
        } gaps[] = {
            {"outside the box", top - firstInk(top - 1, -1, 0, wide),
             firstInk(bottom + 1, 1, 0, wide) - bottom},
            {"inside the box", firstInk(top + 1, 1, inLeft, inRight) - top,
             bottom - firstInk(bottom - 1, -1, inLeft, inRight)},
        };
        for (const auto& gap : gaps)
            QVERIFY2(qAbs(gap.before - gap.after) <= 4, qPrintable(QStringLiteral("%1: %2 px above, %3 below")
                                                                       .arg(QLatin1String(gap.where))
                                                                       .arg(gap.before)
                                                                       .arg(gap.after)));
    }

    // Lines stand their text's size times the style's factor apart (to the whole pixel),
    // whatever the face's own line height: 16 px answer text at 1.65 gives 26 px lines, not 1.65
    // times the face's 20 px line (33).
    void linesAreTheirSizeTimesTheFactorApart_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<qreal>("spacing");
        QTest::newRow("answer paragraph: 16 at 1.65") << "answer" << 26.0;
        QTest::newRow("card body: 14.5 at 1.55") << "card" << 22.0;
        QTest::newRow("code: 13.5 at 1.5") << "code" << 20.0;
        QTest::newRow("reasoning: 13.5 at 1.5") << "reasoning" << 20.0;
        QTest::newRow("message edit field: 15 at 1.5") << "field" << 23.0;
    }

    void linesAreTheirSizeTimesTheFactorApart() {
        QFETCH(QString, where);
        QFETCH(qreal, spacing);
        const QString prose =
            QStringLiteral("The statement has two hundred and fourteen rows. ").repeated(12);
        const QTextDocument* doc = nullptr;
        const RichTextBlock* text = nullptr;
        if (where == QLatin1String("field")) {
            auto* layout = columnOf(window.get());
            auto* field = new GrowingTextEdit(window.get());
            field->setTextFont(ui::textFont(15), 1.5);
            field->setLineRange(1, 20);
            layout->addWidget(field);
            layout->addStretch();
            window->show();
            field->setText(prose);
            doc = field->document();
        } else if (where == QLatin1String("reasoning")) {
            ChatMessagePtr message = ChatMessage::assistant();
            message->streaming = true;
            message->reasoning = prose;
            auto* layout = columnOf(window.get());
            auto* block = new ReasoningBlock(message, window.get());
            layout->addWidget(block);
            layout->addStretch();
            window->show();
            text = block->findChild<RichTextBlock*>(QStringLiteral("reasoningText"));
        } else if (where == QLatin1String("code")) {
            MarkdownView* view = showMarkdown(QStringLiteral("```\nlet a = 1\nlet b = 2\nlet c = 3\n```"));
            text = view->findChild<CodeBlock*>(QStringLiteral("codeBlock"))->textBlock();
        } else {
            MarkdownView* view = showMarkdown(
                prose, where == QLatin1String("card") ? MarkdownStyle::card() : MarkdownStyle::answer());
            text = view->findChild<RichTextBlock*>(QStringLiteral("markdownBlock"));
        }
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        if (text) doc = &text->document();
        QVERIFY(doc);
        QList<qreal> tops;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            const qreal y = doc->documentLayout()->blockBoundingRect(block).top();
            for (int i = 0; i < block.layout()->lineCount(); ++i)
                tops << y + block.layout()->lineAt(i).y();
        }
        QVERIFY2(tops.size() >= 3, qPrintable(QString::number(tops.size())));
        for (qsizetype i = 1; i < tops.size(); ++i)
            QVERIFY2(qAbs(tops[i] - tops[i - 1] - spacing) < 0.5,
                     qPrintable(QStringLiteral("line %1 is %2 below the one above, not %3")
                                    .arg(i)
                                    .arg(tops[i] - tops[i - 1])
                                    .arg(spacing)));
    }

    // Bulleted items get their mark a set gap before their text, centred on its small letters,
    // whether the list came whole or streamed in; a nested list's mark is a ring. The toolkit's
    // own marks, a narrow space from the text, are not drawn.
    void bulletsStandAGapFromTheirText_data() {
        QTest::addColumn<bool>("streamed");
        QTest::newRow("whole") << false;
        QTest::newRow("streamed") << true;
    }

    void bulletsStandAGapFromTheirText() {
        QFETCH(bool, streamed);
        const QString markdown =
            QStringLiteral("Before the list.\n\n- Your phone extension\n- Parking permits, which carry over\n"
                           "  - Visitor permits need renewing\n- The Friday lunch\n");
        MarkdownView* view = showMarkdown(streamed ? markdown.left(20) : markdown);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        for (qsizetype end = 20; streamed && end <= markdown.size(); end += 6) {
            view->setMarkdown(markdown.left(end));
            QCoreApplication::processEvents();
        }
        view->setMarkdown(markdown);
        QCoreApplication::processEvents();
        const RichTextBlock* text = nullptr;
        for (const RichTextBlock* block : view->findChildren<RichTextBlock*>())
            if (!block->bullets().isEmpty()) text = block;
        QVERIFY(text);
        const QList<RichTextBlock::Bullet> bullets = text->bullets();
        QList<int> depths;
        for (const RichTextBlock::Bullet& bullet : bullets)
            depths << bullet.depth;
        QCOMPARE(depths, (QList<int>{1, 1, 2, 1}));
        const QTextDocument& doc = text->document();
        QVERIFY(doc.toPlainText().contains(QStringLiteral("Visitor permits need renewing")));
        qsizetype item = 0;
        QList<qreal> gaps;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            if (!block.textList()) continue;
            QCOMPARE(block.textList()->format().style(), QTextListFormat::ListStyleUndefined);
            QVERIFY(item < bullets.size());
            const QRectF box = bullets[item++].box;
            const QTextLine line = block.layout()->lineAt(0);
            const QPointF origin = doc.documentLayout()->blockBoundingRect(block).topLeft();
            gaps << origin.x() + line.x() - box.right();
            const QFontMetricsF metrics(block.charFormat().font().resolve(doc.defaultFont()));
            const qreal baseline = origin.y() + line.y() + line.ascent();
            QVERIFY2(box.center().y() > baseline - metrics.xHeight() && box.center().y() < baseline,
                     qPrintable(QStringLiteral("mark at %1, small letters from %2 to %3")
                                    .arg(box.center().y())
                                    .arg(baseline - metrics.xHeight())
                                    .arg(baseline)));
        }
        QCOMPARE(item, bullets.size());
        // 16 px text: a gap of about half its size, the same for every item.
        for (qreal gap : gaps) {
            QVERIFY2(gap >= 6 && gap <= 9, qPrintable(QString::number(gap)));
            QCOMPARE(gap, gaps.first());
        }
    }

    // A table's cells keep room between their text and the grid, across and down, and a header
    // cell lines up with its column: on the left over a column that names no alignment, on the
    // right over a right-aligned one.
    void tableCellsKeepRoomAndAlignHeaders() {
        MarkdownView* view =
            showMarkdown(QStringLiteral("| Team | Floor | Desks |\n|---|---|--:|\n| Engineering | 5 | "
                                        "501\u2013540 |\n| Finance | 3 | 9 |\n"));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QTextTable* table = nullptr;
        const QTextDocument* doc = nullptr;
        for (const RichTextBlock* text : textsOf(view)) {
            for (QTextFrame* frame : text->document().rootFrame()->childFrames()) {
                if (auto* found = qobject_cast<QTextTable*>(frame)) {
                    table = found;
                    doc = &text->document();
                }
            }
        }
        QVERIFY(table);
        QCOMPARE(table->rows(), 3);
        QCOMPARE(table->columns(), 3);
        // The text of a cell's first line: its left and right ends, its top and bottom.
        struct Span {
            qreal left, right, top, bottom;
        };
        const auto spanOf = [doc, table](int row, int column) {
            const QTextBlock block = table->cellAt(row, column).firstCursorPosition().block();
            const QTextLine line = block.layout()->lineAt(0);
            const QPointF origin = doc->documentLayout()->blockBoundingRect(block).topLeft();
            return Span{origin.x() + line.cursorToX(0), origin.x() + line.cursorToX(block.length() - 1),
                        origin.y() + line.y(), origin.y() + line.y() + line.height()};
        };
        // The table starts at the text's left edge: its rule, then the cell's padding.
        QVERIFY2(spanOf(0, 0).left - doc->documentMargin() >= 9,
                 qPrintable(QString::number(spanOf(0, 0).left)));
        // Two cells' padding and the rule between them part the texts of neighbouring cells.
        const qreal across = spanOf(1, 1).left - spanOf(1, 0).right;
        const qreal down = spanOf(1, 0).top - spanOf(0, 0).bottom;
        QVERIFY2(across >= 17, qPrintable(QString::number(across)));
        QVERIFY2(down >= 11, qPrintable(QString::number(down)));
        for (int row = 1; row < 3; ++row) {
            QCOMPARE(spanOf(row, 0).left, spanOf(0, 0).left);
            QCOMPARE(spanOf(row, 1).left, spanOf(0, 1).left);
            QCOMPARE(spanOf(row, 2).right, spanOf(0, 2).right);
        }
    }

    void longCodeScrollsSideways() {
        window->resize(500, 400);
        const QString line = QStringLiteral("x").repeated(400);
        MarkdownView* view = showMarkdown(QStringLiteral("```\n%1\nshort\n```").arg(line));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* code = view->findChild<CodeBlock*>(QStringLiteral("codeBlock"));
        auto* scroll = code->findChild<QScrollArea*>(QStringLiteral("codeScroll"));
        QTRY_VERIFY(scroll->horizontalScrollBar()->maximum() > 0);
        QVERIFY(code->width() <= window->width());
        auto* text = code->findChild<RichTextBlock*>(QStringLiteral("codeText"));
        // Unwrapped: two lines of code are two lines of layout.
        QCOMPARE(text->document().firstBlock().layout()->lineCount(), 1);
        QVERIFY(code->height() >= text->height() + scroll->horizontalScrollBar()->height());

        // Code scrolled beneath the buttons (shown at rest in a narrow window) shows neither under
        // nor beside them, down to the end of the first line: only the block's own colour is there.
        QVERIFY(code->buttonsShown());
        view->setMarkdown(QStringLiteral("```python\n%1\n```").arg(QStringLiteral("gy|=W_").repeated(80)));
        code = view->findChild<CodeBlock*>(QStringLiteral("codeBlock"));
        scroll = code->findChild<QScrollArea*>(QStringLiteral("codeScroll"));
        text = code->findChild<RichTextBlock*>(QStringLiteral("codeText"));
        auto* buttons = code->findChild<QWidget*>(QStringLiteral("codeButtons"));
        QTRY_VERIFY(scroll->horizontalScrollBar()->maximum() > 0);
        const QRgb background = KeltoThemeX::tokens().surfaceAlt.rgb();
        const int lineBottom =
            text->mapTo(code, QPoint()).y() + int(text->document().firstBlock().layout()->lineAt(0).height());
        const int cornerRadius = 10;
        QRegion own;
        for (QWidget* child : buttons->findChildren<QWidget*>())
            if (child->isVisibleTo(code)) own += child->geometry().translated(buttons->pos());
        // Every offset of a glyph against the edge, a character's width of scrolling.
        for (int offset = 0; offset < 9; ++offset) {
            scroll->horizontalScrollBar()->setValue(40 + offset);
            const QImage image = code->grab().toImage();
            for (int y = cornerRadius; y < lineBottom; ++y)
                for (int x = buttons->x(); x < code->width(); ++x)
                    if (!own.contains(QPoint(x, y)) && image.pixel(x, y) != background)
                        QFAIL(qPrintable(QStringLiteral("code shows at %1,%2").arg(x).arg(y)));
        }
    }

    void reasoningLabel_data() {
        QTest::addColumn<bool>("thinking");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("label");

        QTest::newRow("thinking") << true << qint64(4) << QStringLiteral("Thinking…");
        QTest::newRow("seconds") << false << qint64(3) << QStringLiteral("Thought for 3s");
        QTest::newRow("under half a second") << false << qint64(0) << QStringLiteral("Thought for a moment");
    }

    void reasoningLabel() {
        QFETCH(bool, thinking);
        QFETCH(qint64, seconds);
        QFETCH(QString, label);
        QCOMPARE(ReasoningBlock::labelFor(thinking, seconds), label);
    }

    void reasoningClosesWhenTheAnswerStarts() {
        ChatMessagePtr message = ChatMessage::assistant();
        message->streaming = true;
        message->reasoning = QStringLiteral("  Looking at the options  ");
        message->setText(QStringLiteral("  "));
        auto* block = new ReasoningBlock(message, window.get());
        window->show();
        QCOMPARE(block->label(), QStringLiteral("Thinking…"));
        QVERIFY(block->isOpen());
        auto* text = block->findChild<RichTextBlock*>(QStringLiteral("reasoningText"));
        QVERIFY(text->isVisible());
        QCOMPARE(text->toPlainText(), QStringLiteral("Looking at the options"));

        const QDateTime started = QDateTime::currentDateTimeUtc();
        message->reasoningStartedAt = started;
        message->reasoningEndedAt = started.addMSecs(2600);
        message->appendText(QStringLiteral("Answer"));
        block->refresh();
        QCOMPARE(block->label(), QStringLiteral("Thought for 3s"));
        QVERIFY(!block->isOpen());
        QVERIFY(!text->isVisible());
    }

    // The header row is as wide as its parts: the mark, the label and the chevron side by side,
    // none cut or drawn over another, live and finished. Live, the mark is a small muted spinner;
    // finished, the reasoning icon. The label keeps the secondary ink either way.
    void reasoningHeaderShowsItsWholeRow_data() {
        QTest::addColumn<bool>("thinking");
        QTest::addColumn<QString>("label");
        QTest::newRow("live") << true << QStringLiteral("Thinking…");
        QTest::newRow("finished") << false << QStringLiteral("Thought for a moment");
    }
    void reasoningHeaderShowsItsWholeRow() {
        QFETCH(bool, thinking);
        QFETCH(QString, label);
        ChatMessagePtr message = ChatMessage::assistant();
        message->streaming = thinking;
        message->reasoning = QStringLiteral("Comparing the two plans");
        if (!thinking) message->setText(QStringLiteral("Plan B."));
        auto* layout = columnOf(window.get());
        auto* block = new ReasoningBlock(message, window.get());
        layout->addWidget(block);
        layout->addStretch();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* header = block->findChild<QPushButton*>(QStringLiteral("reasoningHeader"));
        auto* text = block->findChild<QLabel*>(QStringLiteral("reasoningLabel"));
        QCOMPARE(text->text(), label);
        QList<QWidget*> parts;
        for (QWidget* part : header->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (part->isVisible()) parts << part;
        std::sort(parts.begin(), parts.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts.at(1), text);
        QCOMPARE(parts.last()->objectName(), QStringLiteral("reasoningChevron"));
        QVERIFY(text->width() >= text->sizeHint().width());
        for (int i = 0; i + 1 < parts.size(); ++i)
            QVERIFY2(parts[i]->geometry().right() < parts[i + 1]->x(), qPrintable(parts[i]->objectName()));
        QVERIFY(header->rect().contains(parts.last()->geometry()));
        QCOMPARE(text->palette().color(QPalette::WindowText), KeltoThemeX::tokens().textSecondary);
        QCOMPARE(text->font().weight(), QFont::Medium);
        auto* spinner = block->findChild<BusyRing*>(QStringLiteral("reasoningSpinner"));
        auto* icon = block->findChild<QLabel*>(QStringLiteral("reasoningIcon"));
        QCOMPARE(spinner->isVisible(), thinking);
        QCOMPARE(icon->isVisible(), !thinking);
        if (thinking) {
            QCOMPARE(spinner->size(), QSize(12, 12));
            QCOMPARE(spinner->stroke(), 1.5);
            QCOMPARE(spinner->tone(), BusyRing::Tone::Muted);
        }
        QCOMPARE(text->x() - parts.first()->geometry().right() - 1, ExecutionSteps::markGapPx);
    }

    // One selection runs from a paragraph through the next into a code block: the shown texts in
    // order, never the markup behind them. The keyboard extends, copies and clears it.
    void selectionSpansParagraphsAndCode() {
        MarkdownView* view = showMarkdown(QStringLiteral(
            "First **bold** paragraph.\n\nSecond with [a link](https://example.com/x) and `code`.\n\n"
            "```js\nlet x = 1;\nlet y = 2;\n```\n\nAfter the code."));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QSignalSpy changed(view, &MarkdownView::selectionChanged);
        QList<RichTextBlock*> paragraphs =
            view->findChildren<RichTextBlock*>(QStringLiteral("markdownBlock"));
        std::sort(paragraphs.begin(), paragraphs.end(),
                  [](RichTextBlock* a, RichTextBlock* b) { return a->y() < b->y(); });
        QCOMPARE(paragraphs.size(), 3);
        RichTextBlock* first = paragraphs.first();
        RichTextBlock* code = view->findChild<CodeBlock*>()->textBlock();

        // The press's widget keeps the mouse while the button is down, as on screen.
        const QPoint codeEnd =
            first->mapFromGlobal(code->mapToGlobal(QPoint(code->width() - 1, code->height() - 1)));
        QTest::mousePress(first, Qt::LeftButton, {}, QPoint(1, first->height() / 2));
        QTest::mouseMove(first, QPoint(first->width() / 2, first->height() + 4));
        QTest::mouseMove(first, codeEnd);
        QTest::mouseRelease(first, Qt::LeftButton, {}, codeEnd);
        const QString expected =
            QStringLiteral("First bold paragraph.\n\nSecond with a link and code.\n\nlet x = 1;\nlet y = 2;");
        QCOMPARE(view->selection()->selectedText(), expected);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.last().first().toString(), expected);
        QCOMPARE(first->selection(), std::make_pair(0, first->length()));

        QGuiApplication::clipboard()->clear();
        QVERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);

        QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(changed.last().first().toString(), expected.chopped(1));
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(changed.last().first().toString().endsWith(QStringLiteral("let y = 2;\n\nAfter the code.")));
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(changed.last().first().toString(), QString());
        QCOMPARE(first->selection(), std::make_pair(0, 0));
    }

    // The context menu offers Copy only with a selection, and Select All.
    void selectionContextMenu() {
        MarkdownView* view = showMarkdown(QStringLiteral("One paragraph of words."));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* text = view->findChild<RichTextBlock*>(QStringLiteral("markdownBlock"));
        QTest::mouseDClick(text, Qt::LeftButton, {}, QPoint(2, text->height() / 2));
        QCOMPARE(view->selection()->selectedText(), QStringLiteral("One"));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), text->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(text, &event);
        auto* menu = view->findChild<QMenu*>();
        QVERIFY(menu);
        auto* copy = menu->findChild<QAction*>(QStringLiteral("selectionCopy"));
        QVERIFY(copy && copy->isEnabled());
        QGuiApplication::clipboard()->clear();
        copy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("One"));
        menu->findChild<QAction*>(QStringLiteral("selectionSelectAll"))->trigger();
        QCOMPARE(view->selection()->selectedText(), QStringLiteral("One paragraph of words."));
        menu->close();
    }

    // Card bodies are read, not selected.
    void cardMarkdownIsNotSelectable() {
        MarkdownView* view = showMarkdown(QStringLiteral("A card body."), MarkdownStyle::card());
        QVERIFY(!view->selection());
        QCOMPARE(view->focusPolicy(), Qt::NoFocus);
    }

    // The reasoning text is selected like the answer.
    void reasoningTextIsSelectable() {
        ChatMessagePtr message = ChatMessage::assistant();
        message->streaming = true;
        message->reasoning = QStringLiteral("Weighing rent against the commute");
        auto* layout = columnOf(window.get());
        auto* block = new ReasoningBlock(message, window.get());
        layout->addWidget(block);
        layout->addStretch();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QSignalSpy changed(block, &ReasoningBlock::selectionChanged);
        auto* text = block->findChild<RichTextBlock*>(QStringLiteral("reasoningText"));
        QTest::mouseDClick(text, Qt::LeftButton, {}, QPoint(20, 6));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.last().first().toString(), QStringLiteral("Weighing"));
    }

    void userToggleOverridesTheAutomaticRule() {
        ChatMessagePtr message = ChatMessage::assistant();
        message->streaming = true;
        message->reasoning = QStringLiteral("Hmm");
        auto* block = new ReasoningBlock(message, window.get());
        window->show();
        auto* header = block->findChild<QPushButton*>(QStringLiteral("reasoningHeader"));

        // Closed by the user while thinking, it stays closed when the answer starts and ends.
        QTest::mouseClick(header, Qt::LeftButton);
        QVERIFY(!block->isOpen());
        message->appendText(QStringLiteral("Done."));
        message->streaming = false;
        block->refresh();
        QVERIFY(!block->isOpen());

        // Opened by the user after the run, it stays open.
        QTest::mouseClick(header, Qt::LeftButton);
        QVERIFY(block->isOpen());
        block->refresh();
        QVERIFY(block->isOpen());
        QCOMPARE(block->findChild<RichTextBlock*>(QStringLiteral("reasoningText"))->toPlainText(),
                 QStringLiteral("Hmm"));
    }

    void linkButtonLabel_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("label");

        QTest::newRow("www removed") << "https://www.example.com/path"
                                     << "Open example.com";
        QTest::newRow("other host") << "http://docs.example.org"
                                    << "Open docs.example.org";
        QTest::newRow("not a link") << "not a link"
                                    << "Open link";
        QTest::newRow("empty") << ""
                               << "Open link";
    }

    void linkButtonLabel() {
        QFETCH(QString, link);
        QFETCH(QString, label);
        QCOMPARE(LinkButtons::label(link), label);
    }

    void linkButtonsOpenWebLinksOnly() {
        auto* buttons = new LinkButtons(
            *state, {QStringLiteral("https://www.example.com/a"), QStringLiteral("javascript:alert(1)")},
            window.get());
        window->show();
        const QList<Chip*> all = buttons->findChildren<Chip*>(QStringLiteral("linkButton"));
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0]->text(), QStringLiteral("Open example.com"));
        QTest::mouseClick(all[0], Qt::LeftButton);
        QTest::mouseClick(all[1], Qt::LeftButton);
        QCOMPARE(opener->opened, QStringList{QStringLiteral("https://www.example.com/a")});
    }

    void followupChipSendsItsPrompt() {
        // A live run makes the send wait in the queue, where it can be read.
        ChatMessagePtr live = ChatMessage::assistant();
        live->streaming = true;
        StateSetup::messages(*state) << live;
        auto* chips = new FollowupChips(*state,
                                        {{QStringLiteral("Shorter"), QStringLiteral("Make it shorter")},
                                         {QStringLiteral("In French"), QStringLiteral("Say it in French")}},
                                        window.get());
        window->show();
        const QList<Chip*> all = chips->findChildren<Chip*>(QStringLiteral("followupChip"));
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[1]->text(), QStringLiteral("In French"));
        QTest::mouseClick(all[1], Qt::LeftButton);
        QCOMPARE(state->sendQueue(), QStringList{QStringLiteral("Say it in French")});
    }
};

QTEST_MAIN(TestAnswerText)
#include "tst_answer_text.moc"
