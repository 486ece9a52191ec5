/*
 * Checks a keyed row model, the view that draws its rows and a tabbed page that makes its pages on
 * demand. The model tests write lists as short words: rows and fill turn words into model content
 * and shown turns it back, so lists compare as plain text. The geometry tests hand a row and a
 * rectangle to the view's static sizing functions and open no window. The interaction tests show a
 * real view, send it mouse and key events, and read its signals through spies.
 */
#include "support/OffscreenWindows.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/FocusMarks.h"
#include "ui/Fonts.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"
#include "ui/TabbedPage.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTextLayout>
#include <QToolButton>
#include <optional>

namespace {

// Rows from "key" or "key=title" words.
QList<ui::ListRow> rows(const QString& spec) {
    // For example "a b=x +more" gives two rows: a with an empty title and b titled x. The word
    // with the plus sign is skipped here, because fill turns it into the tail.
    QList<ui::ListRow> out;
    for (const QString& word : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.startsWith(QLatin1Char('+'))) continue;
        ui::ListRow row;
        // Without an equals sign section 0 is the whole word and section 1 is empty, so a bare "a"
        // becomes a key without a title.
        row.key = word.section(QLatin1Char('='), 0, 0);
        row.title = word.section(QLatin1Char('='), 1, 1);
        out << row;
    }
    return out;
}

// The rows of `spec` and its "+title" word, if any, as the tail.
void fill(RowListModel& model, const QString& spec) {
    // The rows change while the tail of the previous fill is still in place. The cases where rows
    // come and go in front of a tail depend on this order.
    model.setRows(rows(spec));
    // Stays empty when the spec has no plus word, and setting an empty tail removes the one an
    // earlier fill left.
    std::optional<ui::ListRow> tail;
    for (const QString& word : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (word.startsWith(QLatin1Char('+'))) {
            tail.emplace();
            // A key is handed in on purpose: keyedSync checks that the model drops it and that a
            // real row with this same key can stand beside the tail.
            tail->key = QStringLiteral("ignored");
            tail->title = word.mid(1);
        }
    model.setTail(tail);
}

// Writes the model in the notation that rows and fill read. Fetching the rows also counts as
// reading them, and keyedSync calls this for that effect alone.
QString shown(const RowListModel& model) {
    QStringList out;
    const QList<ui::ListRow> all = model.rows();
    for (int i = 0; i < all.size(); ++i) {
        const ui::ListRow& row = all.at(i);
        // Being keyless is what marks the tail, so the plus sign depends on the model's own answer
        // and not on the row's position.
        if (!model.isKeyed(i))
            out << QLatin1Char('+') + row.title;
        else
            out << (row.title.isEmpty() ? row.key : row.key + QLatin1Char('=') + row.title);
    }
    return out.join(QLatin1Char(' '));
}

// Has one control of each kind used here, in a fixed order: chase, done, cancel.
// blankControlsOnlyKeepRoom reaches done by its position 1, and other tests expect the labels in
// this order. The long title competes with the controls for width.
ui::ListRow withControls(const QString& key) {
    ui::ListRow row;
    row.key = key;
    row.title = QStringLiteral("A row with a fairly long title that has to give way to the controls");
    row.subtitle = QStringLiteral("second line");
    row.controls = {
        {QStringLiteral("chase"), ui::RowControl::Kind::pill, QStringLiteral("Normal"), ui::Ink::accent},
        {QStringLiteral("done"), ui::RowControl::Kind::textButton, QStringLiteral("Done"), ui::Ink::accent},
        {QStringLiteral("cancel"), ui::RowControl::Kind::icon, QStringLiteral("Cancel"), ui::Ink::muted,
         QStringLiteral("close")}};
    return row;
}

} // namespace

// Qt Test runs the private slots. A slot with a partner ending in _data runs once for each row of
// that table, and QFETCH reads the row's columns by name.
class TstRowList : public TestCase {
    Q_OBJECT

