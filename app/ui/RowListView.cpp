#include "RowListView.h"

#include "BalancedLines.h"
#include "FocusMarks.h"
#include "Fonts.h"
#include "Icons.h"
#include "InertText.h"
#include "LabelText.h"
#include "PaletteColors.h"
#include "RowListModel.h"
#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>
#include <array>

namespace {

using ui::ListRow;
using ui::RowControl;

constexpr int controlGap = 6;
constexpr int textGap = 12;
constexpr int leadingIcon = 22;
constexpr int titleLine = 20;
constexpr int subtitleLine = 18;

// A face the rows are drawn in, with the measures sizing and painting need. Shaping a text is
// what costs when thousands of rows are sized, so a face answers from the sums of its characters'
// advances (measured once each) whenever they decide the question with room to spare for
// kerning, and shapes only the texts too close to call. Exact widths of the short texts that
// repeat (times, states, control labels) are kept.
class Face {
public:
    explicit Face(const QFont& font)
        : m_font(font)
        , m_metrics(font) {
        m_advances.fill(-1);
    }

    const QFont& font() const { return m_font; }

    // The width of `text` on one line, as the painter lays it out.
    int width(const QString& text) {
        if (auto known = m_widths.constFind(text); known != m_widths.cend()) return *known;
        if (m_widths.size() >= 4096) m_widths.clear();
        const int measured = QFontMetrics(m_font).horizontalAdvance(text);
        if (text.size() <= 64) m_widths.insert(text, measured);
        return measured;
    }

    // Whether `text` surely fits on one line `width` wide; false when unsure.
    bool fits(QStringView text, int width) {
        qreal sum = 0;
        for (const QChar c : text) {
            const qreal advance = advanceOf(c);
            if (advance < 0) return false;
            sum += advance;
        }
        return sum + slack(sum) <= width;
    }

    // `text` on one line `width` wide, elided at its end when it does not fit.
    QString elided(const QString& text, int width) {
        return fits(text, width) ? text : QFontMetrics(m_font).elidedText(text, Qt::ElideRight, width);
    }

    // The lines (1 or 2) a text wrapped at word boundaries takes in `width`, when the sums decide
    // it: one when everything up to its last visible character fits, two when a space lies within
    // the first line and a later character surely ends past it. 0 when unsure. Texts the sums of
    // characters leave close to the edge are summed again by their words, each shaped once.
    int wrappedLines(QStringView text, int width) {
        const int byCharacters = wrapped(text, width, false);
        return byCharacters >= 0 ? byCharacters : std::max(0, wrapped(text, width, true));
    }

private:
    // Room for kerning and rounding: a shaped text differs from its summed advances by well under
    // 1 % in prose, 2–3 % in capitals, 7 % in the worst run of kerned pairs. Summed words differ
    // only by rounding and the rare kerning around a space.
    static qreal slack(qreal sum) { return 2 + sum * 0.1; }
    static qreal wordSlack(qreal sum) { return 1 + sum * 0.002; }

    // wrappedLines() by characters or by words: 1, 2, 0 when a character needs the whole text
    // shaped, -1 when the sums are too close to the edge to tell.
    int wrapped(QStringView text, int width, bool byWords) {
        const auto margin = [byWords](qreal sum) { return byWords ? wordSlack(sum) : slack(sum); };
        qreal sum = 0;
        qreal visibleEnd = 0;
        bool visibleBefore = false;
        bool breakFits = false;
        for (qsizetype i = 0; i < text.size();) {
            if (text[i] == QLatin1Char(' ')) {
                if (visibleBefore && sum + margin(sum) <= width) breakFits = true;
                sum += advanceOf(text[i]);
                ++i;
                continue;
            }
            qsizetype end = i + 1;
            if (byWords)
                while (end < text.size() && text[end] != QLatin1Char(' '))
                    ++end;
            const qreal advance = byWords ? wordWidth(text.mid(i, end - i)) : advanceOf(text[i]);
            if (advance < 0) return 0;
            sum += advance;
            visibleEnd = sum;
            visibleBefore = true;
            if (sum - margin(sum) > width) return breakFits ? 2 : -1;
            i = end;
        }
        return visibleEnd + margin(visibleEnd) <= width ? 1 : -1;
    }

