/*
 * Checks the colours, palette, style sheet and font that buildTheme() derives from a brightness,
 * an accent name and a high-contrast flag, and then how KeltoThemeX puts a built theme into
 * effect. Most tests take their rows from a data function, build a theme for each row and compare
 * its tokens with fixed hex strings or with a minimum contrast ratio. The contrast functions are
 * also tested on their own with known values, since the readability test relies on them. Only the
 * last test applies a theme to the application; the others work on the returned values.
 */
#include "support/TestCase.h"
#include "theme/Contrast.h"
#include "theme/KeltoTheme.h"
#include "theme/KeltoThemeX.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QSignalSpy>
#include <QTextLayout>

// Lets Brightness be stored in a test data column and read back with QFETCH, both of which go
// through Qt's metatype system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Brightness)

namespace {

// Turns a colour into the form used in the tables: name() gives "#6d28d9", mid(1) drops the "#",
// and toUpper() makes it "6D28D9". Alpha is lost on the way, so a test that cares about opacity
// has to check it separately.
QString hex(const QColor& c) {
    return c.name(QColor::HexRgb).mid(1).toUpper();
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name plus "_data" first
// to fill its rows, so the two must be renamed together. The name and type in each QFETCH must
// match an addColumn in that data slot. A failed check returns from the slot, which ends that row
// but not the rows after it.
class TstTheme : public TestCase {
    Q_OBJECT
private Q_SLOTS:
    // Expected colours are upper case without "#", because they are compared with the output of
    // hex().
    void accentTable_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("light");
        QTest::addColumn<QString>("dark");
        QTest::newRow("default") << "default"
                                 << "6D28D9"
                                 << "A78BFA";
        QTest::newRow("blue") << "blue"
                              << "2563EB"
                              << "60A5FA";
        QTest::newRow("green") << "green"
                               << "059669"
                               << "34D399";
        QTest::newRow("orange") << "orange"
                                << "EA580C"
                                << "FB923C";
        QTest::newRow("pink") << "pink"
                              << "DB2777"
                              << "F472B6";
        QTest::newRow("red") << "red"
                             << "DC2626"
                             << "F87171";
        QTest::newRow("teal") << "teal"
                              << "0D9488"
                              << "2DD4BF";
        // A name that is not in the accent list is no error: it gets the same pair of colours as
        // "default".
        QTest::newRow("unknown name") << "purple"
                                      << "6D28D9"
                                      << "A78BFA";
        QTest::newRow("empty name") << ""
                                    << "6D28D9"
                                    << "A78BFA";
        // The lookup is case-sensitive. "Blue" is therefore an unknown name and yields 6D28D9 in
        // light, not the 2563EB of "blue".
        QTest::newRow("names are exact") << "Blue"
                                         << "6D28D9"
                                         << "A78BFA";
    }
    void accentTable() {
        QFETCH(QString, name);
        QFETCH(QString, light);
        QFETCH(QString, dark);
        QCOMPARE(hex(accentColor(name, Brightness::Light)), light);
        QCOMPARE(hex(accentColor(name, Brightness::Dark)), dark);
        // The theme carries the accent as its token, in both brightnesses.
        QCOMPARE(hex(buildTheme(Brightness::Light, name, false).tokens.accent), light);
        // The light theme above is built with normal contrast and this one with high contrast, so
        // each row passes through both values of the flag.
        QCOMPARE(hex(buildTheme(Brightness::Dark, name, true).tokens.accent), dark);
    }

    // The tint is the accent at 10% (light) or 22% (dark) over bg, opaque.
    void accentSoft_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("light");
        QTest::addColumn<QString>("dark");
        QTest::newRow("default") << "default"
                                 << "F0E9FB"
                                 << "3A344F";
        QTest::newRow("blue") << "blue"
                              << "E8EFFC"
                              << "2A3A4F";
        QTest::newRow("green") << "green"
                               << "E5F4EF"
                               << "214439";
        QTest::newRow("orange") << "orange"
                                << "FCEDE6"
                                << "4C3525";
        QTest::newRow("pink") << "pink"
                              << "FBE8F1"
                              << "4B2E40";
        QTest::newRow("red") << "red"
                             << "FBE8E8"
                             << "4C2E31";
        QTest::newRow("teal") << "teal"
                              << "E6F4F2"
                              << "1F4442";
    }
    void accentSoft() {
        QFETCH(QString, name);
        QFETCH(QString, light);
        QFETCH(QString, dark);
        // The expected tint is the same in both passes, because high contrast must not touch
        // accentSoft: teal in light gives E6F4F2 with the flag off and on.
        for (const bool contrast : {false, true}) {
            const KeltoTokens l = buildTheme(Brightness::Light, name, contrast).tokens;
            const KeltoTokens d = buildTheme(Brightness::Dark, name, contrast).tokens;
            QCOMPARE(hex(l.accentSoft), light);
            QCOMPARE(hex(d.accentSoft), dark);
            // hex() leaves alpha out, so a translucent tint with the right RGB values would pass
            // the two comparisons above. These checks require the blend to be finished and opaque.
            QCOMPARE(l.accentSoft.alpha(), 255);
            QCOMPARE(d.accentSoft.alpha(), 255);
        }
    }

