/*
 * Drives the ui widgets and their helpers through Qt Test: it builds them offscreen, sends
 * simulated clicks and keys, and compares sizes, signals and grabbed pixels with worked-out
 * values. Qt Test runs a slot named with the suffix _data first to fill a table, then its partner
 * once per row, which reads the row through QFETCH. The theme applied through KeltoThemeX is
 * shared by the whole run, so tests that switch it end on light and several others read whatever
 * is set. A failed QVERIFY or QCOMPARE returns from the function it stands in, so any cleanup
 * after it is skipped. The network tests talk to a FakeService and share one picture cache, which
 * they clear where an old entry could answer.
 */
#include "support/FakeService.h"
#include "support/OffscreenWindows.h"
#include "support/Settle.h"
#include "support/TestCase.h"
#include "support/TestImages.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/BalancedLines.h"
#include "ui/BusyRing.h"
#include "ui/CardFrame.h"
#include "ui/Chip.h"
#include "ui/ConfirmDialog.h"
#include "ui/DialogButton.h"
#include "ui/Dialogs.h"
#include "ui/ElidedLabel.h"
#include "ui/EmojiText.h"
#include "ui/EmptyState.h"
#include "ui/Fonts.h"
#include "ui/GrowingTextEdit.h"
#include "ui/Icons.h"
#include "ui/InertText.h"
#include "ui/KeyedRows.h"
#include "ui/LaterTurn.h"
#include "ui/LineHeight.h"
#include "ui/NetworkImage.h"
#include "ui/PageFrame.h"
#include "ui/PictureDialog.h"
#include "ui/PlainLabel.h"
#include "ui/RenameDialog.h"
#include "ui/ScrollPage.h"
#include "ui/SegmentedControl.h"
#include "ui/Switch.h"
#include "ui/TextColor.h"
#include "ui/Tint.h"
#include "ui/WrapLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QDataStream>
#include <QFontInfo>
#include <QGlyphRun>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// A PNG whose header claims `width` x `height` pixels, with one small data block: what a reader
// learns before it decodes anything.
QByteArray claimedPng(quint32 width, quint32 height) {
    // Builds one PNG chunk: the length of the data alone, then type and data, then a checksum.
    // QDataStream writes big-endian by default, which is the byte order PNG asks for, so the
    // numbers can be streamed as they are.
    const auto chunk = [](const QByteArray& type, const QByteArray& data) {
        QByteArray out;
        QDataStream(&out, QIODevice::WriteOnly) << quint32(data.size());
        // The checksum covers the type and the data but not the length, so those two are joined
        // before it is computed.
        const QByteArray body = type + data;
        quint32 crc = 0xFFFFFFFFu;
        for (const char byte : body) {
            crc ^= quint8(byte);
            // Takes one bit per step. 0u - (crc & 1u) is all ones when the low bit is set and zero
            // otherwise, so the polynomial is mixed in for set bits without a branch.
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        QByteArray tail;
        // The register starts as all ones and is inverted again at the end; with either half left
        // out a reader that checks the CRC would reject the chunk for that instead of for its
        // size.
        QDataStream(&tail, QIODevice::WriteOnly) << (crc ^ 0xFFFFFFFFu);
        return out + body + tail;
    };
    QByteArray header;
    // After the two sizes come 8 bits per channel, colour type 6 (RGB with alpha), and zeros for
    // compression, filter and interlace: 13 bytes, the length an IHDR chunk must have.
    QDataStream(&header, QIODevice::WriteOnly)
        << width << height << quint8(8) << quint8(6) << quint8(0) << quint8(0) << quint8(0);
    // The signature is given its length of 8 explicitly. qCompress puts a four-byte size of its
    // own before the zlib stream, which PNG does not know, so mid(4) drops it. The 64 zero bytes
    // are far fewer than a large header promises, which keeps the file tiny whatever size it
    // claims.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
           chunk("IDAT", qCompress(QByteArray(64, '\0')).mid(4)) + chunk("IEND", {});
}

// The distinct pixel values of a picture, alpha included. A surface of one flat fill gives a set
// of one, so the size of the set tells whether anything was drawn on it.
QSet<QRgb> colours(const QImage& image) {
    QSet<QRgb> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out.insert(image.pixel(x, y));
    return out;
}

// A wrapped text: as many 20 px lines as 1600 px of it take at a width. Its minimum is its
// height at its narrowest, far taller than at a wide one.
class Paragraph : public QWidget {
public:
    explicit Paragraph(QWidget* parent)
        : QWidget(parent) {
        // Height for width is declared both in the size policy and through the virtual below, so
        // code that asks either way learns that the height depends on the width.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // A division rounded up: at 400 px (1600 + 399) / 400 is 4 lines or 80 px, at 100 px it is 16
    // lines or 320 px, and from 800 to 1599 px it is 2 lines or 40 px. The max keeps a width of 0
    // from dividing by zero.
    int heightForWidth(int width) const override { return 20 * ((1600 + width - 1) / std::max(width, 1)); }
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }
    // The minimum is 320 px high while the wide page in the test needs just 40 px per text. A page
    // that sized itself by minimum heights would therefore end in a large empty space, which the
    // scroll page test would see.
    QSize minimumSizeHint() const override { return {100, heightForWidth(100)}; }
};

// A row that would take far less than its natural height if pressed.
class Block : public QWidget {
public:
    using QWidget::QWidget;
    // Sixteen of these need 640 px at this height but 160 px at the minimum below. In a 400 px
    // view a layout allowed to press them would fit them all and show no scroll bar, so the gap
    // between the two hints is what exposes pressing.
    QSize sizeHint() const override { return {100, 40}; }
    QSize minimumSizeHint() const override { return {10, 10}; }
};

// Counts pixels that are more than half opaque, so faint antialiased edges are left out and an
// empty transparent pixmap gives 0.
int inkedPixels(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 128;
    return n;
}

} // namespace

// Private slots are the tests, run in the order they are declared; a slot with a _data partner
// runs once per row of it. Static helpers outside that pattern take arguments, so Qt Test does not
// run them as tests.
class TstUiWidgets : public TestCase {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls initTestCase once before the first test, so this holds for the windows of
    // every test below.
    void initTestCase() { allowOffscreenWindowLimits(); }

    // A text colour given after the label was first polished survives the style sheet's repolish
    // (a sheet set above it, a move under another parent): it is not put back to the body colour.
    // A dialog's action is filled in its role's tone and its way out has no fill of its own; each
    // follows a theme change by itself, and a role given again replaces the look it had.
    void dialogButtonsFollowTheTheme_data() {
        // The role crosses the table as an int, which needs no meta-type declaration, and is cast
        // back to ui::DialogRole in the test.
        QTest::addColumn<int>("role");
        QTest::newRow("primary") << int(ui::DialogRole::primary);
        QTest::newRow("danger") << int(ui::DialogRole::danger);
        QTest::newRow("cancel") << int(ui::DialogRole::cancel);
    }
    void dialogButtonsFollowTheTheme() {
        QFETCH(int, role);
        // The button is built under the light theme and the loop starts with dark, so the first
        // pass already checks a real change of theme on a button that exists. No call is made on
        // the button in between: it has to follow by itself.
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        QWidget host;
        QPushButton* button =
            ui::dialogButton(QStringLiteral("b"), QStringLiteral("Save"), ui::DialogRole(role), &host);
        // A set size makes the sampled point known: x = 70 is the middle of 140, and y = 4 is
        // above the text. At a device pixel ratio of 1 the pixels of the grab match widget
        // coordinates.
        button->resize(140, 36);
        QVERIFY(!button->autoDefault());
        for (const Brightness brightness : {Brightness::Dark, Brightness::Light}) {
            KeltoThemeX::apply(buildTheme(brightness, QStringLiteral("default"), false));
            const KeltoTokens& t = KeltoThemeX::tokens();
            // Above the label, inside the stadium.
            const QColor top = button->grab().toImage().pixelColor(70, 4);
            switch (ui::DialogRole(role)) {
            case ui::DialogRole::primary:
                QCOMPARE(top, t.accent);
                break;
            case ui::DialogRole::danger:
                QCOMPARE(top, t.danger);
                break;
            case ui::DialogRole::cancel:
                // The cancel role has no fill of its own, so there is no exact colour to expect;
                // the sample just must be neither of the two role fills. The property shows which
                // look was applied.
                QVERIFY(top != t.accent && top != t.danger);
                QCOMPARE(button->property("keltoRole").toString(), QStringLiteral("cancel"));
                break;
            }
        }
        // Run for the filled roles this checks a real change of role: an empty style sheet means
        // nothing of the former fill is left behind on the button.
        ui::setDialogRole(button, ui::DialogRole::cancel);
        QVERIFY(button->styleSheet().isEmpty());
        QCOMPARE(button->property("keltoRole").toString(), QStringLiteral("cancel"));
    }