    // A word's shaped width, kept; -1 when one of its characters needs the whole text shaped.
    qreal wordWidth(QStringView word) {
        for (const QChar c : word)
            if (advanceOf(c) < 0) return -1;
        const QString key = word.toString();
        if (auto known = m_words.constFind(key); known != m_words.cend()) return *known;
        if (m_words.size() >= 65536) m_words.clear();
        const qreal measured = m_metrics.horizontalAdvance(key);
        m_words.insert(key, measured);
        return measured;
    }

    // The advance of a character that shapes on its own (Latin, common punctuation), or -1.
    qreal advanceOf(QChar c) {
        const char16_t u = c.unicode();
        qsizetype slot = -1;
        if ((u >= 0x20 && u < 0x7f) || (u >= 0xa0 && u < latinEnd && u != 0xad))
            slot = u;
        else if ((u >= 0x2010 && u <= 0x2027) || (u >= 0x2030 && u <= 0x205e))
            slot = latinEnd + (u - 0x2010);
        if (slot < 0) return -1;
        qreal& advance = m_advances[size_t(slot)];
        if (advance < 0) advance = m_metrics.horizontalAdvance(c);
        return advance;
    }

    static constexpr char16_t latinEnd = 0x250;
    QFont m_font;
    QFontMetricsF m_metrics;
    std::array<qreal, latinEnd + 0x50> m_advances;
    QHash<QString, int> m_widths;
    QHash<QString, qreal> m_words;
};

Face& titleFace(QFont::Weight weight) {
    static Face medium(ui::textFont(14, QFont::Medium));
    static Face bold(ui::textFont(14, QFont::DemiBold));
    static Face normal(ui::textFont(14, QFont::Normal));
    return weight >= QFont::DemiBold ? bold : weight == QFont::Medium ? medium : normal;
}

Face& monoTitleFace() {
    static Face face([] {
        QFont mono = ui::monoFont(14);
        mono.setWeight(QFont::DemiBold);
        return mono;
    }());
    return face;
}

Face& subtitleFace() {
    static Face face(ui::textFont(12.5));
    return face;
}

Face& trailingFace() {
    static Face face(ui::textFont(12));
    return face;
}

// A text wrapped at `width` as a layout wraps it: its first line and what follows, both trimmed.
struct FirstLine {
    QString head;
    QString rest;
    bool headFits = true; // false when one word is wider than the line
};

FirstLine firstLine(const QString& text, const QFont& font, int width) {
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flat, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    int end = int(flat.size());
    bool headFits = true;
    if (first.isValid()) {
        first.setLineWidth(width);
        end = first.textStart() + first.textLength();
        headFits = first.naturalTextWidth() <= width;
    }
    layout.endLayout();
    return {flat.left(end).remove(QChar::LineSeparator).trimmed(),
            flat.mid(end).replace(QChar::LineSeparator, QLatin1Char(' ')).trimmed(), headFits};
}

// The lines (1 or 2) of a wrapping subtitle at `width`.
int wrappedLineCount(const QString& text, int width) {
    Face& face = subtitleFace();
    if (const int lines = face.wrappedLines(text, width)) return lines;
    return firstLine(text, face.font(), width).rest.isEmpty() ? 1 : 2;
}

// A wrapping subtitle as at most two lines of `width`, each fitting it, the second elided.
QStringList wrappedLines(const QString& text, int width) {
    Face& face = subtitleFace();
    if (face.wrappedLines(text, width) == 1) return {text.trimmed()};
    const FirstLine split = firstLine(text, face.font(), width);
    QStringList lines{split.headFits ? split.head : face.elided(split.head, width)};
    if (!split.rest.isEmpty()) lines << face.elided(split.rest, width);
    return lines;
}

Face& controlFace(RowControl::Kind kind) {
    static Face chip(ui::textFont(12.5, QFont::Medium));
    static Face pill(ui::textFont(11.5, QFont::DemiBold));
    static Face button(ui::textFont(13, QFont::Medium));
    switch (kind) {
    case RowControl::Kind::chip:
        return chip;
    case RowControl::Kind::pill:
        return pill;
    default:
        return button;
    }
}

QSize naturalSize(const RowControl& control) {
    const int text =
        control.kind == RowControl::Kind::icon ? 0 : controlFace(control.kind).width(control.label);
    switch (control.kind) {
    case RowControl::Kind::chip:
        return {text + 22, 26};
    case RowControl::Kind::pill:
        return {text + 16, 22};
    case RowControl::Kind::textButton:
        return {text + 16, 30};
    case RowControl::Kind::menuText:
        return {text + 30, 30};
    case RowControl::Kind::icon:
        return {30, 30};
    }
    return {};
}

QSize controlSize(const RowControl& control) {
    const QSize size = naturalSize(control);
    return {std::max(size.width(), control.minWidth), size.height()};
}

// The lines of the subtitle in a text column `width` wide.
int subtitleLines(const ListRow& row, int width) {
    if (row.subtitle.isEmpty()) return 0;
    if (row.wrapSubtitle) return wrappedLineCount(row.subtitle, width);
    return row.subtitle.contains(QLatin1Char('\n')) ? 2 : 1;
}

void paintControl(QPainter& p, const RowControl& control, const QRect& r, const KeltoTokens& t) {
    const QColor ink = ui::inkColor(t, control.ink);
    p.setFont(controlFace(control.kind).font());
    switch (control.kind) {
    case RowControl::Kind::chip:
        p.setPen(QPen(t.border, 1));
        p.setBrush(t.bg);
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), r.height() / 2.0, r.height() / 2.0);
        p.setPen(ink);
        ui::drawText(p, r, Qt::AlignCenter, control.label);
        return;
    case RowControl::Kind::pill:
        p.setPen(Qt::NoPen);
        p.setBrush(KeltoTokens::blendOver(ink, 0.12, t.bg));
        p.drawRoundedRect(QRectF(r), 10, 10);
        p.setPen(ink);
        ui::drawText(p, r, Qt::AlignCenter, control.label);
        return;
    case RowControl::Kind::textButton:
        p.setPen(ink);
        ui::drawText(p, r, Qt::AlignCenter, control.label);
        return;
    case RowControl::Kind::menuText: {
        p.setPen(ink);
        ui::drawText(p, r.adjusted(8, 0, -22, 0), Qt::AlignVCenter | Qt::AlignLeft, control.label);
        const QRect mark(r.right() - 21, r.center().y() - 8, 16, 16);
        p.drawPixmap(mark, ui::iconPixmap(QStringLiteral("arrow_drop_down"), ink, 16,
                                          p.device()->devicePixelRatioF()));
        return;
    }
    case RowControl::Kind::icon: {
        const QRect glyph(r.center().x() - 9, r.center().y() - 9, 18, 18);
        p.drawPixmap(glyph, ui::iconPixmap(control.icon, ink, 18, p.device()->devicePixelRatioF()));
        return;
    }
    }
}