    void highContrast_data() {
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<QString>("border");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("textSecondary");
        QTest::addColumn<QString>("textMuted");
        QTest::newRow("light") << Brightness::Light << "B4B4BB"
                               << "000000"
                               << "18181B"
                               << "52525B";
        QTest::newRow("dark") << Brightness::Dark << "6B6B75"
                              << "FFFFFF"
                              << "ECECEF"
                              << "B4B4BB";
    }
    // Builds the same theme with and without high contrast. The four tokens that change are
    // checked against the table, and everything else is checked by comparing the two token sets
    // with each other and with the base.
    void highContrast() {
        QFETCH(Brightness, brightness);
        QFETCH(QString, border);
        QFETCH(QString, text);
        QFETCH(QString, textSecondary);
        QFETCH(QString, textMuted);
        const KeltoTokens normal = buildTheme(brightness, QStringLiteral("teal"), false).tokens;
        const KeltoTokens high = buildTheme(brightness, QStringLiteral("teal"), true).tokens;
        QCOMPARE(hex(high.border), border);
        QCOMPARE(hex(high.text), text);
        QCOMPARE(hex(high.textSecondary), textSecondary);
        QCOMPARE(hex(high.textMuted), textMuted);

        // Without high contrast those four keep the base values; no other token ever moves.
        const KeltoTokens base = KeltoTokens::base(brightness);
        // These compare QColor objects rather than hex strings, so a difference in alpha counts as
        // well.
        QCOMPARE(normal.border, base.border);
        QCOMPARE(normal.text, base.text);
        QCOMPARE(normal.textSecondary, base.textSecondary);
        QCOMPARE(normal.textMuted, base.textMuted);
        // Puts the four permitted differences back to their normal values in a copy of the
        // high-contrast set. Whatever still differs after that is a token that high contrast
        // should have left alone, and the single comparison finds it without naming it, as long as
        // operator== covers it.
        KeltoTokens rest = high;
        rest.border = normal.border;
        rest.text = normal.text;
        rest.textSecondary = normal.textSecondary;
        rest.textMuted = normal.textMuted;
        QVERIFY(rest == normal);
        // Only the first pair spells out its type; the braced ones after it take theirs from it.
        // accent and accentSoft are left out because they follow the accent name, which
        // KeltoTokens::base() is not given.
        for (const auto& [a, b] : {std::pair{normal.bg, base.bg},
                                   {normal.surfaceAlt, base.surfaceAlt},
                                   {normal.panel, base.panel},
                                   {normal.success, base.success},
                                   {normal.warning, base.warning},
                                   {normal.danger, base.danger}}) {
            QCOMPARE(a, b);
        }
    }