    void initEach() override {
        // The theme is process-wide, so it is put back to a fixed light one instead of relying on
        // what was applied before.
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
    }

private Q_SLOTS:
    // Qt Test runs this once before the first test. Two tests open the row menu, which is a popup.
    void initTestCase() { allowOffscreenPopups(); }

    // A long list's rows are made when read: none on setRows, a read row once, and on a reload
    // only the rows read before (to tell whether they changed).
    void madeWhenRead() {
        RowListModel model;
        // Both makers below share this counter by reference, so it adds up the calls from the
        // first load and the reload.
        int made = 0;
        // The inner lambda keeps its own copy of the title, since the parameter is gone once make
        // returns while the model goes on calling the maker.
        const auto make = [&made](const QString& title) {
            return [&made, title](int i) {
                ++made;
                ui::ListRow row;
                row.title = title + QString::number(i);
                return row;
            };
        };
        // Keys come from a separate function, so the model can tell rows apart without making
        // them. The made rows carry no key of their own; the model fills it in, as the find check
        // shows.
        const auto key = [](int i) { return QString::number(i); };
        model.setRows(100000, key, make(QStringLiteral("row ")));
        QCOMPARE(model.rowCount(), 100000);
        QCOMPARE(made, 0);
        QCOMPARE(model.rowAt(5).title, QStringLiteral("row 5"));
        // Row 5 was made by the read just before, so finding it by key reuses it and the count
        // stays at 1.
        QCOMPARE(model.find(QStringLiteral("5"))->key, QStringLiteral("5"));
        QCOMPARE(made, 1);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        // The keys are the same, so row 5 is kept and made once more for comparison. Its title
        // goes from "row 5" to "item 5", which gives the single change signal.
        model.setRows(100000, key, make(QStringLiteral("item ")));
        QCOMPARE(made, 2);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 5);
        // Row 6 was not read before the reload, so this is its first making, and it has to come
        // from the new maker.
        QCOMPARE(model.rowAt(6).title, QStringLiteral("item 6"));
    }

    // The model reaches the new list by key: kept rows keep their persistent indexes, only rows
    // that were read and whose value changed are told changed (a row never read has shown
    // nothing), and the model is never reset. A tail ("+title") stays last and keyless, so no row
    // key finds it, whatever the keys are.
    void keyedSync_data() {
        // The columns before and after are specs for fill, and result is what shown must write at
        // the end. The column changed counts dataChanged signals, and read tells whether the first
        // list is read before the second one arrives.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("changed");
        QTest::addColumn<bool>("read");
        QTest::newRow("first fill") << ""
                                    << "a b c"
                                    << "a b c" << 0 << true;
        QTest::newRow("same again") << "a b c"
                                    << "a b c"
                                    << "a b c" << 0 << true;
        QTest::newRow("one changed") << "a b c"
                                     << "a b=x c"
                                     << "a b=x c" << 1 << true;
        // Two separate runs go, b c and e, so positions shift between the removals.
        QTest::newRow("removed runs") << "a b c d e"
                                      << "a d"
                                      << "a d" << 0 << true;
        // New rows go in at the front, in the middle and at the end, around b and d, which stay.
        QTest::newRow("inserted runs") << "b d"
                                       << "a b c c2 d e"
                                       << "a b c c2 d e" << 0 << true;
        // A move alone is not a change of value, so no dataChanged is expected.
        QTest::newRow("reordered") << "a b c d"
                                   << "d c b a"
                                   << "d c b a" << 0 << true;
        // Row c moves to the front and gains a title, yet it must be reported once.
        QTest::newRow("moved and changed") << "a b c"
                                           << "c=x a b"
                                           << "c=x a b" << 1 << true;
        // No key is shared, so the old rows leave and the new ones are inserted; inserted rows are
        // not reported as changed.
        QTest::newRow("everything new") << "a b"
                                        << "x y z"
                                        << "x y z" << 0 << true;
        QTest::newRow("emptied") << "a b"
                                 << ""
                                 << "" << 0 << true;
        // The same edit as "one changed", but nobody has read row b, so its new title is reported
        // to nobody.
        QTest::newRow("one changed, never read") << "a b c"
                                                 << "a b=x c"
                                                 << "a b=x c" << 0 << false;
        // The second a is renamed a#2 and the third a#3. The b between them does not restart the
        // count.
        QTest::newRow("repeated keys stay apart") << ""
                                                  << "a a b a"
                                                  << "a a#2 b a#3" << 0 << true;
        QTest::newRow("tail comes") << "a b"
                                    << "a b c +more"
                                    << "a b c +more" << 0 << true;
        QTest::newRow("tail stays last as rows come and go") << "a b +more"
                                                             << "c a d +more"
                                                             << "c a d +more" << 0 << true;
        // The tail has no key, but a new title still has to be reported like a row's.
        QTest::newRow("tail changes") << "a +3"
                                      << "a +4"
                                      << "a +4" << 1 << true;
        QTest::newRow("tail goes") << "a b +more"
                                   << "a b"
                                   << "a b" << 0 << true;
        // One row has the tail's title as its key and the other has the key that fill hands in for
        // the tail. Neither may be mistaken for it.
        QTest::newRow("rows named like the tail") << "+more"
                                                  << "more ignored +more"
                                                  << "more ignored +more" << 0 << true;
        QTest::newRow("only a tail") << "a +more"
                                     << "+more"
                                     << "+more" << 0 << true;
    }
    void keyedSync() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, result);
        QFETCH(int, changed);
        QFETCH(bool, read);
        RowListModel model;
        // Attached before the first fill, so it sees the inserts, moves and removals of both
        // fills. In QtTest mode a broken model rule fails the test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        fill(model, before);
        // Called just to read the rows; the text is thrown away.
        if (read) shown(model);
        // Taken on the first list, so after the second fill they show what happened to the old
        // rows.
        QList<QPersistentModelIndex> kept;
        for (int i = 0; i < model.rowCount(); ++i)
            kept << QPersistentModelIndex(model.index(i));
        // The spies start after the first fill, so its signals are not counted.
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        fill(model, after);
        QCOMPARE(shown(model), result);
        QCOMPARE(changes.count(), changed);
        // A reset would invalidate the persistent indexes, and an attached view would lose its
        // selection.
        QCOMPARE(resets.count(), 0);
        for (const QPersistentModelIndex& index : kept) {
            // An index turns invalid when its row is removed, and the tail has no key to look up,
            // so both are passed over.
            if (!index.isValid() || !model.isKeyed(index.row())) continue;
            // A kept index still points at a row of the same key.
            QCOMPARE(model.rowOf(index.data(RowListModel::KeyRole).toString()), index.row());
        }
        for (int i = 0; i < model.rowCount(); ++i) {
            if (model.isKeyed(i)) {
                // Looking a row up by its own key must lead back to the same position. This fails
                // if two rows share a key or if the lookup was not updated after a move.
                QCOMPARE(model.rowOf(model.rowAt(i).key), i);
                continue;
            }
            // Reached for a keyless row, which has to be the last one. That also rules out a
            // second one.
            QCOMPARE(i, model.rowCount() - 1);
            // The role gives an invalid value rather than an empty string, so a caller can tell no
            // key from a blank one.
            QVERIFY(!model.index(i).data(RowListModel::KeyRole).isValid());
            QVERIFY(model.rowAt(i).key.isEmpty());
        }
    }

    void controlsStayRightOfTheText() {
        const ui::ListRow row = withControls(QStringLiteral("k"));
        const QRect rect(0, 0, 500, RowListView::rowHeight(row));
        const RowListView::Geometry g = RowListView::geometry(row, rect);
        QCOMPARE(g.controls.size(), 3);
        // QRect::right is the last pixel inside the rectangle, so both sides of this comparison
        // count the same way.
        QCOMPARE(g.controls.last().right(), rect.right() - RowListView::sidePadding);
        // Strictly less means that neighbours share no pixel, and that the controls run from left
        // to right in the row's order.
        for (int i = 1; i < g.controls.size(); ++i)
            QVERIFY(g.controls.at(i - 1).right() < g.controls.at(i).left());
        // The title is the part that shrinks: its rectangle ends before the first control although
        // the text is far longer.
        QVERIFY(g.title.right() < g.controls.first().left());
        QVERIFY(g.subtitle.top() >= g.title.bottom());
        for (const QRect& control : g.controls)
            QVERIFY(rect.contains(control));
    }

    // A wide row keeps its trailing text in a column at the right; a narrow one puts it on a
    // line of its own under the subtitle, so the title and summary keep the row's width.
    void trailingTextMovesUnderWhenNarrow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("below");
        QTest::addColumn<int>("height");
        // Heights are in pixels. The extra line for the trailing text adds 18, from 60 to 78.
        QTest::newRow("wide") << 800 << false << 60;
        // The limit itself still counts as wide; the move under the subtitle starts below it.
        QTest::newRow("just wide enough") << RowListView::trailingBelowUnder << false << 60;
        QTest::newRow("narrow") << 420 << true << 78;
    }
    void trailingTextMovesUnderWhenNarrow() {
        QFETCH(int, width);
        QFETCH(bool, below);
        QFETCH(int, height);
        ui::ListRow row;
        row.key = QStringLiteral("k");
        row.title = QStringLiteral("Sent the weekly summary to the team");
        row.subtitle = QStringLiteral("Gmail · send_email");
        row.trailing = QStringLiteral("allowed by your standing permission · 2 min ago");
        // Height and geometry are separate calls and must agree: the rectangle given to geometry
        // below has exactly this height.
        QCOMPARE(RowListView::rowHeight(row, width), height);
        const QRect rect(0, 0, width, height);
        const RowListView::Geometry g = RowListView::geometry(row, rect);
        QCOMPARE(g.trailingBelow, below);
        // QRect::contains refuses a null rectangle, so this also shows that the trailing text got
        // a place at all.
        QVERIFY(rect.contains(g.trailing));
        if (below) {
            // With nothing beside it the title gets the full width between the paddings, for
            // example 420 less twice the side padding.
            QCOMPARE(g.title.width(), width - 2 * RowListView::sidePadding);
            QCOMPARE(g.trailing.left(), g.title.left());
            QVERIFY(g.trailing.top() >= g.subtitle.bottom());
        } else {
            QVERIFY(g.title.right() < g.trailing.left());
        }
    }

    // A wrapping summary takes the lines it needs at the row's width, never an empty one.
    void wrappedSubtitleTakesItsLines_data() {
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        const QString shortText = QStringLiteral("Added a meeting on Tuesday");
        const QString longText = QStringLiteral(
            "Looked up the trains from Rossio to Sintra on Wednesday morning; the 9:11 arrives at 9:50, "
            "the 9:41 at 10:20, and tickets can be bought at the station or online.");
        // A second summary line and a trailing line each add 18 to the 60. The long text at 800
        // needs the first and the short text at 420 the second, so both are 78; the long text at
        // 420 needs both and reaches 96.
        QTest::newRow("short, wide") << shortText << 800 << 60;
        QTest::newRow("long, wide") << longText << 800 << 78;
        QTest::newRow("short, narrow") << shortText << 420 << 78;
        QTest::newRow("long, narrow") << longText << 420 << 96;
    }
    void wrappedSubtitleTakesItsLines() {
        QFETCH(QString, subtitle);
        QFETCH(int, width);
        QFETCH(int, height);
        ui::ListRow row;
        row.key = QStringLiteral("k");
        row.title = QStringLiteral("calendar_create");
        row.subtitle = subtitle;
        row.wrapSubtitle = true;
        row.trailing = QStringLiteral("approved · Dec 14 10:12 AM");
        QCOMPARE(RowListView::rowHeight(row, width), height);
        const RowListView::Geometry g = RowListView::geometry(row, QRect(0, 0, width, height));
        QVERIFY(QRect(0, 0, width, height).contains(g.subtitle));
        // With a height of 96 the last pixel row is 95, so the trailing line may end there but no
        // lower.
        if (g.trailingBelow) QVERIFY(g.trailing.bottom() < height);
    }

    // Rows are sized without laying out each summary; the height must still be the one a text
    // layout gives, at every width, for texts near the edge and for texts the shortcut leaves to
    // the layout (other scripts, line breaks, a word longer than the line).
    void wrappedHeightMatchesTheLayout_data() {
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("sentence") << QStringLiteral(
            "Read three pages and wrote a summary of what it found there, long enough for two lines.");
        // Kerning pulls pairs such as AV together, so the text is narrower than the sum of its
        // letters and a plain sum could wrap too early.
        QTest::newRow("kerned capitals") << QStringLiteral("AVAWAYAT TAVAWA LTAVYAVA WAVATY AVAVAVAV TTTT");
        // Spaces that hang over the end of the first line must not count as a second line.
        QTest::newRow("trailing spaces") << QStringLiteral("Added a meeting on Tuesday                    ");
        QTest::newRow("one long word")
            << QStringLiteral("https://example.com/a/very/long/path/that/never/breaks");
        QTest::newRow("long word then more")
            << QStringLiteral("https://example.com/a/very/long/path/that/never/breaks and then some");
        // Needs two lines even where the width would hold the whole text.
        QTest::newRow("line break") << QStringLiteral("First line\nsecond line");
        QTest::newRow("accents and dashes")
            << QStringLiteral("Café crème – déjà vu … naïve façade “quoted” ÆØÅ");
        QTest::newRow("greek") << QStringLiteral("Καλημέρα κόσμε, αυτό είναι ένα κείμενο για δοκιμή γραμμών");
        QTest::newRow("arabic") << QStringLiteral("مرحبا بالعالم هذا نص طويل بما يكفي ليلتف على سطرين");
        QTest::newRow("cjk") << QStringLiteral("这是一个足够长的中文句子用来测试换行是否与布局一致的情况");
    }
    void wrappedHeightMatchesTheLayout() {
        QFETCH(QString, subtitle);
        ui::ListRow row;
        row.key = QStringLiteral("k");
        row.title = QStringLiteral("tool");
        row.subtitle = subtitle;
        row.wrapSubtitle = true;
        // The reference layout is a fair measure only if the row height is worked out with the
        // same font.
        const QFont font = ui::textFont(12.5);
        // Steps of 3 give 207 widths from 80 to 698, so the break falls at many different words.
        // The row has no trailing text, so a narrow width adds no other line.
        for (int width = 80; width <= 700; width += 3) {
            QString flat = subtitle;
            // QTextLayout does not break at a newline character; it needs the line separator.
            flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
            QTextLayout layout(flat, font);
            layout.beginLayout();
            // One line is enough, because the question is just whether text is left over after it.
            QTextLine first = layout.createLine();
            first.setLineWidth(width - 2 * RowListView::sidePadding);
            const int end = first.textStart() + first.textLength();
            layout.endLayout();
            // Spaces and separators left after the first line are trimmed, so they do not make a
            // second one.
            const bool twoLines =
                !flat.mid(end).replace(QChar::LineSeparator, QLatin1Char(' ')).trimmed().isEmpty();
            // The summary is held to two lines here: text that would need three still gives 78.
            QCOMPARE(RowListView::rowHeight(row, width), twoLines ? 78 : 60);
        }
    }

    // A blank control keeps its room, so the controls before it line up with a row that shows it,
    // but it is neither drawn nor used nor named.
    void blankControlsOnlyKeepRoom() {
        ui::ListRow shown = withControls(QStringLiteral("a"));
        ui::ListRow blank = withControls(QStringLiteral("b"));
        // Position 1 is done. Row b keeps its label but loses the id and is flagged blank.
        blank.controls[1].id.clear();
        blank.controls[1].blank = true;
        const QRect rect(0, 0, 520, RowListView::rowHeight(shown, 520));
        // The first control sits left of done, so it lands in the same place only if the blank one
        // kept its full width.
        QCOMPARE(RowListView::geometry(blank, rect).controls.first(),
                 RowListView::geometry(shown, rect).controls.first());
        RowListModel model;
        model.setRows({shown, blank});
        QCOMPARE(model.data(model.index(1), Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("Normal, Cancel"));
        RowListView view(&model);
        view.resize(520, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy used(&view, &RowListView::controlUsed);
        // Done has no usable control in row b, so its place is taken from row a and moved down by
        // the top of row b. This works because row a starts at the top of the viewport.
        const QRect done = view.controlRect(QStringLiteral("a"), QStringLiteral("done"));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          done.center() + QPoint(0, view.visualRect(model.index(1)).top()));
        QCOMPARE(used.count(), 0);
        view.setFocus();
        view.setCurrentIndex(model.index(1));
        // Return opens the row's menu, which must leave out the blank control just as the
        // accessible description does.
        QTest::keyClick(&view, Qt::Key_Return);
        QStringList names;
        for (QAction* action : view.findChild<QMenu*>(QStringLiteral("rowMenu"))->actions())
            names << action->text();
        QCOMPARE(names, QStringList({"Normal", "Cancel"}));
    }

    // A list that takes the focus as its page opens marks no row; Tab or an arrow key marks the
    // current row, and a click in the window ends the marks (buttons' focus frames alike).
    void currentRowIsMarkedForTheKeyboardOnly() {
        ui::followFocusMarks();
        QWidget window;
        auto* before = new QToolButton(&window);
        // A tool button normally takes the focus by Tab alone. The click at the end of this test
        // needs it to take the focus by mouse too.
        before->setFocusPolicy(Qt::StrongFocus);
        RowListModel model;
        model.setRows(rows(QStringLiteral("a b c")));
        auto* view = new RowListView(&model, &window);
        // Starts 40 pixels down, leaving the strip above free for the button.
        view->setGeometry(0, 40, 400, 300);
        window.resize(400, 340);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A widget has focus only in the active window, and without a window manager nothing else
        // may activate this one.
        QApplication::setActiveWindow(&window);

        // The reason matters: this is focus set by the program, as when a page opens, and not by
        // Tab.
        view->setFocus(Qt::OtherFocusReason);
        QVERIFY(view->hasFocus());
        QVERIFY(!ui::keyboardFocus(view));
        QTest::keyClick(view, Qt::Key_Down);
        QVERIFY(ui::keyboardFocus(view));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model.index(2)).center());
        QVERIFY(!ui::keyboardFocus(view));

        // Moves the focus away without a key, so the Tab that follows is what brings the marks
        // back. The list was created after the button and is next in the tab order.
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        QTRY_VERIFY(view->hasFocus());
        QVERIFY(ui::keyboardFocus(view));
        QTest::mouseClick(before, Qt::LeftButton);
        // The button now has the focus, but by mouse, so neither it nor the list it was taken from
        // may show a mark.
        QVERIFY(!ui::keyboardFocus(before));
        QVERIFY(!ui::keyboardFocus(view));
    }

    void clicksAndKeysReachControls() {
        RowListModel model;
        model.setRows({withControls(QStringLiteral("a")), withControls(QStringLiteral("b"))});
        ui::ListRow note;
        note.title = QStringLiteral("2 more");
        model.setTail(note);
        RowListView view(&model);
        view.resize(520, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy used(&view, &RowListView::controlUsed);
        QSignalSpy activated(&view, &RowListView::rowActivated);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          view.controlRect(QStringLiteral("b"), QStringLiteral("done")).center());
        QCOMPARE(used.count(), 1);
        // The signal carries the row's key and the control's id, not the label or the position.
        QCOMPARE(used.first().at(0).toString(), QStringLiteral("b"));
        QCOMPARE(used.first().at(1).toString(), QStringLiteral("done"));
        // The point lies over the text, left of the controls, so the click belongs to the row and
        // activates it.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          view.visualRect(model.index(0)).topLeft() + QPoint(30, 20));
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.first().at(0).toString(), QStringLiteral("a"));
        // Return on the current row offers its controls by name.
        view.setFocus();
        view.setCurrentIndex(model.index(0));
        QTest::keyClick(&view, Qt::Key_Return);
        // The key click has already returned with the menu still open, so the test can look it up
        // by object name and use it.
        auto* menu = view.findChild<QMenu*>(QStringLiteral("rowMenu"));
        QVERIFY(menu);
        QStringList names;
        for (QAction* action : menu->actions())
            names << action->text();
        QCOMPARE(names, QStringList({"Normal", "Done", "Cancel"}));
        // Triggering an action does what choosing it would, and reports through the same signal as
        // a click on the control.
        menu->actions().last()->trigger();
        QCOMPARE(used.last().at(1).toString(), QStringLiteral("cancel"));
        // An open popup would take the mouse click that follows.
        menu->close();
        // The tail is a note: neither a click nor Return activates it.
        const int usedBefore = int(used.count());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(2)).center());
        view.setCurrentIndex(model.index(2));
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(used.count(), usedBefore);
        // The accessible text joins title and subtitle with a comma. The helper is called here
        // just to get the same long title.
        QCOMPARE(model.data(model.index(0), Qt::AccessibleTextRole).toString(),
                 withControls(QString()).title + QStringLiteral(", second line"));
    }

    void tabsMakePagesWhenFirstShown_data() {
        QTest::addColumn<bool>("dropWhenLeft");
        QTest::newRow("kept") << false;
        QTest::newRow("dropped") << true;
    }
    void tabsMakePagesWhenFirstShown() {
        QFETCH(bool, dropWhenLeft);
        TabbedPage page(QStringLiteral("Things"),
                        {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}, 7);
        // There are three tabs, so the asked index 7 becomes the last one, 2.
        QCOMPARE(page.currentTab(), 2); // clamped
        QList<int> made;
        page.setPageMaker(
            [&made](int tab) {
                made << tab;
                return new QLabel(QString::number(tab));
            },
            dropWhenLeft ? TabbedPage::Keep::whileShown : TabbedPage::Keep::whileScreenLives);
        // Setting the maker builds the page of the tab already showing, at once, and no other.
        QCOMPARE(made, QList<int>({2}));
        QVERIFY(!page.page(0));
        page.setCurrentTab(0);
        page.setCurrentTab(2);
        page.setCurrentTab(0);
        // The path is 2, 0, 2, 0. Kept pages are made on the first visit, giving 2 and 0; dropped
        // ones are made again on each return, giving four entries.
        QCOMPARE(made, dropWhenLeft ? QList<int>({2, 0, 2, 0}) : QList<int>({2, 0}));
        QCOMPARE(page.page(2) != nullptr, !dropWhenLeft);
        // Tab 1 was not visited, so its label can change before it has a page.
        page.setTabLabel(1, QStringLiteral("Two (12)"));
        QCOMPARE(page.tabBar()->tabText(1), QStringLiteral("Two (12)"));
        page.setBusy(true);
        QVERIFY(page.busy());
        page.setBusy(false);
        QVERIFY(!page.busy());
    }
};

// The class is declared in this source file, so its moc output has to be included here as well.
QTEST_MAIN(TstRowList)
#include "tst_row_list.moc"