// Paints the rows from the tokens; an embedded row only gets its divider.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(RowListView* view)
        : QStyledItemDelegate(view)
        , m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const ListRow& row = m_view->rowModel()->rowAt(index.row());
        if (!row.embedded) return {0, RowListView::rowHeight(row, m_view->viewport()->width())};
        return {0, embeddedHeight(index) + 2 * RowListView::embedPadding};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        const ListRow& row = m_view->rowModel()->rowAt(index.row());
        const QRect r = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (!row.embedded) {
            const bool current = ui::keyboardFocus(m_view) && m_view->currentIndex() == index;
            if (current || row.selected)
                p->fillRect(r, KeltoTokens::blendOver(t.accent, 0.08, t.bg));
            else if (option.state & QStyle::State_MouseOver)
                p->fillRect(r, KeltoTokens::blendOver(t.surfaceAlt, 0.5, t.bg));
            const RowListView::Geometry g = RowListView::geometry(row, r);
            const qreal dpr = p->device()->devicePixelRatioF();
            if (!row.icon.isEmpty())
                p->drawPixmap(g.icon,
                              ui::iconPixmap(row.icon, ui::inkColor(t, row.iconInk), leadingIcon, dpr));
            Face& title = row.monoTitle ? monoTitleFace() : titleFace(row.titleWeight);
            p->setFont(title.font());
            p->setPen(t.text);
            ui::drawText(*p, g.title, Qt::AlignLeft | Qt::AlignVCenter,
                         title.elided(row.title, g.title.width()));
            if (!row.subtitle.isEmpty()) {
                Face& subtitle = subtitleFace();
                p->setFont(subtitle.font());
                p->setPen(t.textSecondary);
                const QStringList lines = row.wrapSubtitle ? wrappedLines(row.subtitle, g.subtitle.width())
                                                           : row.subtitle.split(QLatin1Char('\n'));
                for (int i = 0; i < std::min<qsizetype>(lines.size(), 2); ++i) {
                    const QRect line(g.subtitle.left(), g.subtitle.top() + i * subtitleLine,
                                     g.subtitle.width(), subtitleLine);
                    // Wrapped lines already fit.
                    ui::drawText(*p, line, Qt::AlignLeft | Qt::AlignVCenter,
                                 row.wrapSubtitle ? lines.at(i) : subtitle.elided(lines.at(i), line.width()));
                }
            }
            if (!row.trailing.isEmpty()) {
                Face& trailing = trailingFace();
                p->setFont(trailing.font());
                p->setPen(ui::inkColor(t, row.trailingInk));
                if (g.trailingBelow)
                    ui::drawText(*p, g.trailing, Qt::AlignLeft | Qt::AlignVCenter,
                                 trailing.elided(row.trailing, g.trailing.width()));
                else
                    ui::drawText(*p, g.trailing, Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap,
                                 row.trailing);
            }
            for (int i = 0; i < row.controls.size(); ++i)
                if (!row.controls.at(i).blank) paintControl(*p, row.controls.at(i), g.controls.at(i), t);
        }
        if (index.row() + 1 < m_view->rowModel()->rowCount())
            p->fillRect(QRect(r.left() + RowListView::sidePadding, r.bottom(),
                              r.width() - 2 * RowListView::sidePadding, 1),
                        t.border);
        p->restore();
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        editor->setGeometry(option.rect.adjusted(RowListView::sidePadding, RowListView::embedPadding,
                                                 -RowListView::sidePadding, -RowListView::embedPadding));
    }