    // Every pair of colours the views draw text with must read, in every brightness, accent and
    // contrast setting: 4.5 : 1 for body text, 3 : 1 where the Parts' colours are used for short
    // emphasised labels (links and accent labels, state words on the page).
    void textPairsRead_data() {
        // Rows hold names, not colours, because the actual colour changes with each theme
        // textPairsRead() builds. Besides token names it understands "Tint" and "Text" endings, a
        // tint over a named surface such as "dangerTint/bg", and the inks "inkOn", "readable" and
        // "readable:" plus a name, which are computed from the fill.
        QTest::addColumn<QString>("ink");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<double>("minimum");
        // Used again for the state colours below, so one more surface here adds eight rows: two
        // for the plain inks, and two for each of the three state colours. Its name must also be
        // in the roles table of textPairsRead().
        const QStringList surfaces{"bg", "surfaceAlt", "panel", "accentSoft"};
        for (const QString& fill : surfaces) {
            for (const QString& ink : {QStringLiteral("text"), QStringLiteral("textSecondary")}) {
                QTest::addRow("%s on %s", qPrintable(ink), qPrintable(fill)) << ink << fill << 4.5;
            }
        }
        QTest::newRow("textMuted on bg") << "textMuted"
                                         << "bg" << 4.5;
        QTest::newRow("textMuted on panel") << "textMuted"
                                            << "panel" << 4.5;
        QTest::newRow("textMuted on surfaceAlt") << "textMuted"
                                                 << "surfaceAlt" << 4.5;
        QTest::newRow("danger on bg") << "danger"
                                      << "bg" << 4.5;
        QTest::newRow("danger on panel") << "danger"
                                         << "panel" << 4.5;
        QTest::newRow("onAccent on accent") << "onAccent"
                                            << "accent" << 4.5;
        // These two names are looked up in the theme's palette instead of its tokens, so the row
        // checks the colours that selected text gets from the palette.
        QTest::newRow("selection") << "HighlightedText"
                                   << "Highlight" << 4.5;
        for (const QString& state : {QStringLiteral("accent"), QStringLiteral("success"),
                                     QStringLiteral("warning"), QStringLiteral("danger")}) {
            // The ink is chosen for the fill by contrast::inkOn(), so this row tests that choice
            // on each filled state colour. The row after it tests contrast::readableOn(), which
            // starts from the state colour itself and has to make it readable on its own tint.
            QTest::addRow("ink on filled %s", qPrintable(state)) << "inkOn" << state << 4.5;
            QTest::addRow("readable %s on its tint", qPrintable(state))
                << "readable" << (state + QStringLiteral("Tint")) << 4.5;
        }
        QTest::newRow("readable accent on accentSoft") << "readable"
                                                       << "accentSoft" << 4.5;
        // A notice's action on the notice's dark (light) fill, and the muted word under a
        // message on the message's tint.
        QTest::newRow("notice action: readable accent on text") << "readable"
                                                                << "text" << 4.5;
        QTest::newRow("readable textMuted on accentSoft") << "readable:textMuted"
                                                          << "accentSoft" << 4.5;
        // Text in a state colour (a due date, a warning line, a chip's label) takes the colour's
        // text shade, which must read as body text on every surface and on the colour's own chip
        // tint over it. The bare warning colour on white (3.2 : 1) fails here.
        for (const QString& tone :
             {QStringLiteral("success"), QStringLiteral("warning"), QStringLiteral("danger")}) {
            for (const QString& surface : surfaces) {
                QTest::addRow("%s text on %s", qPrintable(tone), qPrintable(surface))
                    << (tone + QStringLiteral("Text")) << surface << 4.5;
                // For "success" over "bg" the ink is "successText" and the fill is
                // "successTint/bg", which is the colour at 15 % over bg instead of over the panel.
                QTest::addRow("%s text on its chip over %s", qPrintable(tone), qPrintable(surface))
                    << (tone + QStringLiteral("Text")) << (tone + QStringLiteral("Tint/") + surface) << 4.5;
            }
        }
        // The take-over pill's label on its deeper tint under the pointer (a 25 % tint fell short).
        QTest::newRow("warning text on its hovered pill over surfaceAlt")
            << "warningText"
            << "warningTint20/surfaceAlt" << 4.5;
        // These rows use the bare accent without a text shade or readableOn(), so they are held to
        // the 3 : 1 minimum for short labels.
        QTest::newRow("accent on bg") << "accent"
                                      << "bg" << 3.0;
        QTest::newRow("accent on panel") << "accent"
                                         << "panel" << 3.0;
        QTest::newRow("accent on accentSoft") << "accent"
                                              << "accentSoft" << 3.0;
    }
    void textPairsRead() {
        QFETCH(QString, ink);
        QFETCH(QString, fill);
        QFETCH(double, minimum);
        // This list is kept by hand and has to follow the names in accentTable_data(); an accent
        // missing here gets no readability check. With two brightnesses, seven accents and two
        // contrast settings, each row is tried on 28 themes and stops at the first one that fails.
        const QStringList accentNames{"default", "blue", "green", "orange", "pink", "red", "teal"};
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            for (const QString& accentName : accentNames) {
                for (const bool high : {false, true}) {
                    const KeltoTheme theme = buildTheme(brightness, accentName, high);
                    const KeltoTokens& t = theme.tokens;
                    // Looks up a name without any ending in the theme of the current pass. An
                    // unknown name gives an invalid QColor, which role() uses to tell real token
                    // names from others and which the checks further down turn into a failure.
                    const auto plain = [&](const QString& name) -> QColor {
                        const std::pair<const char*, QColor> roles[] = {
                            {"bg", t.bg},
                            {"surfaceAlt", t.surfaceAlt},
                            {"panel", t.panel},
                            {"accentSoft", t.accentSoft},
                            {"text", t.text},
                            {"textSecondary", t.textSecondary},
                            {"textMuted", t.textMuted},
                            {"accent", t.accent},
                            {"success", t.success},
                            {"warning", t.warning},
                            {"danger", t.danger},
                            {"onAccent", onAccent(t)},
                            {"Highlight", theme.palette.color(QPalette::Active, QPalette::Highlight)},
                            {"HighlightedText",
                             theme.palette.color(QPalette::Active, QPalette::HighlightedText)},
                        };
                        for (const auto& [n, c] : roles) {
                            if (name == QLatin1String(n)) return c;
                        }
                        return {};
                    };
                    // A state colour's chip: the colour at 15 % (or the percentage after
                    // "Tint") over the panel, or over the surface named after a slash. A state
                    // colour's text: its text shade.
                    const auto role = [&](const QString& name) -> QColor {
                        // A tint over a named surface has to be split here. "warningTint/bg" ends
                        // in neither "Tint" nor "Text", so without this branch it would reach
                        // plain() whole and come back invalid.
                        if (const qsizetype slash = name.indexOf(u'/'); slash > 0) {
                            const QString chip = name.left(slash);
                            const qsizetype tint = chip.indexOf(QLatin1String("Tint"));
                            // "Tint" is four characters long, so what follows it is the
                            // percentage. "warningTint20/surfaceAlt" gives the chip
                            // "warningTint20", tint 7 and the rest "20", hence warning at 0.20
                            // over surfaceAlt; "warningTint/bg" leaves nothing after "Tint" and
                            // falls back to 15.
                            const int percent =
                                chip.mid(tint + 4).isEmpty() ? 15 : chip.mid(tint + 4).toInt();
                            return KeltoTokens::blendOver(plain(chip.left(tint)), percent / 100.0,
                                                          plain(name.mid(slash + 1)));
                        }
                        if (name.endsWith(QLatin1String("Tint")))
                            return KeltoTokens::blendOver(plain(name.chopped(4)), 0.15, t.panel);
                        // The validity test keeps "HighlightedText" out of this branch: cut to
                        // "Highlighted" it names no colour, so it goes on to plain() as a palette
                        // role. "warningText" is cut to "warning" and takes that colour's text
                        // shade. The comparison is case-sensitive, so the token "text" does not
                        // match either.
                        if (name.endsWith(QLatin1String("Text")) && plain(name.chopped(4)).isValid())
                            return contrast::textTone(t, plain(name.chopped(4)));
                        return plain(name);
                    };
                    // The fill is resolved first because the computed inks below depend on it.
                    const QColor back = role(fill);
                    // Catches a misspelt name in the table. An invalid QColor has zero in its red,
                    // green and blue channels, so it could otherwise be measured as black and pass
                    // on a light theme.
                    QVERIFY2(back.isValid(), qPrintable(fill));
                    QColor front;
                    if (ink == QLatin1String("inkOn")) {
                        front = contrast::inkOn(back);
                    } else if (ink.startsWith(QLatin1String("readable:"))) {
                        // Skips the nine characters of "readable:", so "readable:textMuted" starts
                        // from textMuted and adjusts it to the fill.
                        front = contrast::readableOn(role(ink.mid(9)), back);
                    } else if (ink == QLatin1String("readable")) {
                        // A tint is paired with its own colour, so "dangerTint" starts from
                        // danger. Other fills, such as "accentSoft" and "text", start from the
                        // accent.
                        const QString base =
                            fill.endsWith(QLatin1String("Tint")) ? fill.chopped(4) : QStringLiteral("accent");
                        front = contrast::readableOn(role(base), back);
                    } else {
                        front = role(ink);
                    }
                    QVERIFY2(front.isValid(), qPrintable(ink));
                    const double ratio = contrast::ratio(front, back);
                    // The message names the theme that failed, since the row name only tells the
                    // pair of colours. For teal it would begin "dark teal high contrast:",
                    // followed by both colours in hex and the ratio with two decimals.
                    QVERIFY2(
                        ratio >= minimum,
                        qPrintable(QStringLiteral("%1 %2%3: %4 on %5 reads at %6 : 1")
                                       .arg(brightness == Brightness::Dark ? "dark" : "light", accentName,
                                            high ? " high contrast" : "", hex(front), hex(back))
                                       .arg(ratio, 0, 'f', 2)));
                }
            }
        }
    }

    void contrastRatioKnownValues_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        // 21 is the largest ratio there is: white has luminance 1 and black 0, and the formula
        // adds 0.05 to each, giving 1.05 / 0.05.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor(0x6D28D9) << QColor(0x6D28D9) << 1.0;
        QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        // Grey 777777 has a luminance of about 0.184, so the ratio is 1.05 / 0.234, or about 4.48.
        // That is just short of the 4.5 used for body text, which makes it a good value for
        // catching small errors in the formula.
        QTest::newRow("mid grey on white") << QColor(0x777777) << QColor(Qt::white) << 4.48;
    }
    void contrastRatioKnownValues() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        // The expected ratios are rounded to two decimals, so they are compared with a tolerance
        // of 0.01 instead of exactly.
        QVERIFY2(qAbs(contrast::ratio(a, b) - ratio) < 0.01,
                 qPrintable(QString::number(contrast::ratio(a, b))));
    }

    void inkOnKeepsWhiteWhereItReads() {
        // White stays on the light theme's deep accent; the dark theme's pale accent gets dark ink.
        QCOMPARE(onAccent(buildTheme(Brightness::Light, QStringLiteral("default"), false).tokens),
                 QColor(Qt::white));
        // lightness() runs from 0 to 255. The limit asks for a clearly dark ink without fixing its
        // exact colour.
        QVERIFY(onAccent(buildTheme(Brightness::Dark, QStringLiteral("default"), false).tokens).lightness() <
                60);
        // A colour that already reads is left alone.
        QCOMPARE(contrast::readableOn(QColor(0x18181B), QColor(Qt::white)), QColor(0x18181B));
    }

    void paletteAndStyleFollowTokens_data() {
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("light") << Brightness::Light;
        QTest::newRow("dark") << Brightness::Dark;
    }
    // The accent is orange rather than the default, so a palette or style sheet that ignored the
    // accent argument would not match.
    void paletteAndStyleFollowTokens() {
        QFETCH(Brightness, brightness);
        const KeltoTheme theme = buildTheme(brightness, QStringLiteral("orange"), false);
        const KeltoTokens& t = theme.tokens;
        QCOMPARE(theme.palette.color(QPalette::Active, QPalette::Window), t.bg);
        QCOMPARE(theme.palette.color(QPalette::Active, QPalette::Base), t.bg);
        QCOMPARE(theme.palette.color(QPalette::Active, QPalette::WindowText), t.text);
        QCOMPARE(theme.palette.color(QPalette::Inactive, QPalette::Text), t.text);
        QCOMPARE(theme.palette.color(QPalette::Active, QPalette::Highlight), t.accent);
        QCOMPARE(theme.palette.color(QPalette::Disabled, QPalette::Text), t.textMuted);
        QCOMPARE(theme.palette.color(QPalette::Active, QPalette::PlaceholderText), t.textMuted);
        // Focused inputs are outlined in the accent, resting ones in border.
        QVERIFY(theme.styleSheet.contains(QStringLiteral("border: 2px solid ") + t.accent.name()));
        QVERIFY(theme.styleSheet.contains(QStringLiteral("border: 1px solid ") + t.border.name()));
        QVERIFY(!theme.styleSheet.contains(QLatin1Char('@')));
    }

    void fontPrefersInter() {
        const KeltoTheme theme = buildTheme(Brightness::Light, QStringLiteral("default"), false);
        // value(0) returns an empty string when the list is empty, so a missing family list shows
        // up as a failed comparison instead of an assertion inside Qt.
        QCOMPARE(theme.font.families().value(0), QStringLiteral("Inter"));
        QCOMPARE(theme.font.families().size(), 9);
        // Colour emoji come before the CJK face and the generic fallback, which would draw them as
        // plain glyphs.
        QCOMPARE(theme.font.families().mid(6),
                 (QStringList{"Noto Color Emoji", "Noto Sans CJK SC", "sans-serif"}));
        // The family list has been checked by now, whatever fonts the machine has. Only the next
        // check needs Inter itself, because QFontInfo reports the font that was really matched,
        // not the one asked for.
        if (!QFontDatabase::hasFamily(QStringLiteral("Inter"))) QSKIP("Inter is not installed");
        QCOMPARE(QFontInfo(theme.font).family(), QStringLiteral("Inter"));
    }

    // Han, kana and hangul in an answer are drawn by the CJK face, not as boxes; the Latin
    // around them stays in the text face.
    void cjkTextHasAFace() {
        if (!QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK SC")))
            QSKIP("the CJK font is not installed");
        const KeltoTheme theme = buildTheme(Brightness::Light, QStringLiteral("default"), false);
        // The positions used below count UTF-16 units: "Tokyo" is 0 to 4, the two Han characters 6
        // and 7, the five kana 9 to 13 and the two hangul syllables 15 and 16, with blanks at 5, 8
        // and 14. Changing the text means changing those pairs too.
        const QString line = QStringLiteral("Tokyo \u6771\u4eac \u3068\u3046\u304d\u3087\u3046 \uc11c\uc6b8");
        QTextLayout layout(line, theme.font);
        // glyphRuns() has nothing to return until a line has been created between beginLayout()
        // and endLayout().
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        // The three words, without the blanks between them.
        for (const auto& [from, length] : {std::pair{6, 2}, std::pair{9, 5}, std::pair{15, 2}}) {
            const QList<QGlyphRun> runs = layout.glyphRuns(from, length);
            // A glyph run holds glyphs of a single font, so one run means the whole word comes
            // from one face. If part of it fell back to another font, there would be a second run.
            QCOMPARE(runs.size(), 1);
            QVERIFY2(runs.first().rawFont().familyName().contains(QLatin1String("CJK")),
                     qPrintable(runs.first().rawFont().familyName()));
            QVERIFY(!runs.first().glyphIndexes().contains(0)); // no missing-glyph box
        }
        // Positions 0 to 4 are the word "Tokyo". Its face can only be known to be Inter when Inter
        // is installed, so the check is left out otherwise and the CJK checks still count.
        if (QFontDatabase::hasFamily(QStringLiteral("Inter")))
            QCOMPARE(layout.glyphRuns(0, 5).first().rawFont().familyName(), QStringLiteral("Inter"));
    }

    // apply() changes the palette and style sheet of the whole application, and this test does not
    // put them back. Qt Test runs slots in the order they are declared, so keep this one last or
    // expect later slots to start with the light pink theme.
    void applyingHandsTokensToViews() {
        // The spy has to exist before the first apply(), since it records only what is emitted
        // after it is created. Its count adds up over the whole test.
        QSignalSpy changed(KeltoThemeX::instance(), &KeltoThemeX::changed);
        const KeltoTheme dark = buildTheme(Brightness::Dark, QStringLiteral("pink"), true);
        KeltoThemeX::apply(dark);
        // No event loop runs between apply() and this check, so the signal must have been emitted
        // before apply() returned.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(KeltoThemeX::brightness(), Brightness::Dark);
        QVERIFY(KeltoThemeX::tokens() == dark.tokens);
        QCOMPARE(QApplication::palette().color(QPalette::Window), dark.tokens.bg);
        QCOMPARE(qApp->styleSheet(), dark.styleSheet);

        // This theme is built afresh but has the same values as the one in use. Applying it must
        // not emit changed, so the count stays at 1.
        KeltoThemeX::apply(buildTheme(Brightness::Dark, QStringLiteral("pink"), true));
        QCOMPARE(changed.size(), 1);

        // Only the brightness differs from the theme in use, and that is enough for a second
        // signal.
        KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("pink"), true));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(KeltoThemeX::brightness(), Brightness::Light);
    }
};

// Creates the QApplication that the font, palette and style sheet checks need, then runs the
// slots. The moc file is included below because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same source.
QTEST_MAIN(TstTheme)
#include "tst_theme.moc"
