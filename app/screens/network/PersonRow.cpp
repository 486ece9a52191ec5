/*
 * Measures and paints one contact as a row, both for a widget and for callers that paint into a
 * rectangle of their own. The text width follows from the row's width; secondLines() breaks and
 * elides the second text for it, secondLineCount() finds just the number of lines, and heightOf()
 * turns that number into a height. The static paint() uses the same constants, so a change to the
 * spacing in one place has to be made in the other. The widget adds two small caches by text
 * width, which need no clearing because its text is set once, in the constructor.
 */
#include "PersonRow.h"

#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PicturePool.h"
#include "ui/RowText.h"
#include "ui/ThemeFollow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>

namespace {

// These sizes go into both heightOf() and paint(); the extra 2 between the name and the second
// text is written out in each.
constexpr int topPadding = 10;
constexpr int nameHeight = 20;
constexpr int lineHeight = 17;
constexpr int gap = 12;
constexpr int trailingSize = 20;

QFont nameFont() {
    return ui::textFont(14.5, QFont::DemiBold);
}
QFont secondFont() {
    return ui::textFont(12.5);
}
QFont chipFont() {
    return ui::textFont(11, QFont::DemiBold);
}

// Skips empty parts, so no separator is left hanging at an end or doubled in the middle.
QString joined(const QStringList& parts, const QString& separator) {
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty()) kept << part;
    return kept.join(separator);
}

// With a padding of 16, an avatar of 40 and a gap of 12, the text starts 68 from the left edge.
int textLeft(const QRect& rect) {
    return rect.left() + PersonRow::sidePadding + PersonRow::avatarSize + gap;
}

// QRect::right() is left + width - 1, so the result lies one less than the width suggests. A
// trailing mark takes a further 32 (20 and the gap of 12).
int textRight(const QRect& rect, bool trailing) {
    return rect.right() - PersonRow::sidePadding - (trailing ? trailingSize + gap : 0);
}

// True when the text holds no letter and no digit (an emoji, a mark, punctuation).
bool withoutWords(const QString& text) {
    // Code points rather than UTF-16 units, so a letter outside the basic plane is judged whole
    // and not as two surrogates. Empty text also counts as without words, which the search in
    // secondLines() relies on.
    const QList<uint> codes = text.toUcs4();
    return std::none_of(codes.begin(), codes.end(), [](uint code) { return QChar::isLetterOrNumber(code); });
}

} // namespace

PersonRow::PersonRow(const Contact& contact, const std::optional<QString>& why, const QString& trailingIcon,
                     QWidget* parent)
    : QWidget(parent)
    , m_contact(contact)
    , m_second(secondLine(contact, why))
    , m_trailing(trailingIcon) {
    setObjectName(QStringLiteral("personRow"));
    setAccessibleName(contact.displayName());
    setAccessibleDescription(m_second);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ui::followTheme(this);
    // A picture can arrive after the row was painted with the initial; the row repaints for its
    // own address and ignores the others.
    connect(&PicturePool::shared(), &PicturePool::arrived, this, [this](const QString& address) {
        if (address == m_contact.pictureUrl) update();
    });
}

QString PersonRow::level(const Contact& contact) {
    return contact.seniorityLabel;
}

QString PersonRow::secondLine(const Contact& contact, const std::optional<QString>& why) {
    // A given reason wins even when it is empty; the row then has no second text.
    if (why) return *why;
    // Title "CTO", no company, city "Oslo" and country "Norway" give the role "CTO" and the place
    // "Oslo, Norway", joined to "CTO — Oslo, Norway".
    const QString role = joined({contact.title, contact.company}, QStringLiteral(" \u00b7 "));
    const QString place = joined({contact.city, contact.country}, QStringLiteral(", "));
    return joined({role, place}, QStringLiteral(" \u2014 "));
}