private:
    int embeddedHeight(const QModelIndex& index) const {
        const QWidget* widget = m_view->indexWidget(index);
        if (!widget) return 0;
        const int width = m_view->viewport()->width() - 2 * RowListView::sidePadding;
        return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    }

    RowListView* m_view;
};

} // namespace

RowListView::Geometry RowListView::geometry(const ListRow& row, const QRect& rect) {
    Geometry g;
    int right = rect.right() - sidePadding + 1;
    const int middle = rect.top() + rect.height() / 2;
    g.controls.resize(row.controls.size());
    for (qsizetype i = row.controls.size() - 1; i >= 0; --i) {
        const QSize size = controlSize(row.controls.at(i));
        g.controls[i] = QRect(right - size.width(), middle - size.height() / 2, size.width(), size.height());
        right -= size.width() + controlGap;
    }
    if (!row.controls.isEmpty()) right += controlGap - textGap;
    g.trailingBelow = !row.trailing.isEmpty() && rect.width() < trailingBelowUnder;
    if (!row.trailing.isEmpty() && !g.trailingBelow) {
        // A little room over the measured advance, so that a text that fits is never elided by
        // rounding; a longer one wraps onto a second line.
        const int advance = trailingFace().width(row.trailing) + 4;
        const int width = std::min(trailingWidth, advance);
        const int height = advance > trailingWidth ? 2 * subtitleLine : subtitleLine;
        g.trailing = QRect(right - width, middle - height / 2, width, height);
        right -= width + textGap;
    }
    int left = rect.left() + sidePadding;
    if (!row.icon.isEmpty()) {
        g.icon = QRect(left, middle - leadingIcon / 2, leadingIcon, leadingIcon);
        left += leadingIcon + sidePadding;
    }
    const int width = std::max(0, right - left);
    const int lines = subtitleLines(row, width);
    const int block = titleLine + (lines + (g.trailingBelow ? 1 : 0)) * subtitleLine;
    const int top = rect.top() + (rect.height() - block) / 2;
    g.title = QRect(left, top, width, titleLine);
    if (lines > 0) g.subtitle = QRect(left, top + titleLine, width, lines * subtitleLine);
    if (g.trailingBelow)
        g.trailing = QRect(left, top + titleLine + lines * subtitleLine, width, subtitleLine);
    return g;
}