    // How much of `image` is drawn in `ink` over `fill`, in whole-pixel units: a label's stroke
    // weight as it shows.
    static double inked(const QImage& image, const QColor& fill, const QColor& ink) {
        // Each pixel is projected on the line from fill to ink: a pixel in the fill colour adds 0,
        // one in the ink colour adds 1, and an even blend adds 0.5. Because the direction is part
        // of the formula, light ink on a dark fill and dark ink on a light one are measured alike.
        const double dr = ink.redF() - fill.redF(), dg = ink.greenF() - fill.greenF(),
                     db = ink.blueF() - fill.blueF();
        // The squared length of that line, which scales the sum to whole pixels. Ink and fill must
        // differ, or this is zero and the result is not a number.
        const double span = dr * dr + dg * dg + db * db;
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                sum += ((c.redF() - fill.redF()) * dr + (c.greenF() - fill.greenF()) * dg +
                        (c.blueF() - fill.blueF()) * db) /
                       span;
            }
        return sum;
    }

    // A filled action's label shows one weight in both themes: light ink on the light theme's deep
    // fill blends out wider than dark ink on the dark theme's pale one, and must not look bold.
    void filledLabelsKeepOneWeight() {
        // Filled in loop order, so index 0 is the light theme and index 1 the dark one; the check
        // below relies on that.
        QList<double> weights;
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            KeltoThemeX::apply(buildTheme(brightness, QStringLiteral("default"), false));
            const KeltoTokens& t = KeltoThemeX::tokens();
            QWidget host;
            QPushButton* button = ui::dialogButton(QStringLiteral("b"), QStringLiteral("Update now"),
                                                   ui::DialogRole::primary, &host);
            button->resize(140, 36);
            // The label's band, clear of the rounded ends.
            const QImage label = button->grab().toImage().copy(20, 8, 100, 20);
            // The ink is taken from contrast::inkOn rather than sampled, so the measure is
            // relative to the label colour that belongs on this fill in the current theme.
            weights << inked(label, t.accent, contrast::inkOn(t.accent));
        }
        // The theme goes back to light before the check, because a failing QVERIFY2 returns at
        // once and would leave the dark theme to the tests that follow.
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        // The difference may be up to 12 percent of the dark weight: with 200 pixels of ink in
        // dark, light has to lie strictly between 176 and 224.
        QVERIFY2(std::abs(weights[0] - weights[1]) < 0.12 * weights[1],
                 qPrintable(QStringLiteral("light %1, dark %2").arg(weights[0]).arg(weights[1])));
    }

    // A disabled button of any kind reads as disabled, not as a paler enabled one: its label in
    // the muted text (still at 3 : 1) on a neutral fill, closer to the page than a filled
    // button's enabled one.
    void disabledActionsStayReadable_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("dark");
        // Two themes times three kinds give six rows, named like "danger dark". newRow copies the
        // name it is given, so the temporary byte array it comes from may go away afterwards.
        for (const bool dark : {false, true}) {
            const char* theme = dark ? " dark" : " light";
            for (const char* kind : {"primary", "danger", "outlined"})
                QTest::newRow(QByteArray(kind).append(theme).constData())
                    << QString::fromLatin1(kind) << dark;
        }
    }
    void disabledActionsStayReadable() {
        QFETCH(QString, kind);
        QFETCH(bool, dark);
        KeltoThemeX::apply(
            buildTheme(dark ? Brightness::Dark : Brightness::Light, QStringLiteral("default"), false));
        // A copy, not a reference: the theme is set back to light before the checks, and those
        // still need the tokens the button was drawn with.
        const KeltoTokens t = KeltoThemeX::tokens();
        QWidget host;
        QPushButton* button = nullptr;
        if (kind == QLatin1String("outlined")) {
            button = new QPushButton(QStringLiteral("Delete"), &host);
            // An outlined button is drawn in the danger colour with a plain border, so its sampled
            // inside is not a filled role colour. That is why it sits out the last comparison of
            // this test.
            ui::outlineButton(button, t.danger, t.border);
        } else {
            button = ui::dialogButton(
                QStringLiteral("b"), QStringLiteral("Delete"),
                kind == QLatin1String("danger") ? ui::DialogRole::danger : ui::DialogRole::primary, &host);
        }
        button->resize(120, 36);
        // On the page, as the button stands on it.
        const auto shot = [&] {
            // The image is filled with the page colour before the button is rendered into it, so
            // wherever the button paints nothing or paints half transparently, the sample shows
            // what a user would see. A grab of the button alone would lose that.
            QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(t.bg);
            button->render(&image);
            return image;
        };
        // Taken before the button is disabled, at a point above the label in the middle of its 120
        // px, so the two states can be compared at the same spot.
        const QColor enabled = shot().pixelColor(60, 4);
        button->setEnabled(false);
        const QImage image = shot();
        const QColor fill = image.pixelColor(60, 4);
        // Finds the label's colour without knowing it. The search starts at the fill itself, with
        // a contrast of 1, and keeps the pixel that stands out most within the label's band;
        // blended edge pixels lie between fill and ink, so the winner comes from the core of a
        // stroke.
        QColor label = fill;
        for (int y = 8; y < 28; ++y)
            for (int x = 20; x < 100; ++x)
                if (contrast::ratio(image.pixelColor(x, y), fill) > contrast::ratio(label, fill))
                    label = image.pixelColor(x, y);
        // Light is restored before any check can return early. From here on just the copied tokens
        // and the images already taken are used.
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        // Allows 6 steps per channel, since thin strokes may not reach the full ink colour in any
        // pixel. The largest of the three differences decides.
        const auto near = [](const QColor& a, const QColor& b) {
            return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                             std::abs(a.blue() - b.blue())}) <= 6;
        };
        QVERIFY2(near(label, t.textMuted), qPrintable(label.name() + QStringLiteral(" is not muted")));
        // The ratio must reach 3 to 1 even while disabled; the message names both colours and the
        // ratio found, so a failing theme can be adjusted from the log.
        QVERIFY2(contrast::ratio(label, fill) >= 3.0, qPrintable(QStringLiteral("%1 on %2: %3")
                                                                     .arg(label.name(), fill.name())
                                                                     .arg(contrast::ratio(label, fill))));
        // A low saturation keeps a paler accent or danger fill from passing as neutral, which is
        // the look a disabled button must not have.
        QVERIFY2(fill.hsvSaturationF() < 0.1, qPrintable(fill.name() + QStringLiteral(" is not neutral")));
        QVERIFY(fill != enabled);
        if (kind != QLatin1String("outlined"))
            QVERIFY(contrast::ratio(fill, t.bg) < contrast::ratio(enabled, t.bg));
    }

    // The lines of `text` wrapped at words in `font` at `width`.
    static QStringList wrapped(const QString& text, const QFont& font, int width) {
        // Lays the text out with Qt's own line breaker, separately from ui::balancedWidth, so it
        // can serve as the yardstick for it.
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList lines;
        // createLine returns an invalid line once the text is used up, which ends the loop.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width must be set before the line's length is read, because it decides where the
            // line breaks. Trimming removes the blank left at a break, so a line holding one word
            // has no blank in it, and the test uses that as its sign of a lone word.
            line.setLineWidth(width);
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return lines;
    }

    // A hint wrapped at a width that leaves its last word alone is narrowed until the lines share
    // the words, on as many lines; a one-line text keeps its room.
    void balancedLinesLeaveNoLoneWord_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("size");
        QTest::newRow("planned, empty")
            << QStringLiteral("Nothing planned. Ask for a daily briefing, a reminder, a price watch or a "
                              "goal and it shows up here with its next run.")
            << 14.0;
        QTest::newRow("export steps")
            << QStringLiteral("On LinkedIn: Settings \u2192 Data privacy \u2192 Get a copy of your data "
                              "\u2192 Connections and Messages. LinkedIn emails the ZIP within minutes.")
            << 12.0;
    }
    void balancedLinesLeaveNoLoneWord() {
        QFETCH(QString, text);
        QFETCH(qreal, size);
        const QFont font = ui::textFont(size);
        // The first width from 300 px up at which the last line holds one word.
        int width = 300;
        // Tries widths one pixel at a time until the last line has no blank. Searching instead of
        // writing down a width keeps the case valid when the font's metrics change a little.
        while (width < 900 && wrapped(text, font, width).constLast().contains(QLatin1Char(' ')))
            ++width;
        // Reaching 900 means no width gave a lone last word, so the row would prove nothing; it
        // fails here rather than passing unnoticed.
        QVERIFY(width < 900);
        const int lines = int(wrapped(text, font, width).size());
        QVERIFY(lines >= 2);
        // The balanced width may only narrow the text. It must keep the same number of lines and
        // bring at least a second word into the last one.
        const int fit = ui::balancedWidth(text, font, width);
        QVERIFY(fit <= width);
        const QStringList balanced = wrapped(text, font, fit);
        QCOMPARE(balanced.size(), lines);
        QVERIFY2(balanced.constLast().contains(QLatin1Char(' ')), qPrintable(balanced.join(u'|')));
        // One line has nothing to share, so the width comes back unchanged instead of shrinking to
        // the text.
        QCOMPARE(ui::balancedWidth(QStringLiteral("Nothing here yet."), font, width), width);

        // A label keeps its text in the middle, at the balanced width.
        ui::PlainLabel label(text);
        label.setFont(font);
        label.setWordWrap(true);
        label.setAlignment(Qt::AlignCenter);
        // balanceLines is called once, before the label has its final size, so the narrowing has
        // to follow from the resize and show that come after it.
        ui::balanceLines(&label);
        label.resize(width, 200);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        const QMargins margins = label.contentsMargins();
        // Equal side margins keep the text centred, so an odd remainder cannot be split exactly.
        // With 401 px of room and a fit of 300 px, margins of 50 px leave 301 px, which is why the
        // next check allows one pixel.
        QCOMPARE(margins.left(), margins.right());
        QVERIFY(std::abs(label.contentsRect().width() - fit) <= 1);

        // A left-aligned label with margins of its own, given its text while shown: the text
        // keeps to the left margin and is narrowed on the right.
        ui::PlainLabel left;
        left.setFont(font);
        left.setWordWrap(true);
        left.setContentsMargins(8, 6, 8, 6);
        ui::balanceLines(&left);
        // The 16 px extra are the label's own margins of 8 px on both sides, so the text has the
        // same room as in the search above and the same fit is expected.
        left.resize(width + 16, 200);
        left.show();
        QVERIFY(QTest::qWaitForWindowExposed(&left));
        // The text arrives after the label was laid out empty. The check waits because the
        // narrowing may come in a later turn of the event loop, and the left and top margins must
        // still be the label's own then.
        left.setText(text);
        QTRY_COMPARE(left.contentsRect().width(), fit);
        QCOMPARE(left.contentsMargins().left(), 8);
        QCOMPARE(left.contentsMargins().top(), 6);
    }

    void textColourSurvivesRepolish_data() {
        QTest::addColumn<bool>("moved");
        QTest::newRow("sheet set above") << false;
        QTest::newRow("moved under another parent") << true;
    }
    void textColourSurvivesRepolish() {
        QFETCH(bool, moved);
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        QWidget window;
        QWidget other;
        auto* label = new QLabel(QStringLiteral("On LinkedIn: Settings"), &window);
        // The label has to be polished before its colour is set; otherwise the next polish would
        // be its first and the case of a repolish would not be reached.
        label->ensurePolished();
        const QColor muted = KeltoThemeX::tokens().textMuted;
        ui::setTextColor(label, muted);
        // Both branches make Qt polish the label again: a new parent, or a style sheet set on an
        // ancestor. The sheet's rule matches push buttons and not labels, so any change to the
        // label's colour would come from the repolish itself.
        if (moved)
            label->setParent(&other);
        else
            window.setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
        label->ensurePolished();
        // Read from the palette, where ui::setTextColor must have left the colour in a way that
        // outlasts the polish.
        QCOMPARE(label->palette().color(QPalette::WindowText), muted);
    }

    // A fill a scroll area sets again reaches its viewport, polished under the old one: the style
    // sheet fixes what a part inherits as its own when it polishes it, so the viewport would keep
    // the old fill after a theme switch. A part with its own other fill keeps it.
    void paletteColourReachesPolishedParts() {
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
        QWidget window;
        window.resize(200, 200);
        auto* box = new QScrollArea(&window);
        box->resize(200, 200);
        // A child of the viewport with a fill of its own, set before the area's. It shows that
        // passing a new fill down stops at a part that has chosen its own colour.
        auto* own = new QWidget(box->viewport());
        own->setAutoFillBackground(true);
        ui::tint(own, QPalette::Window, QColor(0x00AA00));
        ui::tint(box, QPalette::Window, QColor(0x111111));
        // The window counts as shown, so its widgets are polished, yet nothing is put on a screen.
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        QTRY_VERIFY(box->viewport()->isVisible());
        // The first fill is checked before the second is set, so the viewport is known to have
        // been polished with the old colour.
        QCOMPARE(box->viewport()->palette().color(QPalette::Window), QColor(0x111111));
        ui::tint(box, QPalette::Window, QColor(0x222222));
        QCOMPARE(box->viewport()->palette().color(QPalette::Window), QColor(0x222222));
        // The palette could be right while the painted result is stale, so a pixel is checked too.
        // The point (150, 150) is clear of the child, which still has its small default size in
        // the corner.
        QCOMPARE(box->viewport()->grab().toImage().pixelColor(150, 150), QColor(0x222222));
        QCOMPARE(own->palette().color(QPalette::Window), QColor(0x00AA00));
    }

    void iconsDrawNamedGlyphs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("base name") << "check_circle" << true;
        // A name with a style suffix falls back to its base name when there is no glyph of its
        // own. The row for mail_outline guards the opposite mistake of cutting a suffix that
        // belongs to a real name, and the unknown outlined name shows that falling back does not
        // make up a glyph.
        QTest::newRow("outlined falls back") << "auto_awesome_outlined" << true;
        QTest::newRow("rounded falls back") << "bar_chart_rounded" << true;
        QTest::newRow("real name ending in outline") << "mail_outline" << true;
        QTest::newRow("unknown") << "no_such_icon_here" << false;
        QTest::newRow("unknown outlined") << "no_such_icon_outlined" << false;
        QTest::newRow("empty") << "" << false;
    }
    void iconsDrawNamedGlyphs() {
        QFETCH(QString, name);
        QFETCH(bool, drawn);
        QCOMPARE(ui::hasIcon(name), drawn);
        const QPixmap pixmap = ui::iconPixmap(name, Qt::red, 24);
        // The pixmap has the asked size even for an unknown name, so a missing icon leaves an
        // empty space and does not move what is around it.
        QCOMPARE(pixmap.size(), QSize(24, 24));
        // Comparing the ink test with the expected flag covers both cases at once: a known name
        // must ink more than 20 pixels, and an unknown one must not.
        QCOMPARE(inkedPixels(pixmap) > 20, drawn);
    }

    void iconsTakeColourAndScale() {
        // A size of 18 at a scale of 2 gives 36 device pixels a side, with the ratio recorded on
        // the pixmap so that it still takes 18 px when drawn.
        const QPixmap crisp = ui::iconPixmap(QStringLiteral("check_circle"), QColor(0, 0, 255), 18, 2.0);
        QCOMPARE(crisp.size(), QSize(36, 36));
        QCOMPARE(crisp.devicePixelRatio(), 2.0);
        const QImage image = crisp.toImage();
        // Samples halfway across and a quarter down, at (18, 9) of the 36 px picture, where the
        // glyph must be solid. The colour asked for has to arrive unmixed, with blue full and red
        // absent.
        const QRgb centre = image.pixel(image.width() / 2, image.height() / 4);
        QVERIFY(qAlpha(centre) > 200);
        QCOMPARE(qBlue(centre), 255);
        QCOMPARE(qRed(centre), 0);
        const QIcon icon = ui::icon(QStringLiteral("check_circle"), Qt::black);
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.actualSize(QSize(18, 18)), QSize(18, 18));
    }

    void fonts() {
        const QFont text = ui::textFont(15, QFont::DemiBold);
        // QFontInfo tells which face was really matched, whereas QFont repeats what was asked for.
        // This fails when Inter is not available and another face takes its place.
        QCOMPARE(QFontInfo(text).family(), QStringLiteral("Inter"));
        QCOMPARE(text.pixelSize(), 15);
        QCOMPARE(text.weight(), QFont::DemiBold);
        const QFont mono = ui::monoFont(13);
        QVERIFY(QFontInfo(mono).fixedPitch());
        QCOMPARE(mono.pixelSize(), 13);
    }

    // A label's spaced text puts its lines the size times the factor apart, as the answer text
    // does: a plain "150%" would scale the face's own line height instead (about 1.8 times the
    // size). Breaks and markup characters stay text.
    void spacedTextLinesAreTheSizeTimesTheFactorApart_data() {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<qreal>("factor");
        QTest::addColumn<qreal>("spacing");
        // The spacing is the product rounded to whole pixels: 13.5 times 1.5 is 20.25 and gives
        // 20, 14 times 1.4 is 19.6 and gives 20, and 15 times 1.5 is 22.5 and gives 23.
        QTest::newRow("13.5 at 1.5") << 13.5 << 1.5 << 20.0;
        QTest::newRow("14 at 1.4") << 14.0 << 1.4 << 20.0;
        QTest::newRow("15 at 1.5") << 15.0 << 1.5 << 23.0;
    }

    void spacedTextLinesAreTheSizeTimesTheFactorApart() {
        QFETCH(qreal, size);
        QFETCH(qreal, factor);
        QFETCH(qreal, spacing);
        const QFont font = ui::textFont(size);
        // The sentence holds a tag and an entity as plain characters, and is repeated so that it
        // wraps at 240 px. The line break before the last part checks that spacing also holds
        // across a break in the text.
        const QString text = QStringLiteral("Grants <b>&amp; keys</b> you gave. ").repeated(8) +
                             QStringLiteral("\nA line of its own.");
        QTextDocument doc;
        doc.setDefaultFont(font);
        // Without a document margin the full 240 px are available for the text and the first line
        // starts at the top.
        doc.setDocumentMargin(0);
        doc.setHtml(ui::spacedHtml(text, font, factor));
        doc.setTextWidth(240);
        // Getting the same text back proves that the tag and the entity were escaped rather than
        // read as markup, and that the break was kept.
        QCOMPARE(doc.toPlainText(), text);
        QList<qreal> tops;
        // Collects the top of each line in document coordinates. The line's own position counts
        // from its block, so the block's origin is added; the distances then come out right
        // whether the break starts a new block or just a new line.
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            const QPointF origin = doc.documentLayout()->blockBoundingRect(block).topLeft();
            for (int i = 0; i < block.layout()->lineCount(); ++i)
                tops << origin.y() + block.layout()->lineAt(i).y();
        }
        // With fewer than two lines the loop after this would compare nothing, so a minimum of
        // four is asked for first.
        QVERIFY(tops.size() >= 4);
        for (int i = 1; i < tops.size(); ++i)
            QCOMPARE(tops[i] - tops[i - 1], spacing);
    }

    // Every emoji cluster comes from the colour face, marker or not: the text face has plain
    // glyphs of some (❤, ☀, ⚠) that the toolkit would pick otherwise. Letters, digits and text
    // symbols stay in the text face, as does a symbol asking for the text style.
    void emojiDrawInColour_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("colour");
        // The rows cover the ways an emoji is written: with the variation selector U+FE0F or
        // without it, as a surrogate pair, with a skin tone, as a pair of regional letters, as a
        // keycap sequence and joined by U+200D.
        QTest::newRow("heart with the marker") << QStringLiteral("\u2764\uFE0F") << true;
        QTest::newRow("heart without it") << QStringLiteral("\u2764") << true;
        QTest::newRow("warning sign with the marker") << QStringLiteral("\u26A0\uFE0F") << true;
        QTest::newRow("sun with the marker") << QStringLiteral("\u2600\uFE0F") << true;
        QTest::newRow("envelope with the marker") << QStringLiteral("\u2709\uFE0F") << true;
        QTest::newRow("face") << QStringLiteral("\U0001F600") << true;
        QTest::newRow("thumb with a skin tone") << QStringLiteral("\U0001F44D\U0001F3FD") << true;
        QTest::newRow("flag") << QStringLiteral("\U0001F1EE\U0001F1F3") << true;
        QTest::newRow("keycap digit") << QStringLiteral("1\uFE0F\u20E3") << true;
        QTest::newRow("keycap hash") << QStringLiteral("#\uFE0F\u20E3") << true;
        QTest::newRow("family joined")
            << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467") << true;
        // U+FE0E is the selector that asks for the text style, so the same heart must now stay out
        // of the colour face.
        QTest::newRow("heart asking for text") << QStringLiteral("\u2764\uFE0E") << false;
        QTest::newRow("letters") << QStringLiteral("Health") << false;
        QTest::newRow("digits") << QStringLiteral("2024") << false;
        QTest::newRow("check mark") << QStringLiteral("\u2713") << false;
    }
    void emojiDrawInColour() {
        QFETCH(QString, text);
        QFETCH(bool, colour);
        // Inside a sentence, so the runs around the emoji stay in the text face.
        const QString line = QStringLiteral("Mood ") + text + QStringLiteral(" today");
        const QFont font = ui::textFont(16);
        QTextLayout layout(line, font);
        // The ranges carry the font for the emoji parts and must be set before the layout begins,
        // since faces are chosen while the line is laid out.
        layout.setFormats(ui::emojiRanges(line, font));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        // The distinct face names used for a stretch of the line, read from the glyph runs. These
        // tell which face supplies the glyphs after any font fallback, not which one was
        // requested.
        const auto family = [&](int from, int length) {
            QStringList families;
            for (const QGlyphRun& run : layout.glyphRuns(from, length))
                families << run.rawFont().familyName();
            families.removeDuplicates();
            return families;
        };
        // The emoji starts at 5 because "Mood " is five characters long; the lengths count UTF-16
        // units, as QString does.
        const QStringList emoji = family(5, int(text.size()));
        // The pictograph itself (its first character) is drawn by the colour face; a marker or
        // keycap mark after it may come from another face, where it draws nothing.
        const int firstLength = text.at(0).isHighSurrogate() ? 2 : 1;
        if (colour)
            QCOMPARE(family(5, firstLength), QStringList{QStringLiteral("Noto Color Emoji")});
        else
            QVERIFY2(!emoji.contains(QStringLiteral("Noto Color Emoji")), qPrintable(emoji.join(u',')));
        // The word before the emoji must come from Inter alone, so a range that starts too early
        // or a format that spreads would show here.
        QCOMPARE(family(0, 4), QStringList{QStringLiteral("Inter")});
        // isEmoji is asserted for the colour rows alone; the other rows make no statement about
        // it.
        if (colour) QVERIFY(ui::isEmoji(text));
    }

    // An emoji beside text is as tall as the text's size: the colour face comes in steps and,
    // asked for the text's size, would draw a step smaller (12 px beside 13 px text). The line
    // keeps the height it has without the emoji. In a document each emoji takes the size of the
    // text around it, a heading's as well as a paragraph's.
    void emojiMatchTheTextSize_data() {
        QTest::addColumn<qreal>("size");
        for (const qreal size : {12.0, 13.0, 13.5, 15.0, 16.0})
            QTest::newRow(QByteArray::number(size).append(" px").constData()) << size;
    }
    void emojiMatchTheTextSize() {
        QFETCH(qreal, size);
        const QFont font = ui::textFont(size);
        // Fills a layout owned by the caller and returns its first line. A QTextLine refers to the
        // layout it came from, so the layout has to outlive it and cannot be local to this lambda.
        const auto laidOut = [&font](const QString& text, QTextLayout& layout) {
            layout.setText(text);
            layout.setFont(font);
            layout.setFormats(ui::emojiRanges(text, font));
            layout.beginLayout();
            const QTextLine line = layout.createLine();
            layout.endLayout();
            return line;
        };
        // Ascent plus descent of the first run drawn in the colour face. With no such run the
        // result is 0, which is below each tested size, so an emoji drawn in the text face fails
        // the check as well.
        const auto emojiHeight = [](const QList<QGlyphRun>& runs) {
            for (const QGlyphRun& run : runs)
                if (run.rawFont().familyName() == QLatin1String("Noto Color Emoji"))
                    return run.rawFont().ascent() + run.rawFont().descent();
            return 0.0;
        };
        QTextLayout plain;
        QTextLayout mixed;
        const QTextLine plainLine = laidOut(QStringLiteral("Mood today"), plain);
        const QTextLine mixedLine = laidOut(QStringLiteral("Mood \u2764\uFE0F \U0001F334 today"), mixed);
        QVERIFY2(emojiHeight(mixed.glyphRuns()) >= size - 0.01,
                 qPrintable(QString::number(emojiHeight(mixed.glyphRuns()))));
        // A larger emoji face could raise the line; the two heights have to be equal so that a
        // text does not shift when an emoji is added to it.
        QCOMPARE(mixedLine.height(), plainLine.height());

        QTextDocument doc;
        doc.setDefaultFont(font);
        // Called while the document is still empty: the emoji in the content set afterwards have
        // to be found as well.
        ui::colourEmoji(doc);
        doc.setHtml(
            QStringLiteral("<h1 style=\"font-size: 24px\">Trip \U0001F334</h1><p>Pack \U0001F334</p>"));
        doc.setTextWidth(600);
        // Asking for the size makes the document lay itself out, so the formats read from its
        // blocks below are in place.
        doc.documentLayout()->documentSize();
        QCOMPARE(doc.blockCount(), 2);
        // The pixel size set on the first formatted range of a block, or 0 when there is none. A
        // block whose emoji got no format thus fails the comparison instead of reading out of
        // range.
        const auto emojiSize = [](const QTextBlock& block) {
            const QList<QTextLayout::FormatRange> ranges = block.layout()->formats();
            return ranges.isEmpty() ? 0 : ranges.first().format.intProperty(QTextFormat::FontPixelSize);
        };
        QVERIFY2(emojiSize(doc.begin()) >= 24, qPrintable(QString::number(emojiSize(doc.begin()))));
        // The paragraph's emoji must reach the paragraph's size and stay under 24, which shows
        // that it did not take over the heading's size.
        QVERIFY(emojiSize(doc.lastBlock()) >= size - 0.01);
        QVERIFY(emojiSize(doc.lastBlock()) < 24);
    }

    // Each place that shows a text draws its emoji in colour, marker or not: a red heart, where the
    // text face would draw its own heart in the ink's grey.
    void emojiShowInColourWherever_data() {
        QTest::addColumn<QString>("place");
        for (const char* place : {"label", "wrapping label", "selectable label", "elided label", "chip",
                                  "document", "text field"})
            QTest::newRow(place) << QString::fromLatin1(place);
    }
    void emojiShowInColourWherever() {
        QFETCH(QString, place);
        const QString text = QStringLiteral("Mood \u2764\uFE0F today");
        const QFont font = ui::textFont(16);
        QImage shot;
        // Shows a widget and keeps its picture in shot. A failing QVERIFY in here leaves the
        // lambda and not the test, so the test asks currentTestFailed after the branches before it
        // looks at the picture.
        const auto grab = [&](QWidget& w) {
            w.setFont(font);
            w.resize(260, 60);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            shot = w.grab().toImage();
        };
        // Three of the places end in "label" and are one class in different modes; the elided
        // label ends the same way but is a class of its own, so it is excluded here.
        if (place.endsWith(QLatin1String("label")) && !place.startsWith(QLatin1String("elided"))) {
            ui::PlainLabel label(text);
            label.setWordWrap(place == QLatin1String("wrapping label"));
            if (place == QLatin1String("selectable label"))
                label.setTextInteractionFlags(Qt::TextSelectableByMouse);
            grab(label);
            // A selectable label's text is laid out once its faces are set.
            if (place == QLatin1String("selectable label")) shot = label.grab().toImage();
        } else if (place == QLatin1String("elided label")) {
            ElidedLabel label(text, 2, font, Qt::black);
            grab(label);
        } else if (place == QLatin1String("chip")) {
            Chip chip(text, QString());
            grab(chip);
        } else if (place == QLatin1String("document")) {
            // The document is declared after its owner and therefore destroyed before it.
            QObject owner;
            const std::unique_ptr<QTextDocument> doc = ui::styledDocument(QString(), font, &owner);
            // The text is set after the document was styled with an empty one, so the colouring
            // has to apply to later content too.
            doc->setPlainText(text);
            // The image is filled first because a new QImage has undefined pixels, some of which
            // might count as red.
            shot = QImage(260, 60, QImage::Format_ARGB32);
            shot.fill(Qt::white);
            QPainter p(&shot);
            doc->drawContents(&p);
        } else {
            GrowingTextEdit field;
            field.setPlainText(text);
            grab(field);
        }
        if (QTest::currentTestFailed()) return;
        // Counts pixels that are strongly red. Grey ink has about equal channels, so a value above
        // 150 in red brings green above 90 and the pixel is not counted; a heart drawn by the text
        // face therefore adds next to nothing.
        int red = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                red += c.red() > 150 && c.green() < 90 && c.blue() < 110;
            }
        QVERIFY2(red > 20, qPrintable(QString::number(red)));
    }

    // Texts holding an emoji are measured and laid out once per face and box and then reused:
    // a label measured again after a change, and a text drawn in another face or width, must
    // come out as the toolkit's own measure and layout of the new settings would.
    void emojiMeasuresFollowTheLabel_data() {
        QTest::addColumn<QString>("change");
        for (const char* change : {"bigger face", "margin", "contents margins", "minimum width", "text"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void emojiMeasuresFollowTheLabel() {
        QFETCH(QString, change);
        const QString text = QStringLiteral("\U0001F3AF Goals");
        ui::PlainLabel label(text);
        // A plain QLabel with the same text is the yardstick. Its format is set to plain text, so
        // neither label treats the content as markup.
        QLabel reference(text);
        reference.setTextFormat(Qt::PlainText);
        // The same change goes to both labels through one lambda, so their settings cannot drift
        // apart. The bigger face is set on top of the 15 px one, which for the tested label is a
        // change after measuring.
        const auto apply = [&](QLabel& l) {
            l.setFont(ui::textFont(15));
            if (change == QLatin1String("bigger face")) l.setFont(ui::textFont(26));
            if (change == QLatin1String("margin")) l.setMargin(7);
            if (change == QLatin1String("contents margins")) l.setContentsMargins(3, 9, 12, 2);
            if (change == QLatin1String("minimum width")) l.setMinimumWidth(240);
            if (change == QLatin1String("text")) l.setText(text + QStringLiteral(" \u2764\uFE0F and more"));
        };
        label.setFont(ui::textFont(15));
        // The hint is asked for before the change so that a measure exists that could wrongly be
        // used again.
        const QSize before = label.sizeHint();
        // A second label of the same text and face is given the measure already taken.
        ui::PlainLabel twin(text);
        twin.setFont(ui::textFont(15));
        QCOMPARE(twin.sizeHint(), before);
        apply(label);
        apply(reference);
        QCOMPARE(label.sizeHint(), reference.sizeHint());
        QCOMPARE(label.minimumSizeHint(), reference.minimumSizeHint());
        // Confirms that the change matters for the size at all. If it did not, a label that kept
        // its old measure would pass the comparison too.
        QVERIFY(label.sizeHint() != before);
    }

    void emojiDrawingFollowsFaceAndWidth_data() {
        QTest::addColumn<int>("firstPx");
        QTest::addColumn<int>("firstWidth");
        QTest::addColumn<int>("secondPx");
        QTest::addColumn<int>("secondWidth");
        // One row changes the face and keeps the box, the other keeps the face and narrows the box
        // from 400 to 70 px. A reused layout that looked at just one of the two would fail one of
        // the rows.
        QTest::newRow("bigger face") << 14 << 400 << 28 << 400;
        QTest::newRow("narrower box wraps") << 14 << 400 << 14 << 70;
    }
    void emojiDrawingFollowsFaceAndWidth() {
        QFETCH(int, firstPx);
        QFETCH(int, firstWidth);
        QFETCH(int, secondPx);
        QFETCH(int, secondWidth);
        const QString text = QStringLiteral("Plan \U0001F3D6\uFE0F a weekend by the sea");
        // The ink's bounds of the text drawn wrapping into a box of `width`, in a face of `px`.
        const auto ink = [&](int px, int width) {
            // The canvas is 420 px wide for boxes of up to 400 px, so ink that runs over the edge
            // of the narrow box is still seen and not cut off.
            QImage image(420, 200, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setFont(ui::textFont(px));
            p.setPen(Qt::black);
            ui::drawText(p, QRectF(0, 0, width, 200), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
            p.end();
            // Grows from an empty rectangle by each pixel that is not white, so it ends as the
            // smallest rectangle around the ink.
            QRect bounds;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != qRgb(255, 255, 255)) bounds |= QRect(x, y, 1, 1);
            return bounds;
        };
        const QRect first = ink(firstPx, firstWidth);
        const QRect second = ink(secondPx, secondWidth);
        // Drawn again, the first text is where it was.
        QCOMPARE(ink(firstPx, firstWidth), first);
        // The second drawing must be more than one and a half times as high, either from the
        // bigger face or from the extra lines: above 21 px if the first is 14 px. The old layout
        // drawn again would have the old height.
        QVERIFY2(second.height() > first.height() * 3 / 2,
                 qPrintable(QStringLiteral("%1 then %2").arg(first.height()).arg(second.height())));
        QVERIFY(second.right() <= secondWidth);
    }

    void chipClicksAndSizes() {
        Chip chip(QStringLiteral("Travel"), QStringLiteral("flight"));
        chip.show();
        QSignalSpy clicked(&chip, &Chip::clicked);
        QTest::mouseClick(&chip, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(chip.sizeHint().width(),
                 Chip::widthFor(chip.fontMetrics().horizontalAdvance(QStringLiteral("Travel")), true));
        // A chip that cannot be clicked is transparent for the mouse, so a press goes to whatever
        // lies beneath it instead of being swallowed.
        chip.setClickable(false);
        QVERIFY(chip.testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void switchTogglesOnlyWhenEnabled() {
        Switch toggle;
        toggle.show();
        QSignalSpy toggled(&toggle, &Switch::toggled);
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(toggled.at(0).at(0).toBool(), true);
        // The click on the disabled switch must neither emit the signal nor change the state: one
        // signal in total, and the switch stays on from the first click.
        toggle.setEnabled(false);
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QCOMPARE(toggled.size(), 1);
        QVERIFY(toggle.isChecked());
    }

    void switchThumbGeometry_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QRectF>("thumb");
        // The track is 40 by 24 and the thumb 18 wide with 3 px around it. Off it starts at 3; on
        // it starts at 40 - 3 - 18 = 19.
        QTest::newRow("off at the left") << false << QRectF(3, 3, 18, 18);
        QTest::newRow("on at the right") << true << QRectF(19, 3, 18, 18);
    }
    void switchThumbGeometry() {
        QFETCH(bool, on);
        QFETCH(QRectF, thumb);
        QCOMPARE(Switch::thumbRect(QRectF(0, 0, 40, 24), on), thumb);
    }

    // The control starts at 1. Tapping 1 reports although nothing changes, and tapping 2 reports
    // without moving the selection: a tap is just a request, and setCurrent is what changes the
    // shown segment.
    void segmentsReportEveryTapTheCurrentOneIncluded() {
        SegmentedControl segments(
            {{0, QStringLiteral("Day")}, {1, QStringLiteral("Week")}, {2, QStringLiteral("Month")}}, 1);
        segments.show();
        QSignalSpy picked(&segments, &SegmentedControl::picked);
        QTest::mouseClick(segments.findChild<QAbstractButton*>(QStringLiteral("segment_1")), Qt::LeftButton);
        QTest::mouseClick(segments.findChild<QAbstractButton*>(QStringLiteral("segment_2")), Qt::LeftButton);
        QCOMPARE(picked.size(), 2);
        QCOMPARE(picked.at(0).at(0).toInt(), 1);
        QCOMPARE(picked.at(1).at(0).toInt(), 2);
        QCOMPARE(segments.current(), 1); // the view decides
        segments.setCurrent(2);
        QCOMPARE(segments.current(), 2);
        // An id that no segment has gives a null pill instead of some other segment's.
        QVERIFY(!segments.pill(7));
    }

    void confirmWord_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        // The rows fix the rule of the check: upper and lower case matter, blanks around the word
        // are ignored and a blank within it is not. Without a word the action is available from
        // the start.
        QTest::newRow("no word") << ""
                                 << "" << true;
        QTest::newRow("lower case") << "DELETE"
                                    << "delete" << false;
        QTest::newRow("exact") << "DELETE"
                               << "DELETE" << true;
        QTest::newRow("blanks around") << "DELETE"
                                       << "  DELETE\t" << true;
        QTest::newRow("inner blank") << "DELETE"
                                     << "DEL ETE" << false;
        QTest::newRow("empty field") << "DELETE"
                                     << "" << false;
    }
    void confirmWord() {
        QFETCH(QString, word);
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        ConfirmDialog dialog(nullptr, QStringLiteral("Delete account"),
                             QStringLiteral("This cannot be undone."), QStringLiteral("Delete"), true, word);
        auto* action = dialog.findChild<QPushButton*>(QStringLiteral("confirmAction"));
        // The field exists when the dialog asks for a word. If it is missing, the else branch
        // insists that the row has no word, so a dialog that lost its field fails instead of
        // leaving out the typing.
        if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("confirmField"))) {
            QCOMPARE(field->placeholderText(), QStringLiteral("Type DELETE to confirm"));
            QTest::keyClicks(field, typed);
        } else {
            QVERIFY(word.isEmpty());
        }
        QCOMPARE(action->isEnabled(), enabled);
    }

    void confirmDialogAnswers_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("yes");
        QTest::newRow("action") << "action" << true;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("closed") << "close" << false;
    }
    void confirmDialogAnswers() {
        QFETCH(QString, how);
        QFETCH(bool, yes);
        QWidget parent;
        parent.show();
        // An optional keeps "not answered yet" apart from "answered no", which a plain bool
        // starting at false could not do.
        std::optional<bool> answer;
        ConfirmDialog* dialog = ui::confirmDialog(
            &parent, QStringLiteral("Archive all chats?"), QStringLiteral("You can restore them."),
            [&](bool said) { answer = said; }, QStringLiteral("Archive"), false);
        QCOMPARE(QApplication::activeModalWidget(), dialog);
        QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("confirmAction"))->text(),
                 QStringLiteral("Archive"));
        QVERIFY(!answer); // asked without waiting for the answer
        if (how == QLatin1String("action"))
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmAction")),
                              Qt::LeftButton);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmCancel")),
                              Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
        // The answer may arrive in a later turn of the event loop. The dialog pointer is not used
        // after this point, because the dialog may be gone once it has answered.
        QTRY_VERIFY(answer);
        QCOMPARE(*answer, yes);
    }

    // Every dialog ends in the same pair: the way out as plain text, the action filled, both as high
    // as each other, in either theme.
    void dialogButtonsMatch_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("dark");
        for (const bool dark : {false, true}) {
            const char* theme = dark ? " dark" : " light";
            QTest::newRow(QByteArray("confirm").append(theme).constData()) << "confirm" << dark;
            QTest::newRow(QByteArray("confirm danger").append(theme).constData()) << "danger" << dark;
            QTest::newRow(QByteArray("rename").append(theme).constData()) << "rename" << dark;
        }
    }
    void dialogButtonsMatch() {
        QFETCH(QString, dialog);
        QFETCH(bool, dark);
        KeltoThemeX::apply(
            buildTheme(dark ? Brightness::Dark : Brightness::Light, QStringLiteral("default"), false));
        std::unique_ptr<QDialog> shown;
        // The names fit the confirm dialog and are replaced for the rename dialog. Both kinds are
        // then checked through the common QDialog pointer and the same two lookups.
        QString cancelName = QStringLiteral("confirmCancel");
        QString actionName = QStringLiteral("confirmAction");
        if (dialog == QLatin1String("rename")) {
            shown = std::make_unique<RenameDialog>(QStringLiteral("Rename"), nullptr);
            cancelName = QStringLiteral("renameCancel");
            actionName = QStringLiteral("renameSave");
        } else {
            shown = std::make_unique<ConfirmDialog>(
                nullptr, QStringLiteral("Archive all chats?"), QStringLiteral("You can restore them."),
                QStringLiteral("Archive"), dialog == QLatin1String("danger"));
        }
        shown->show();
        // Heights are compared after the dialog is on show, when its layout has given both buttons
        // their final size.
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        auto* cancel = shown->findChild<QPushButton*>(cancelName);
        auto* action = shown->findChild<QPushButton*>(actionName);
        QCOMPARE(cancel->property("keltoRole").toString(), QStringLiteral("cancel"));
        QCOMPARE(action->property("keltoRole").toString(), QStringLiteral("primary"));
        QCOMPARE(cancel->height(), action->height());
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
    }

    // Buttons side by side stand equally tall whatever their kind: filled, outlined (its border
    // included), with or without an icon, and the plain way out.
    void buttonKindsStandEquallyTall() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QWidget row;
        auto* line = new QHBoxLayout(&row);
        auto* filled = new QPushButton(QStringLiteral("Write to them"), &row);
        ui::fillButton(filled, t.accent, t.bg, QStringLiteral("edit_note"));
        auto* outlined = new QPushButton(QStringLiteral("Profile"), &row);
        ui::outlineButton(outlined, t.accent, t.border, QStringLiteral("open_in_new"));
        auto* bare = new QPushButton(QStringLiteral("Rewrite"), &row);
        ui::outlineButton(bare, t.text, t.border);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), &row);
        ui::cancelButton(cancel);
        // With an alignment the layout gives each button the height of its own hint rather than
        // that of the row, so a kind that is naturally shorter or taller shows up in the
        // comparison.
        for (QPushButton* button : {filled, outlined, bare, cancel})
            line->addWidget(button, 0, Qt::AlignVCenter);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        for (QPushButton* button : {outlined, bare, cancel})
            QVERIFY2(button->height() == filled->height(),
                     qPrintable(QStringLiteral("%1 is %2 px, the filled button %3 px")
                                    .arg(button->text())
                                    .arg(button->height())
                                    .arg(filled->height())));
    }

    void confirmDialogWithWordTakesTypingFirst() {
        QWidget parent;
        parent.show();
        std::optional<bool> answer;
        ConfirmDialog* dialog = ui::confirmDialog(
            &parent, QStringLiteral("Delete"), QStringLiteral("Sure?"), [&](bool said) { answer = said; },
            QStringLiteral("Delete"), true, QStringLiteral("DELETE"));
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("confirmField"));
        // The field must get the focus without a click, so that the user can type the word at
        // once. The blank typed after it is ignored, as in the table for the confirm word.
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(field, QStringLiteral("DELETE "));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmAction")), Qt::LeftButton);
        QTRY_VERIFY(answer);
        QVERIFY(*answer);
    }

    // A dialog over the window dims it while open; the veil leaves with the dialog however it
    // ends, and an opener that went away hears nothing.
    void openDialogVeilsTheWindow_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result"); // -1: no answer
        QTest::newRow("accepted") << "accept" << int(QDialog::Accepted);
        QTest::newRow("rejected") << "reject" << int(QDialog::Rejected);
        QTest::newRow("opener gone") << "opener gone" << -1;
    }
    void openDialogVeilsTheWindow() {
        QFETCH(QString, how);
        QFETCH(int, result);
        QWidget window;
        window.resize(500, 400);
        // The dialog's parent is this child and not the window, yet the veil is looked up on the
        // window: it has to cover the whole window whichever widget opened the dialog.
        auto* opener = new QWidget(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Starts at -1, a value that is neither Accepted nor Rejected, so a call to the handler
        // would be seen in the row that expects none.
        int answer = -1;
        // QPointers turn null when their object is destroyed, which is how the test sees that both
        // the dialog and the veil are really gone and not just hidden.
        QPointer<QDialog> dialog = new QDialog(opener);
        ui::openDialog(dialog, [&](int said) { answer = said; });
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), dialog.data());
        QPointer<QWidget> veil = window.findChild<QWidget*>(QStringLiteral("veil"));
        QVERIFY(veil && veil->isVisible());
        QCOMPARE(veil->geometry(), window.rect());
        // The window is resized while the dialog is open, since a veil sized once at the start
        // would leave a strip uncovered.
        window.resize(640, 480);
        QTRY_COMPARE(veil->geometry(), window.rect());
        if (how == QLatin1String("accept"))
            dialog->accept();
        else if (how == QLatin1String("reject"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            delete opener;
        // The first two endings close the dialog, which is then deleted, perhaps in a later turn.
        // Deleting the opener takes the dialog with it as its child. When the dialog is gone the
        // veil must be gone as well, without further waiting.
        QTRY_VERIFY(!dialog);
        QVERIFY(!veil);
        QCOMPARE(answer, result);
    }

    // A dialog of fixed width whose wrapped texts set its height opens centred on its window at
    // that whole height, not at the height it had before its layout ran.
    void openDialogCentresItsWholeHeight() {
        QWidget window;
        window.resize(700, 560);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* dialog = new QDialog(&window);
        // With the width held at 440 px and wrapping labels inside, the height follows from the
        // texts at that width, so the dialog's position can be worked out correctly only after its
        // layout has run.
        dialog->setFixedWidth(440);
        auto* column = new QVBoxLayout(dialog);
        for (int i = 0; i < 4; ++i) {
            auto* text = new QLabel(QStringLiteral("A description long enough to wrap onto a second and a "
                                                   "third line inside the dialog's fixed width"),
                                    dialog);
            text->setWordWrap(true);
            column->addWidget(text);
        }
        ui::openDialog(dialog);
        QTRY_VERIFY(dialog->isVisible());
        // What the layout needs at 440 px with margins and spacing included. A smaller dialog
        // would cut or press its texts.
        const int wanted = column->totalHeightForWidth(440);
        QVERIFY(dialog->height() >= wanted);
        const QPoint centre = window.geometry().center();
        // The tolerance of 2 px leaves room for halves lost when centres are computed in whole
        // pixels.
        QVERIFY(qAbs(dialog->geometry().center().x() - centre.x()) <= 2);
        QVERIFY(qAbs(dialog->geometry().center().y() - centre.y()) <= 2);
        dialog->reject();
    }

    // A framed field is as high as its text between its fewest and most lines, with the scroll
    // bar only beyond the most; Enter adds a line, Ctrl+Enter submits and adds none.
    void framedFieldGrowsWithItsText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("empty: the fewest") << "" << 2 << false;
        QTest::newRow("one line: the fewest") << "Friday" << 2 << false;
        QTest::newRow("within") << "a\nb\nc" << 3 << false;
        QTest::newRow("the most") << "a\nb\nc\nd" << 4 << false;
        QTest::newRow("beyond: the most, scrolling") << "a\nb\nc\nd\ne\nf" << 4 << true;
        // Forty times "word " is 200 characters without a break. In a field about 200 px wide they
        // wrap to more than four lines, so wrapped lines have to count like typed ones.
        QTest::newRow("a long line wraps") << QString(QStringLiteral("word ")).repeated(40) << 4 << true;
    }
    void framedFieldGrowsWithItsText() {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(bool, scrolls);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* field = new GrowingTextEdit(&window, GrowingTextEdit::Look::Framed);
        field->setLineRange(2, 4);
        column->addWidget(field);
        // The stretch takes the height that is left in the 400 px window, so the field's height
        // comes from its text and not from the room available.
        column->addStretch();
        window.resize(220, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        field->setPlainText(text);
        QTRY_COMPARE(field->height(), field->heightFor(lines));
        QCOMPARE(field->verticalScrollBarPolicy(), scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);

        QSignalSpy submitted(field, &GrowingTextEdit::submitted);
        field->setPlainText(QStringLiteral("a"));
        // setPlainText leaves the cursor at the start; moving it to the end makes the breaks typed
        // below follow the letter.
        field->moveCursor(QTextCursor::End);
        QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(submitted.size(), 1);
        QCOMPARE(field->toPlainText(), QStringLiteral("a"));
        // Two plain Enters turn "a" into three lines, so the field has the height for 3. The count
        // of submits stays at 1, which shows that Enter without Ctrl does not submit.
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(submitted.size(), 1);
        QCOMPARE(field->height(), field->heightFor(3));
    }

    // A scroll page is as tall as its items at the shown width: a long one ends at its last item
    // (no room under it, none cut or pressed), a short one keeps its items together at the top
    // or in the middle.
    void scrollPagesEndAtTheirLastItem_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("wrapped");
        QTest::addColumn<bool>("centred");
        // Two items fit the 400 px view and sixteen do not. The wrapped rows check heights that
        // depend on the width, the others check rows that a layout could squeeze.
        QTest::newRow("short") << 2 << true << false;
        QTest::newRow("short, centred") << 2 << false << true;
        QTest::newRow("long, wrapped texts") << 16 << true << false;
        QTest::newRow("long, rows") << 16 << false << false;
    }
    void scrollPagesEndAtTheirLastItem() {
        QFETCH(int, items);
        QFETCH(bool, wrapped);
        QFETCH(bool, centred);
        const int margin = 8;
        const int spacing = 6;
        const ui::ScrollPage page = ui::scrollPage(QStringLiteral("page"), nullptr,
                                                   centred ? ui::PagePlace::centred : ui::PagePlace::top);
        // The page is made without a parent, so the test owns it; deleting the scroll area takes
        // its content and the rows with it.
        std::unique_ptr<QScrollArea> owner(page.scroll);
        page.column->setContentsMargins(12, margin, 12, margin);
        page.column->setSpacing(spacing);
        QList<QWidget*> rows;
        for (int i = 0; i < items; ++i) {
            if (wrapped) {
                rows << new Paragraph(page.content);
            } else {
                rows << new Block(page.content);
            }
            page.column->addWidget(rows.last());
        }
        page.scroll->resize(900, 400);
        page.scroll->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.scroll));
        QWidget* content = page.content;
        // Waits until the content has the viewport's width, because the natural height of a
        // wrapped text can be judged only at its final width.
        QTRY_COMPARE(content->width(), page.scroll->viewport()->width());
        for (const QWidget* row : rows) {
            const int natural = wrapped ? row->heightForWidth(row->width()) : row->sizeHint().height();
            QCOMPARE(row->height(), natural);
        }
        // QRect::bottom is the last pixel inside the row, so 1 is added: a row at y = 8 that is 40
        // px high ends at 47, and the next one starts at 47 + 1 + 6 = 54.
        for (int i = 1; i < rows.size(); ++i)
            QCOMPARE(rows[i]->y(), rows[i - 1]->geometry().bottom() + 1 + spacing);
        // Room beyond the margins: above the first row and below the last. Both are 0 when the
        // content is exactly as high as its rows, spacings and margins.
        const int above = rows.first()->y() - margin;
        const int below = content->height() - rows.last()->geometry().bottom() - 1 - margin;
        const bool scrolls = page.scroll->verticalScrollBar()->maximum() > 0;
        // Sixteen rows of 40 px with 15 gaps of 6 and two margins of 8 make 746 px and must scroll
        // in 400 px; two rows make 102 px and must not.
        QCOMPARE(scrolls, items > 2);
        if (scrolls) {
            QCOMPARE(above, 0);
            QCOMPARE(below, 0);
        } else if (centred) {
            // The spare room is split evenly, and when it is an odd number of pixels one side gets
            // one more. Asking for room above keeps a page that stuck to the top from passing.
            QVERIFY2(above > 0 && qAbs(above - below) <= 1,
                     qPrintable(QStringLiteral("%1 above, %2 below").arg(above).arg(below)));
        } else {
            QCOMPARE(above, 0);
            QVERIFY(below > 0);
        }
    }

    void keyedRowsFollowTheList_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("made"); // keys that got a new widget in the second sync
        QTest::newRow("same list") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"}
                                   << QStringList{"a", "b", "c"} << QStringList{};
        QTest::newRow("one added") << QStringList{"a", "b"} << QStringList{"a", "x", "b"}
                                   << QStringList{"a", "x", "b"} << QStringList{"x"};
        QTest::newRow("one dropped") << QStringList{"a", "b", "c"} << QStringList{"a", "c"}
                                     << QStringList{"a", "c"} << QStringList{};
        // Rows that change places must be moved and not rebuilt, so the list of newly made keys is
        // empty here.
        QTest::newRow("reversed") << QStringList{"a", "b", "c"} << QStringList{"c", "b", "a"}
                                  << QStringList{"c", "b", "a"} << QStringList{};
        QTest::newRow("mixed") << QStringList{"a", "b", "c", "d"} << QStringList{"d", "x", "b"}
                               << QStringList{"d", "x", "b"} << QStringList{"x"};
        QTest::newRow("all gone") << QStringList{"a", "b"} << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("from nothing")
            << QStringList{} << QStringList{"a", "b"} << QStringList{"a", "b"} << QStringList{"a", "b"};
        // The second "a" gets no row of its own: the first place of a key decides where its row
        // stands.
        QTest::newRow("a key twice counts once")
            << QStringList{"a"} << QStringList{"a", "b", "a"} << QStringList{"a", "b"} << QStringList{"b"};
    }
    // Rows of keys that stay are the same widgets with their typed text and focus; the layout's
    // own items before and after the rows stay where they are.
    void keyedRowsFollowTheList() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, made);
        QWidget view;
        auto* column = new QVBoxLayout(&view);
        auto* head = new QLabel(QStringLiteral("head"), &view);
        column->addWidget(head);
        column->addStretch();
        // The rows begin at index 1 of the column, after the head label; the stretch that is
        // already there has to stay behind them.
        KeyedRows rows(column, 1);
        QStringList makes;
        QStringList updates;
        // Both callbacks record their keys, so the test can tell which rows were built and which
        // were merely refreshed in a sync.
        auto make = [&](const QString& key) {
            makes << key;
            auto* field = new QLineEdit(&view);
            field->setObjectName(key);
            return field;
        };
        auto update = [&](QLineEdit* field, const QString& key) {
            QCOMPARE(field->objectName(), key);
            updates << key;
        };
        rows.sync(before, make, update);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Guarded pointers to the rows of the first sync, so the test can later tell whether a row
        // is the same widget or has been destroyed.
        QHash<QString, QPointer<QLineEdit>> first;
        for (const QString& key : before) {
            first.insert(key, rows.row<QLineEdit>(key));
            QTest::keyClicks(first[key], QStringLiteral("typed ") + key);
        }
        // Picks the last key of the first list that also stays. For the "mixed" row b and d stay,
        // so d gets the focus, and it then moves from last place to first, where a row taken out
        // and put back could lose it. If no key stays, the focus checks are left out.
        QLineEdit* focused = nullptr;
        for (const QString& key : before)
            if (after.contains(key)) focused = first[key];
        if (focused) {
            focused->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), focused);
        }

        makes.clear();
        updates.clear();
        rows.sync(after, make, update);
        // Widgets removed with deleteLater go away when their deferred delete event is delivered,
        // which processEvents alone does not ensure here. Without this line the dropped rows might
        // still exist at the check at the end.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();

        QCOMPARE(makes, made);
        QCOMPARE(rows.keys(), shown);
        QCOMPARE(column->itemAt(0)->widget(), head);
        // The two extra items are the head label and the stretch; a larger count would mean that a
        // dropped row left its layout item behind.
        QCOMPARE(column->count(), shown.size() + 2);
        QVERIFY(column->itemAt(column->count() - 1)->spacerItem());
        QStringList kept;
        for (int i = 0; i < shown.size(); ++i) {
            auto* field = qobject_cast<QLineEdit*>(column->itemAt(i + 1)->widget());
            QVERIFY(field);
            QCOMPARE(field->objectName(), shown[i]);
            QCOMPARE(rows.row(shown[i]), field);
            QVERIFY(field->isVisible());
            if (first.contains(shown[i])) {
                kept << shown[i];
                QCOMPARE(field, first[shown[i]].data());
                // The typed text stands for any state held in the widget, which rebuilding the row
                // would lose.
                QCOMPARE(field->text(), QStringLiteral("typed ") + shown[i]);
            }
        }
        // In the second sync update ran for the rows that stayed, in their new order, and not for
        // the new ones, for which make alone was called.
        QCOMPARE(updates, kept);
        for (const QString& key : before)
            QCOMPARE(first[key].isNull(), !after.contains(key));
        if (focused) QCOMPARE(QApplication::focusWidget(), focused);
    }

    // Rows a view places itself: children of the view, shown, in the list's order; a gone key's
    // row leaves the view, and ids that repeat still get a row each.
    void keyedRowsWithoutLayout() {
        QWidget view;
        // The view is already on show when the rows are made, and a child added to a visible
        // parent stays hidden until it is shown, so KeyedRows has to show them itself.
        view.show();
        KeyedRows rows(&view);
        auto make = [&](const QString& key) {
            // The row is made without a parent; the sync has to put it under the view.
            auto* row = new QWidget;
            row->setObjectName(key);
            return row;
        };
        // uniqueKeys gives the repeated "a" a key of its own, which is why three rows are expected
        // and not two as with the bare keys.
        rows.sync(KeyedRows::uniqueKeys({"a", "b", "a"}), make);
        const QList<QWidget*> first = rows.rows<QWidget>();
        QCOMPARE(first.size(), 3);
        for (QWidget* row : first) {
            QCOMPARE(row->parentWidget(), &view);
            QVERIFY(row->isVisible());
        }
        rows.sync(KeyedRows::uniqueKeys({"c", "a"}), make);
        const QList<QWidget*> second = rows.rows<QWidget>();
        QCOMPARE(second.size(), 2);
        QCOMPARE(second[0]->objectName(), QStringLiteral("c"));
        QVERIFY(second[0]->isVisible());
        // The first "a" keeps its key when the list changes, so its row is the same widget even
        // though it has moved to second place.
        QCOMPARE(second[1], first[0]);
        // A dropped row must leave the view as part of the sync. These reads need the widget to be
        // still alive, so no events may be processed between the sync and here.
        QVERIFY(!first[1]->parent());
        QVERIFY(!first[2]->parent());
    }

    // Work put off to a later turn runs after the frame the window was asked for: when a widget
    // asked for a repaint, and when a new row settles a layout first and only then asks for one.
    void laterWorkWaitsForThePaint_data() {
        QTest::addColumn<bool>("throughLayout");
        QTest::newRow("repaint asked") << false;
        QTest::newRow("row added to a layout") << true;
    }

    void laterWorkWaitsForThePaint() {
        QFETCH(bool, throughLayout);
        // A widget that notes its paint events in the same list as the delayed work, so the order
        // of the two can be read from one place.
        class Painted : public QWidget {
        public:
            QStringList* events = nullptr;

        protected:
            void paintEvent(QPaintEvent*) override { *events << QStringLiteral("paint"); }
        };
        QStringList events;
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        auto* first = new Painted;
        first->events = &events;
        first->setMinimumHeight(40);
        column->addWidget(first);
        page.resize(300, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The first paints belong to showing the window. They are waited for and cleared, or one
        // of them could stand in for the paint that the test is about.
        QTRY_VERIFY(!events.isEmpty());
        events.clear();
        if (throughLayout) {
            auto* added = new Painted;
            added->events = &events;
            added->setMinimumHeight(40);
            // Adding a widget to the layout asks for no repaint at that moment; the layout has to
            // settle first. Work that waited just for repaints already asked for would run too
            // early here.
            column->addWidget(added);
        } else {
            first->update();
        }
        ui::afterFrame(&page, [&events] { events << QStringLiteral("work"); });
        QTRY_VERIFY(events.contains(QStringLiteral("work")));
        // indexOf gives -1 for a missing entry, so a paint is required to exist first and then to
        // come before the work.
        QVERIFY2(events.indexOf(QStringLiteral("paint")) >= 0 &&
                     events.indexOf(QStringLiteral("paint")) < events.indexOf(QStringLiteral("work")),
                 qPrintable(events.join(QLatin1Char(' '))));
    }

    void laterWorkEndsWithItsContext() {
        bool ran = false;
        auto* context = new QObject;
        ui::afterFrame(context, [&ran] { ran = true; });
        // The context is deleted before the event loop has had a turn, so the delayed call must be
        // dropped with it and ran must stay false after the events are processed.
        delete context;
        QVERIFY(drainEvents());
        QVERIFY(!ran);
    }

    void pictureGeometry_data() {
        QTest::addColumn<qreal>("zoom");
        QTest::addColumn<QPointF>("pan");
        QTest::addColumn<QRectF>("expected");
        QTest::addColumn<QPointF>("clamped");
        // A 200×100 picture in a 400×400 view fits as 400×200.
        QTest::newRow("fitted") << 1.0 << QPointF() << QRectF(0, 100, 400, 200) << QPointF();
        // The pan moves the fitted rectangle as it is: (0, 100) becomes (50, 150). Clamping gives
        // no pan, because at this zoom the picture is not larger than the view in either
        // direction. imageRect itself does not clamp.
        QTest::newRow("no pan at 1x") << 1.0 << QPointF(50, 50) << QRectF(50, 150, 400, 200) << QPointF();
        QTest::newRow("2x centred") << 2.0 << QPointF() << QRectF(-200, 0, 800, 400) << QPointF();
        // At 2x the picture is 800 by 400 and starts at -200, so a pan of 500 puts it at 300. It
        // may move by half of what sticks out: (800 - 400) / 2 = 200 sideways and 0 up or down, so
        // (500, 30) is cut to (200, 0).
        QTest::newRow("2x panned past the edge")
            << 2.0 << QPointF(500, 30) << QRectF(300, 30, 800, 400) << QPointF(200, 0);
    }
    void pictureGeometry() {
        QFETCH(qreal, zoom);
        QFETCH(QPointF, pan);
        QFETCH(QRectF, expected);
        QFETCH(QPointF, clamped);
        QCOMPARE(PictureDialog::imageRect(QSizeF(200, 100), QSizeF(400, 400), zoom, pan), expected);
        QCOMPARE(PictureDialog::clampPan(QSizeF(200, 100), QSizeF(400, 400), zoom, pan), clamped);
    }

    void pictureDialogZoomsWithinBounds() {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        PictureDialog dialog(image);
        dialog.show();
        auto* canvas = dialog.findChild<QWidget*>(QStringLiteral("pictureCanvas"));
        // Twenty steps are meant to run into the upper limit, where further presses must have no
        // effect.
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(canvas, Qt::Key_Plus);
        QCOMPARE(dialog.zoom(), PictureDialog::maxZoom);
        QTest::keyClick(canvas, Qt::Key_0);
        QCOMPARE(dialog.zoom(), 1.0);
        QTest::keyClick(canvas, Qt::Key_Minus);
        QCOMPARE(dialog.zoom(), PictureDialog::minZoom);
        QTest::mouseDClick(canvas, Qt::LeftButton);
        QCOMPARE(dialog.zoom(), 2.0);
        // Drags far past the edge, so the pan must end at the same value clampPan gives for the
        // whole way of 5000 px; the dialog and the static function thus keep to one rule.
        QTest::mousePress(canvas, Qt::LeftButton, {}, canvas->rect().center());
        QTest::mouseMove(canvas, canvas->rect().center() + QPoint(5000, 0));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, canvas->rect().center() + QPoint(5000, 0));
        QCOMPARE(dialog.pan(), PictureDialog::clampPan(image.size(), canvas->size(), 2.0, QPointF(5000, 0)));
    }

    void networkImageLoadsCachesAndFails() {
        // The cache is shared between NetworkImage objects, so it is emptied to make the first
        // load a real request.
        NetworkImage::clearCache();
        FakeService service;
        QVERIFY(service.listen());
        service.route("GET", QStringLiteral("/img/a.png"),
                      FakeReply::text(solidPng(Qt::magenta), 200, "image/png"));
        service.route("GET", QStringLiteral("/img/broken.png"),
                      FakeReply::text("not a picture", 200, "image/png"));
        service.route("GET", QStringLiteral("/img/none.png"),
                      FakeReply::json(Json{{"detail", "Not Found"}}, 404));
        const QUrl a(service.baseUrl() + QStringLiteral("/img/a.png"));

        NetworkImage first;
        first.resize(80, 60);
        first.setUrl(a);
        // Loading is reported as soon as the address is set; the result can come only once the
        // event loop runs.
        QCOMPARE(first.status(), NetworkImage::Status::Loading);
        QTRY_COMPARE(first.status(), NetworkImage::Status::Ready);
        QCOMPARE(first.image().pixelColor(0, 0), QColor(Qt::magenta));
        // No authorization was given to setUrl, so the request must carry no such header.
        QVERIFY(!service.requests().front().hasHeader("Authorization"));

        NetworkImage second;
        second.setUrl(a);
        // Checked without letting the event loop run, so the picture cannot have come over the
        // network; the count of one request confirms it.
        QCOMPARE(second.status(), NetworkImage::Status::Ready); // from the cache, at once
        QCOMPARE(service.count("GET", QStringLiteral("/img/a.png")), 1);

        // Two ways to fail: a good status with a body that is no picture, and an error status.
        // Both must end in Failed and not stay at Loading.
        NetworkImage broken;
        broken.setUrl(QUrl(service.baseUrl() + QStringLiteral("/img/broken.png")));
        QTRY_COMPARE(broken.status(), NetworkImage::Status::Failed);
        NetworkImage missing;
        missing.setUrl(QUrl(service.baseUrl() + QStringLiteral("/img/none.png")));
        QTRY_COMPARE(missing.status(), NetworkImage::Status::Failed);
    }

    // A picture is decoded no larger than the box it is shown in; one whose header claims more
    // pixels than a picture may have is refused before it is decoded.
    void networkImageDecodesToItsBox_data() {
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<QSize>("shown"); // empty: refused
        // The box is 120 by 80. 3000 by 2000 has the same shape and comes down to exactly that,
        // while 400 by 4000 is scaled by 120 / 400 = 0.3 to cover the width and stays 1200 high. A
        // picture of 40 by 20 is not enlarged.
        QTest::newRow("large picture, small view")
            << solidPng(Qt::green, QSize(3000, 2000)) << QSize(120, 80);
        QTest::newRow("tall picture covers the width")
            << solidPng(Qt::green, QSize(400, 4000)) << QSize(120, 1200);
        QTest::newRow("small picture stays whole") << solidPng(Qt::green, QSize(40, 20)) << QSize(40, 20);
        // The header claims 40000 times 40000 pixels while the data is a few bytes, so the refusal
        // has to come from the header. The default QSize counts as empty and marks the row as one
        // that must fail.
        QTest::newRow("header claims 1.6 billion pixels") << claimedPng(40000, 40000) << QSize();
    }
    void networkImageDecodesToItsBox() {
        QFETCH(QByteArray, png);
        QFETCH(QSize, shown);
        // The rows serve different pictures under the same path, so an entry left by an earlier
        // row could otherwise answer for this one.
        NetworkImage::clearCache();
        FakeService service;
        QVERIFY(service.listen());
        service.route("GET", QStringLiteral("/p.png"), FakeReply::text(png, 200, "image/png"));
        NetworkImage view;
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(120, 80);
        view.show();
        view.setUrl(QUrl(service.baseUrl() + QStringLiteral("/p.png")));
        QTRY_VERIFY(view.status() != NetworkImage::Status::Loading);
        if (shown.isEmpty()) {
            QCOMPARE(view.status(), NetworkImage::Status::Failed);
            return;
        }
        QCOMPARE(view.status(), NetworkImage::Status::Ready);
        QCOMPARE(view.image().size(), shown * view.devicePixelRatioF());
    }

    void networkImageSendsAuthorizationOnlyWhenAsked() {
        NetworkImage::clearCache();
        FakeService service;
        QVERIFY(service.listen());
        service.route("GET", QStringLiteral("/map"), FakeReply::text(solidPng(Qt::cyan), 200, "image/png"));
        NetworkImage image;
        image.setUrl(QUrl(service.baseUrl() + QStringLiteral("/map")), "Bearer t1");
        QTRY_COMPARE(image.status(), NetworkImage::Status::Ready);
        // The value given to setUrl must arrive as the header unchanged; the loading test checks
        // the opposite case, where none is sent.
        QCOMPARE(service.requests().front().header("Authorization"), QByteArray("Bearer t1"));
    }

    void networkImageRefusesOtherSchemes_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << "file:///etc/hosts";
        QTest::newRow("data") << "data:image/png;base64,AAAA";
        QTest::newRow("ftp") << "ftp://127.0.0.1/a.png";
    }
    void networkImageRefusesOtherSchemes() {
        QFETCH(QString, url);
        NetworkImage image;
        QSignalSpy status(&image, &NetworkImage::statusChanged);
        image.setUrl(QUrl(url));
        // The refusal is immediate: the status is read without waiting, and the single signal
        // means that the change to Failed is the only one announced.
        QCOMPARE(image.status(), NetworkImage::Status::Failed);
        QCOMPARE(status.size(), 1);
    }

    void networkImageDeletedWhileLoadingIsQuiet() {
        FakeService service;
        QVERIFY(service.listen());
        // A held reply stays open on the service until it is released, which gives the test time
        // to delete the image in the middle of a load.
        service.route("GET", QStringLiteral("/slow.png"),
                      FakeReply::text(solidPng(Qt::blue), 200, "image/png").held());
        auto* image = new NetworkImage;
        image->setUrl(QUrl(service.baseUrl() + QStringLiteral("/slow.png")));
        // The image is deleted only after its request has reached the service, or there would be
        // no load under way to interrupt.
        QTRY_COMPARE(service.heldCount(), 1);
        delete image;
        service.release();
        // Waits for the service to finish its late answer and then processes what is still queued,
        // so anything that would touch the deleted image happens within this test.
        QTRY_VERIFY(!service.answering());
        QVERIFY(drainEvents());
    }

    void networkImageFit_data() {
        QTest::addColumn<int>("fit");
        QTest::addColumn<QRectF>("expected");
        // A picture of 40 by 20 in a square of 100: to cover, the larger factor 5 gives 200 by
        // 100, starting at (100 - 200) / 2 = -50; to be contained, the smaller factor 2.5 gives
        // 100 by 50, starting at 25 from the top.
        QTest::newRow("cover crops") << int(NetworkImage::Fit::Cover) << QRectF(-50, 0, 200, 100);
        QTest::newRow("contain fits") << int(NetworkImage::Fit::Contain) << QRectF(0, 25, 100, 50);
    }
    void networkImageFit() {
        QFETCH(int, fit);
        QFETCH(QRectF, expected);
        QCOMPARE(NetworkImage::fitRect(QSizeF(40, 20), QRectF(0, 0, 100, 100), NetworkImage::Fit(fit)),
                 expected);
    }

    void pageFrameAsksToGoBack() {
        PageFrame page(QStringLiteral("Work"));
        page.resize(600, 400);
        page.show();
        QSignalSpy back(&page, &PageFrame::backRequested);
        // The back button and the Escape key lead to the same signal, so two requests are counted.
        // The frame just asks and does not leave by itself.
        QTest::mouseClick(page.findChild<QToolButton*>(QStringLiteral("pageBack")), Qt::LeftButton);
        QTest::keyClick(&page, Qt::Key_Escape);
        QCOMPARE(back.size(), 2);
        QCOMPARE(page.title(), QStringLiteral("Work"));
    }

    void widgetsPaintInBothThemes() {
        for (const Brightness b : {Brightness::Light, Brightness::Dark}) {
            KeltoThemeX::apply(buildTheme(b, QStringLiteral("default"), false));
            EmptyState empty(QStringLiteral("No reminders yet"));
            empty.resize(300, 100);
            const QImage shot = empty.grab().toImage();
            // The sample is in the middle near the top edge, above the text. The expected colour
            // is computed from the current tokens, so one check serves both themes.
            QCOMPARE(shot.pixelColor(150, 5),
                     KeltoTokens::blendOver(KeltoThemeX::tokens().surfaceAlt, 0.6, KeltoThemeX::tokens().bg));
            // A flat fill would leave a single colour; more than two show that something is drawn
            // on it.
            QVERIFY(colours(shot).size() > 2);
            CardFrame card;
            card.resize(100, 60);
            QCOMPARE(card.grab().toImage().pixelColor(50, 30), KeltoThemeX::tokens().bg);
        }
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false));
    }

    void busyRingTurns() {
        QCOMPARE(BusyRing::arcAt(0).first, 0.0);
        // One turn takes 1000 ms: a quarter of it is 90 degrees, counted downwards, and after a
        // whole turn the start is 0 again.
        QCOMPARE(BusyRing::arcAt(250).first, -90.0);
        QCOMPARE(BusyRing::arcAt(1000).first, 0.0);
        // The length of the arc differs between 500 and 1500 ms, although these are exactly one
        // turn apart. So it changes over a longer period than the turning does.
        QVERIFY(BusyRing::arcAt(500).second > 180.0);
        QVERIFY(BusyRing::arcAt(1500).second < 180.0);
    }

    void busyRingTakesItsTone_data() {
        QTest::addColumn<int>("tone");
        QTest::newRow("accent") << int(BusyRing::Tone::Accent);
        QTest::newRow("muted") << int(BusyRing::Tone::Muted);
    }

    void busyRingTakesItsTone() {
        QFETCH(int, tone);
        const auto& t = KeltoThemeX::tokens();
        BusyRing ring(40, 4, BusyRing::Tone(tone));
        QCOMPARE(ring.stroke(), 4.0);
        // Just after the start the arc covers the top of the ring.
        const QImage shot = ring.grab().toImage();
        // In a ring of 40 px with a stroke of 4, the point (20, 2) is at the top and halfway into
        // the stroke, clear of its blended edges.
        QCOMPARE(shot.pixelColor(20, 2),
                 BusyRing::Tone(tone) == BusyRing::Tone::Muted ? t.textMuted : t.accent);
        // With no stroke given, a ring of 30 px takes one of 3 px.
        QCOMPARE(BusyRing(30).stroke(), 3.0);
    }

    void wrapLayoutFlow_data() {
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QRect>>("expected");
        QTest::newRow("none") << QList<QSize>{} << 100 << QList<QRect>{};
        // The gaps used by the test are 8 px across and 6 px down, so the second item starts at 30
        // + 8 = 38.
        QTest::newRow("one line") << QList<QSize>{{30, 20}, {40, 20}} << 100
                                  << QList<QRect>{{0, 0, 30, 20}, {38, 0, 40, 20}};
        // 46 + 8 + 46 is exactly 100: a line that is just full must not wrap, and no gap is
        // counted after the last item.
        QTest::newRow("exactly full")
            << QList<QSize>{{46, 20}, {46, 20}} << 100 << QList<QRect>{{0, 0, 46, 20}, {54, 0, 46, 20}};
        // The first two take 40 + 8 + 40 = 88 px and a third would need 136, so it wraps. The line
        // is as high as its tallest item, 30 px; the 20 px item sits (30 - 20) / 2 = 5 px down,
        // and the next line starts at 30 + 6 = 36.
        QTest::newRow("wraps under the tallest, the lower one in the line's middle")
            << QList<QSize>{{40, 20}, {40, 30}, {40, 20}} << 100
            << QList<QRect>{{0, 5, 40, 20}, {48, 0, 40, 30}, {0, 36, 40, 20}};
        // An item wider than the line is cut to the line's 100 px and gets a line to itself,
        // whether it comes first or after another.
        QTest::newRow("too wide alone: narrowed to the line")
            << QList<QSize>{{150, 20}, {20, 20}} << 100 << QList<QRect>{{0, 0, 100, 20}, {0, 26, 20, 20}};
        QTest::newRow("too wide after another")
            << QList<QSize>{{20, 20}, {150, 20}} << 100 << QList<QRect>{{0, 0, 20, 20}, {0, 26, 100, 20}};
        // With no width the item still gets its line and its height, just 0 px wide, so the flow
        // ends instead of looking for a line that fits.
        QTest::newRow("no width at all") << QList<QSize>{{30, 20}} << 0 << QList<QRect>{{0, 0, 0, 20}};
    }

    void wrapLayoutFlow() {
        QFETCH(QList<QSize>, sizes);
        QFETCH(int, width);
        QFETCH(QList<QRect>, expected);
        QCOMPARE(WrapLayout::flow(sizes, width, 8, 6), expected);
    }

    void wrapLayoutPlacesShownWidgetsOnly() {
        QWidget box;
        auto* layout = new WrapLayout(8, 6, &box);
        QList<QWidget*> items;
        for (int i = 0; i < 3; ++i) {
            auto* item = new QWidget(&box);
            item->setFixedSize(40, 20);
            layout->addWidget(item);
            items << item;
        }
        // The middle item is hidden, so the layout must take neither its width nor a gap for it.
        items[1]->hide();
        // Without this the margins would come from the style and the heights below could not be
        // stated exactly.
        layout->setContentsMargins(0, 0, 0, 0);
        QCOMPARE(layout->heightForWidth(100), 20);
        // Two items need 40 + 8 + 40 = 88 px, so at 60 px they take two lines: 20 + 6 + 20 = 46.
        QCOMPARE(layout->heightForWidth(60), 46);
        box.resize(100, 50);
        box.show();
        QCOMPARE(items[2]->geometry(), QRect(48, 0, 40, 20));
        // Margins stay around the lines.
        layout->setContentsMargins(5, 3, 5, 4);
        // The side margins of 5 px leave 90 px out of 100, enough for the 88 px of one line. At 97
        // px just 87 are left, so the line breaks and the height is that of two lines plus the
        // margins.
        QCOMPARE(layout->heightForWidth(100), 3 + 20 + 4);
        QCOMPARE(layout->heightForWidth(97), 3 + 46 + 4);
        // Applies the new margins now, instead of waiting for the layout request in the event
        // queue. The third item then stands at 5 + 40 + 8 = 53, directly after the first.
        layout->activate();
        QCOMPARE(items[0]->geometry(), QRect(5, 3, 40, 20));
        QCOMPARE(items[2]->geometry(), QRect(53, 3, 40, 20));
    }
};

// Supplies a main function that creates the application object and runs the slots. The class is
// declared in a source file and not in a header, so the output of moc for it has to be included
// after it.
QTEST_MAIN(TstUiWidgets)
#include "tst_ui_widgets.moc"