QString PersonRow::initial(const Contact& contact) {
    const QString name = contact.name.trimmed();
    if (name.isEmpty()) return QStringLiteral("?");
    // A whole character, so an emoji or a letter outside the basic plane stays intact.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

namespace {

// Where the first line of `text` in `width` ends.
qsizetype firstLineEnd(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    const qsizetype end = first.textStart() + first.textLength();
    layout.endLayout();
    return end;
}

} // namespace

// Works in three steps: shorten the text, find where the first line ends, then elide what is left
// into the second line. Empty text or a width of zero or less gives no lines.
QStringList PersonRow::secondLines(const QString& text, int width) {
    if (text.isEmpty() || width <= 0) return {};
    const QFont font = secondFont();
    const QFontMetrics metrics(font);
    // Cut to the two lines a row shows before it is laid out: to a likely length when the first
    // line ends a full line's worth of characters before that cut, else to the safe one.
    QString flat = ui::rowText(text, 2, width);
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // -1 stands for a break not found yet, and sends the code on to lay out the whole of the
    // shortened text.
    qsizetype cut = -1;
    if (const qsizetype likely = ui::likelyChars(metrics, width, 2); likely < flat.size()) {
        cut = firstLineEnd(flat.left(likely), font, width);
        // Say the likely length is 100 and a line's worth is 45. A first line ending at 48 leaves
        // 52, so the text is cut at 100; one ending at 60 leaves 40, too little to be sure of
        // filling the second line, and the longer text is used.
        if (likely - cut >= ui::lineCharsIn(width))
            flat.truncate(likely);
        else
            cut = -1;
    }
    if (cut < 0) cut = firstLineEnd(flat, font, width);
    // For "Met at the summit 🎉" with the break at 18, before the emoji, the space at 17 has
    // nothing between it and the break and is passed over. The space at 10 has "summit" after it,
    // so the break moves to 11 and the lines are "Met at the" and "summit 🎉". If no such space is
    // found, the break stays. Stopping at 0 matters too: a search from -1 would start again at the
    // end of the text.
    if (const QString tail = flat.mid(cut).trimmed(); !tail.isEmpty() && withoutWords(tail)) {
        // A closing emoji (or any closing run without words) goes down with the word before it
        // rather than onto a line of its own.
        for (qsizetype space = flat.lastIndexOf(QLatin1Char(' '), cut - 1); space > 0;
             space = flat.lastIndexOf(QLatin1Char(' '), space - 1)) {
            if (!withoutWords(flat.mid(space + 1, cut - space - 1))) {
                cut = space + 1;
                break;
            }
        }
    }
    const QString head = flat.left(cut).trimmed();
    const QString rest = flat.mid(cut).trimmed();
    if (rest.isEmpty()) return {head};
    // Only what one line can show is measured for the cut.
    return {head, metrics.elidedText(ui::rowText(rest, 1, width), Qt::ElideRight, width)};
}

namespace {

// No line gives 60, set by the avatar and its padding; one line needs 59 and gets 60 as well; two
// lines need 76.
int heightOf(qsizetype lines) {
    return qMax(PersonRow::avatarSize + 2 * topPadding,
                2 * topPadding + nameHeight + int(lines) * lineHeight + (lines ? 2 : 0));
}

// Goes through the same two edges as paint(), so text is measured for the width it is painted in.
// A row of 360 leaves 275 for text, or 243 with a trailing mark.
int textWidth(int width, bool trailing) {
    const QRect rect(0, 0, width, 100);
    return textRight(rect, trailing) - textLeft(rect);
}

} // namespace

int PersonRow::secondLineCount(const QString& second, int width) {
    if (second.isEmpty() || width <= 0) return 0;
    // Whether the text goes on past its first line shows within a little more than a line.
    const QFont font = secondFont();
    if (const qsizetype likely = ui::fillingChars(QFontMetrics(font), width, 1); likely < second.size()) {
        QString head = second.left(likely);
        head.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Anything but blanks after the first line settles the count, since secondLines() gives at
        // most two. Moving a word down to a closing emoji shifts the break but not the count.
        if (!head.mid(firstLineEnd(head, font, width)).trimmed().isEmpty()) return 2;
    }
    return int(secondLines(second, width).size());
}

int PersonRow::heightFor(const QString& second, int width, bool trailing) {
    return heightOf(secondLineCount(second, textWidth(width, trailing)));
}

void PersonRow::paint(QPainter& p, const QRect& rect, const Contact& contact, const QString& second,
                      const QImage& picture, const QString& trailingIcon, const KeltoTokens& t,
                      const QColor& trailingColor) {
    // Lays the text out on each call; a caller that keeps the lines uses the other overload.
    paint(p, rect, contact, secondLines(second, textWidth(rect.width(), !trailingIcon.isEmpty())), picture,
          trailingIcon, t, trailingColor);
}

void PersonRow::paint(QPainter& p, const QRect& rect, const Contact& contact, const QStringList& lines,
                      const QImage& picture, const QString& trailingIcon, const KeltoTokens& t,
                      const QColor& trailingColor) {
    // The painter may belong to a caller that goes on painting, so its state is put back at the
    // end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const bool trailing = !trailingIcon.isEmpty();
    const int contentHeight = nameHeight + int(lines.size()) * lineHeight + (lines.isEmpty() ? 0 : 2);
    // Centres the text but keeps at least the top padding: a lone name in a row of 60 starts at
    // 20, and two further lines in a row of 76 start at 10.
    const int top = rect.top() + qMax(topPadding, (rect.height() - contentHeight) / 2);

    // Avatar: the initial on the soft accent, the picture over it once it is there.
    const QRect avatar(rect.left() + sidePadding, rect.top() + (rect.height() - avatarSize) / 2, avatarSize,
                       avatarSize);
    p.setPen(Qt::NoPen);
    p.setBrush(t.accentSoft);
    p.drawEllipse(avatar);
    if (!picture.isNull()) {
        QPainterPath circle;
        circle.addEllipse(QRectF(avatar));
        // A save of its own, so the round clip is gone before the name and the lines are drawn.
        p.save();
        p.setClipPath(circle);
        p.drawImage(QRectF(avatar), picture);
        p.restore();
    } else {
        p.setPen(t.accent);
        p.setFont(ui::textFont(16, QFont::Bold));
        p.drawText(avatar, Qt::AlignCenter, initial(contact));
    }

    // First line: name, chip, unread mark.
    const int left = textLeft(rect);
    const int right = textRight(rect, trailing);
    // Name and chip are cut to a line before they are measured.
    const QString label = ui::rowText(level(contact), 1, 160);
    const QFontMetrics chipMetrics(chipFont());
    // The label gets 14 of padding in total, up to a chip of 160. Eliding to the width less 10
    // leaves a label that fits untouched and cuts a longer one to 150.
    const int chipWidth = label.isEmpty() ? 0 : qMin(chipMetrics.horizontalAdvance(label) + 14, 160);
    const int markWidth = contact.theyWroteLast ? 16 + 6 : 0;
    const QFontMetrics nameMetrics(nameFont());
    // The name takes what the chip and the mark leave over: of 275, a chip of 60 with its gap of 8
    // and a mark of 22 leave 185. In a narrow row this can go below zero, hence the floor at 0
    // below.
    const int room = right - left - (chipWidth ? chipWidth + 8 : 0) - markWidth;
    const QString name = nameMetrics.elidedText(ui::rowText(contact.displayName(), 1, qMax(room, 0)),
                                                Qt::ElideRight, qMax(room, 0));
    p.setFont(nameFont());
    p.setPen(t.text);
    const QRect nameRect(left, top, nameMetrics.horizontalAdvance(name), nameHeight);
    p.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    // As right() is the last pixel inside, adding 9 makes the gap of 8 reserved above; the 7 after
    // the chip makes 6 in the same way.
    int x = nameRect.right() + 9;
    if (chipWidth) {
        const QRect chip(x, top + 2, chipWidth, nameHeight - 4);
        QColor fill = t.accent;
        fill.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(chip, 6, 6);
        p.setPen(t.accent);
        p.setFont(chipFont());
        p.drawText(chip, Qt::AlignCenter, chipMetrics.elidedText(label, Qt::ElideRight, chipWidth - 10));
        x = chip.right() + 7;
    }
    if (contact.theyWroteLast)
        p.drawPixmap(QRect(x, top + 2, 16, 16),
                     ui::iconPixmap(QStringLiteral("mark_chat_unread_outlined"), t.warning, 16, dpr));

    p.setFont(secondFont());
    p.setPen(t.textSecondary);
    int y = top + nameHeight + 2;
    for (const QString& line : lines) {
        p.drawText(QRect(left, y, right - left, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }

    if (trailing)
        p.drawPixmap(QRect(rect.right() - sidePadding - trailingSize, rect.center().y() - trailingSize / 2,
                           trailingSize, trailingSize),
                     ui::iconPixmap(trailingIcon, trailingColor.isValid() ? trailingColor : t.textMuted,
                                    trailingSize, dpr));
    p.restore();
}

QSize PersonRow::sizeHint() const {
    return {360, heightForWidth(360)};
}

// Keeps up to four widths with the latest used in front, and drops the last one to make room. The
// reference points into that list, so it holds just until the next call.
const QStringList& PersonRow::linesAt(int width) const {
    for (qsizetype i = 0; i < m_linesAt.size(); ++i) {
        if (m_linesAt.at(i).first != width) continue;
        if (i > 0) m_linesAt.move(i, 0);
        return m_linesAt.first().second;
    }
    if (m_linesAt.size() == 4) m_linesAt.removeLast();
    m_linesAt.prepend({width, secondLines(m_second, width)});
    return m_linesAt.first().second;
}

// The caches go by text width, so the row's width is converted first. Lines already laid out for
// painting give the count for free; otherwise the cheaper count is looked up or made and kept in
// the same manner as in linesAt().
int PersonRow::heightForWidth(int width) const {
    const int text = textWidth(width, !m_trailing.isEmpty());
    for (const auto& [laidWidth, lines] : m_linesAt)
        if (laidWidth == text) return heightOf(lines.size());
    for (qsizetype i = 0; i < m_countAt.size(); ++i) {
        if (m_countAt.at(i).first != text) continue;
        if (i > 0) m_countAt.move(i, 0);
        return heightOf(m_countAt.first().second);
    }
    if (m_countAt.size() == 4) m_countAt.removeLast();
    m_countAt.prepend({text, secondLineCount(m_second, text)});
    return heightOf(m_countAt.first().second);
}

void PersonRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, rect(), m_contact, linesAt(textWidth(width(), !m_trailing.isEmpty())),
          PicturePool::shared().picture(m_contact.pictureUrl), m_trailing, KeltoThemeX::tokens());
}

void PersonRow::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that took the press, even outside it; the check lets a
    // user drag off the row to cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT tapped();
}

void PersonRow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT tapped();
        return;
    }
    // Other keys go on to the base class, so the parent can still handle them.
    QWidget::keyPressEvent(event);
}