int RowListView::rowHeight(const ListRow& row, int width) {
    // Only a wrapping subtitle depends on the text column's width (and fits on one line when it
    // can); every other row is measured without shaping a text, as a long list asks every row.
    const bool wraps = row.wrapSubtitle && !row.subtitle.isEmpty();
    const int lines = wraps ? geometry(row, QRect(0, 0, width, 0)).subtitle.height() / subtitleLine
                            : subtitleLines(row, width);
    const bool trailingBelow = !row.trailing.isEmpty() && width < trailingBelowUnder;
    switch (lines + (trailingBelow ? 1 : 0)) {
    case 0:
        return 48;
    case 1:
        return 60;
    case 2:
        return 78;
    default:
        return 96;
    }
}

RowListView::RowListView(RowListModel* model, QWidget* parent)
    : QListView(parent)
    , m_model(model) {
    setObjectName(QStringLiteral("rowList"));
    setModel(model);
    setItemDelegate(new RowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    // A long list shows its first screen at once and sizes the rest of its rows in later turns.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { syncEmbedded(first, last); });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { syncEmbedded(from.row(), to.row()); });
    connect(model, &QAbstractItemModel::modelReset, this,
            [this] { syncEmbedded(0, m_model->rowCount() - 1); });
    ui::followTheme(this, &RowListView::restyle);
    restyle();
}

void RowListView::restyle() {
    const QColor bg = KeltoThemeX::tokens().bg;
    ui::setPaletteColors(this, {{QPalette::Base, bg}, {QPalette::Window, bg}});
    viewport()->update();
}

void RowListView::setEmptyText(const QString& text) {
    m_emptyText = text;
    viewport()->update();
}

void RowListView::setEmbedFactory(EmbedFactory factory) {
    m_factory = std::move(factory);
    syncEmbedded(0, m_model->rowCount() - 1);
}

QWidget* RowListView::embeddedWidget(const QString& key) const {
    const int row = m_model->rowOf(key);
    return row < 0 ? nullptr : indexWidget(m_model->index(row));
}

QRect RowListView::controlRect(const QString& key, const QString& controlId) const {
    const int row = m_model->rowOf(key);
    if (row < 0) return {};
    const ListRow& r = m_model->rowAt(row);
    const Geometry g = geometry(r, visualRect(m_model->index(row)));
    for (int i = 0; i < r.controls.size(); ++i)
        if (!r.controls.at(i).blank && r.controls.at(i).id == controlId) return g.controls.at(i);
    return {};
}

void RowListView::syncEmbedded(int first, int last) {
    // Without a factory no row has a widget; the rows are not made to find that out.
    if (!m_factory) return;
    for (int i = std::max(0, first); i <= last && i < m_model->rowCount(); ++i) {
        const bool embedded = m_model->isEmbedded(i);
        const QModelIndex index = m_model->index(i);
        QWidget* shown = indexWidget(index);
        if (embedded && !shown) {
            const ListRow& row = m_model->rowAt(i);
            if (QWidget* made = m_factory(row)) {
                made->setProperty("rowKey", row.key);
                made->installEventFilter(this);
                setIndexWidget(index, made);
                // The row takes the widget's height.
                scheduleDelayedItemsLayout();
            }
        } else if (!embedded && shown) {
            setIndexWidget(index, nullptr);
        }
    }
}

bool RowListView::eventFilter(QObject* watched, QEvent* event) {
    // An embedded widget that grows or shrinks (a growing field, an answered card) moves the rows
    // below it.
    if (event->type() == QEvent::LayoutRequest && watched->property("rowKey").isValid())
        scheduleDelayedItemsLayout();
    return QListView::eventFilter(watched, event);
}

void RowListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    scheduleDelayedItemsLayout();
}

void RowListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (m_model->rowCount() > 0 || m_emptyText.isEmpty()) return;
    QPainter p(viewport());
    p.setFont(ui::textFont(14));
    p.setPen(KeltoThemeX::tokens().textMuted);
    // Balanced lines: a short text does not end in a lone word.
    const QRect room = viewport()->rect().adjusted(sidePadding, 0, -sidePadding, 0);
    const int width = ui::balancedWidth(m_emptyText, p.font(), room.width());
    p.drawText(room.adjusted((room.width() - width) / 2, 0, -(room.width() - width) / 2, 0),
               Qt::AlignCenter | Qt::TextWordWrap, m_emptyText);
}

std::pair<int, int> RowListView::controlAt(const QPoint& pos) const {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) return {-1, -1};
    const ListRow& row = m_model->rowAt(index.row());
    if (row.embedded) return {index.row(), -1};
    const Geometry g = geometry(row, visualRect(index));
    for (int i = 0; i < g.controls.size(); ++i)
        if (!row.controls.at(i).blank && g.controls.at(i).contains(pos)) return {index.row(), i};
    return {index.row(), -1};
}

bool RowListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto [row, control] = controlAt(help->pos());
        const QString tip = control >= 0 ? m_model->rowAt(row).controls.at(control).tip : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), ui::plainTip(tip), viewport());
        return true;
    }
    return QListView::viewportEvent(event);
}

void RowListView::mouseMoveEvent(QMouseEvent* event) {
    const auto [row, control] = controlAt(event->position().toPoint());
    viewport()->setCursor(control >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListView::mouseMoveEvent(event);
}

void RowListView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const auto [row, control] = event->button() == Qt::LeftButton ? controlAt(pos) : std::pair{-1, -1};
    QListView::mouseReleaseEvent(event);
    if (row < 0) return;
    if (control >= 0)
        useControl(row, control);
    else if (m_model->isKeyed(row) && !m_model->rowAt(row).embedded)
        Q_EMIT rowActivated(m_model->rowAt(row).key);
}

void RowListView::useControl(int row, int control) {
    const ListRow& r = m_model->rowAt(row);
    const QRect rect = geometry(r, visualRect(m_model->index(row))).controls.at(control);
    Q_EMIT controlUsed(r.key, r.controls.at(control).id, viewport()->mapToGlobal(rect.bottomLeft()));
}

void RowListView::keyPressEvent(QKeyEvent* event) {
    const bool activate =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    const QModelIndex current = currentIndex();
    if (!activate || !current.isValid() || m_model->rowAt(current.row()).embedded) {
        QListView::keyPressEvent(event);
        return;
    }
    const ListRow& row = m_model->rowAt(current.row());
    if (std::all_of(row.controls.begin(), row.controls.end(), [](const RowControl& c) { return c.blank; })) {
        if (m_model->isKeyed(current.row())) Q_EMIT rowActivated(row.key);
    } else {
        openRowMenu(current.row());
    }
}

void RowListView::openRowMenu(int row) {
    const ListRow& r = m_model->rowAt(row);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const RowControl& control : r.controls) {
        if (control.blank) continue;
        // The row may move while the menu is open: the pick finds it again by key.
        connect(menu->addAction(ui::literalLabel(control.label)), &QAction::triggered, this,
                [this, key = r.key, id = control.id] {
                    const int at = m_model->rowOf(key);
                    if (at < 0) return;
                    const ListRow& now = m_model->rowAt(at);
                    for (int i = 0; i < now.controls.size(); ++i)
                        if (now.controls.at(i).id == id) return useControl(at, i);
                });
    }
    menu->popup(viewport()->mapToGlobal(visualRect(m_model->index(row)).bottomLeft()));
}
