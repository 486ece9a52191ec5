/*
 * Shows terminal receipts as a scrolling list of boxes, each with a header line and the wrapped
 * output below it. The model keeps the raw receipts and turns one into display text when its row
 * is first asked for; the delegate then measures and paints that text. Nothing wraps at paint time
 * by asking the font: the output is monospace, so line counts come from character counts and one
 * shared set of font metrics. Sizing and painting repeat the same arithmetic, so a change to
 * margins, gaps or wrapping has to reach both. Copying starts from the raw receipt again and
 * leaves the view as a signal.
 */
#include "ReceiptList.h"

#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/InertText.h"
#include "ui/PaletteColors.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <cmath>

namespace {

constexpr int sideMargin = 16;
constexpr int rowGap = 4;   // half the gap between two boxes
constexpr int padding = 12; // inside a box
constexpr int headerLine = 24;
constexpr int blockGap = 6;
constexpr int iconSize = 16;

// Built on the first call, not at program start, because a QFont needs the GUI application to
// exist; the same holds for the two fonts below.
const QFont& commandFont() {
    static const QFont font = ui::monoFont(13);
    return font;
}

const QFont& outputFont() {
    static const QFont font = ui::monoFont(12.5);
    return font;
}

const QFont& resultFont() {
    static const QFont font = ui::textFont(12);
    return font;
}

struct Metrics {
    qreal charWidth;
    int lineHeight;
    int ascent;
};

// Measured once from the output font and shared by sizing and painting. Line height and ascent are
// rounded up to whole pixels so that lines stack without overlap, and the character width is at
// least 1 because columnsFor divides by it.
const Metrics& outputMetrics() {
    static const Metrics m = [] {
        const QFontMetricsF fm(outputFont());
        return Metrics{std::max<qreal>(1, fm.horizontalAdvance(QLatin1Char('M'))),
                       int(std::ceil(fm.lineSpacing())), int(std::ceil(fm.ascent()))};
    }();
    return m;
}

// Characters per painted line in a box `width` wide.
int columnsFor(int width) {
    // Both side margins and both paddings come off first: at width 600 that leaves 600 - 32 - 24 =
    // 544, which at 8 pixels a character gives 68 columns. A very narrow view still gets one
    // column.
    const int text = width - 2 * sideMargin - 2 * padding;
    return std::max(1, int(std::floor(text / outputMetrics().charWidth)));
}

int linesOf(const QStringList& lines, int columns) {
    int total = 0;
    for (const QString& line : lines)
        total += ReceiptList::wrappedCount(line.size(), columns);
    return total;
}

class ReceiptDelegate : public QStyledItemDelegate {
public:
    explicit ReceiptDelegate(ReceiptList* view)
        : QStyledItemDelegate(view)
        , m_view(view) {}

    // The width is left at 0, as only the height matters in this vertical list. The height is
    // worked out for the viewport's width, while paint takes its columns from the item's
    // rectangle; the two widths have to agree or the text would not fit its box.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        return {0,
                ReceiptList::rowHeight(m_view->receipts()->rowAt(index.row()), m_view->viewport()->width())};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        const ReceiptModel::Row& row = m_view->receipts()->rowAt(index.row());
        const QRect box = option.rect.adjusted(sideMargin, rowGap, -sideMargin, -rowGap);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(t.border, 1));
        p->setBrush(t.bg);
        // Moved in by half a pixel so the one-pixel border falls on whole pixels instead of
        // blurring across two.
        p->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const QRect inner = box.adjusted(padding, padding, -padding, -padding);
        const qreal dpr = p->device()->devicePixelRatioF();

        // Header: who ran it, the command, the result.
        const QRect header(inner.left(), inner.top(), inner.width(), headerLine);
        p->drawPixmap(QRect(header.left(), header.center().y() - iconSize / 2, iconSize, iconSize),
                      ui::iconPixmap(row.receipt.fromUser ? QStringLiteral("person_outline")
                                                          : QStringLiteral("auto_awesome"),
                                     t.textMuted, iconSize, dpr));
        p->setFont(resultFont());
        const QString resultLine = ReceiptList::resultText(row.receipt);
        // The result gets its own width plus 2 pixels of slack, but at most half the header, so a
        // long one cannot push the command out: in a header 500 wide it stops at 250 and is
        // elided.
        const int resultWidth =
            std::min(QFontMetrics(resultFont()).horizontalAdvance(resultLine) + 2, header.width() / 2);
        // QRect::right() is the last pixel inside the rectangle, hence the + 1 to end flush with
        // the header.
        const QRect result(header.right() - resultWidth + 1, header.top(), resultWidth, headerLine);
        p->setPen(row.receipt.exitCode == 0 ? t.textMuted : t.danger);
        p->drawText(result, Qt::AlignRight | Qt::AlignVCenter,
                    QFontMetrics(resultFont()).elidedText(resultLine, Qt::ElideRight, resultWidth));
        // The command takes what is left between the icon (8 pixels of gap) and the result (12
        // pixels). The width is held at 0 or more for very narrow boxes.
        const QRect command(header.left() + iconSize + 8, header.top(),
                            std::max(0, result.left() - 12 - header.left() - iconSize - 8), headerLine);
        p->setFont(commandFont());
        p->setPen(t.text);
        p->drawText(command, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(commandFont()).elidedText(row.command, Qt::ElideRight, command.width()));

        // The outputs, only their lines in view.
        const QRect visible = option.rect.intersected(m_view->viewport()->rect());
        const int columns = columnsFor(option.rect.width());
        int y = header.bottom() + 1;
        p->setFont(outputFont());
        for (const auto& [lines, color] :
             {std::pair{&row.out, t.textSecondary}, std::pair{&row.err, t.danger}}) {
            // An empty output takes neither a gap nor a line, exactly as rowHeight counts it.
            if (lines->isEmpty()) continue;
            y += blockGap;
            p->setPen(color);
            y = paintLines(p, *lines, inner.left(), y, columns, visible);
        }
        p->restore();
    }

private:
    // Paints the lines from `top` on and answers where they end.
    static int paintLines(QPainter* p, const QStringList& lines, int left, int top, int columns,
                          const QRect& visible) {
        const Metrics& m = outputMetrics();
        int y = top;
        for (const QString& line : lines) {
            // Walks the lines with a running y, so lines above the view cost only their count and
            // not a draw call.
            const int count = ReceiptList::wrappedCount(line.size(), columns);
            const int height = count * m.lineHeight;
            if (y + height >= visible.top() && y <= visible.bottom()) {
                for (int i = 0; i < count; ++i) {
                    const int lineTop = y + i * m.lineHeight;
                    if (lineTop + m.lineHeight < visible.top() || lineTop > visible.bottom()) continue;
                    // Each painted line is a slice of `columns` characters: 150 characters at 68
                    // columns start at 0, 68 and 136, the last slice holding 14. The y given to
                    // drawText is the baseline, so the ascent is added to the line's top.
                    p->drawText(QPointF(left, lineTop + m.ascent), line.mid(qsizetype(i) * columns, columns));
                }
            }
            y += height;
            // Below the view nothing more is drawn, but the end must still cover every line, since
            // the error output is placed from it.
            if (y > visible.bottom()) return top + linesOf(lines, columns) * m.lineHeight;
        }
        return y;
    }

    ReceiptList* m_view;
};

// Characters that steer how text is shown instead of being shown: the C1 controls, the bidi
// marks, embeddings, overrides and isolates, and the line and paragraph separators.
bool steersText(char16_t u) {
    return (u >= 0x80 && u <= 0x9f) || u == 0x061c || u == 0x200e || u == 0x200f ||
           (u >= 0x2028 && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
}

// Appends `u` so it can be seen and acted on by nothing: C0 controls and delete in caret notation
// ("^[" for escape; the control picture symbols are missing from common monospace fonts and would
// show as empty boxes), the characters that steer text as their code ("\u202E"), the rest as is.
void appendVisible(char16_t u, QString& out) {
    if (u < 0x20 || u == 0x7f) {
        out += QLatin1Char('^');
        // Flipping bit 0x40 gives the caret letter: 0x1b becomes 0x5b, "[", and delete, 0x7f,
        // becomes 0x3f, "?".
        out += QChar(char16_t(u ^ 0x40));
    } else if (steersText(u)) {
        out += QStringLiteral("\\u") + QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    } else {
        out += QChar(u);
    }
}

// Tabs to the next stop of 8; controls made visible.
QString displayLine(QStringView line) {
    QString out;
    out.reserve(line.size());
    for (const QChar c : line) {
        // The stop is counted in the text already written, so a control that became two characters
        // moves it too. After 3 characters a tab adds 5 spaces, after 8 it adds a full 8.
        if (c == u'\t')
            out += QString(8 - out.size() % 8, QLatin1Char(' '));
        else
            appendVisible(c.unicode(), out);
    }
    return out;
}

// The text with its controls made visible; tabs and line ends (a CR before a LF dropped) kept when
// `keepLines`.
QString visibleText(QStringView text, bool keepLines) {
    // Without `keepLines` a tab becomes "^I" and a line end "^J", which keeps a command of several
    // lines on the single header line. A CR that no LF follows shows as "^M" either way.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (keepLines && u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        if (keepLines && (u == u'\t' || u == u'\n'))
            out += QChar(u);
        else
            appendVisible(u, out);
    }
    return out;
}

} // namespace

ReceiptModel::ReceiptModel(QObject* parent)
    : QAbstractListModel(parent) {}

namespace {

// Runs the costly text work for one receipt. The "$ " put in front here is what the tooltip in
// data() cuts off again.
ReceiptModel::Row rowOf(const Receipt& receipt) {
    return {receipt, QStringLiteral("$ ") + visibleText(receipt.command, false),
            ReceiptList::displayLines(ReceiptList::shownOutput(receipt.stdoutText)),
            ReceiptList::displayLines(ReceiptList::shownOutput(receipt.stderrText))};
}

} // namespace

// Leaves one null entry per receipt, so even a long history costs no text work here. The two
// containers must keep the same length, and both change between the begin and end calls so that
// views never see them apart. References from rowAt die here.
void ReceiptModel::setReceipts(const QList<Receipt>& receipts) {
    beginResetModel();
    m_receipts = receipts;
    m_rows.clear();
    m_rows.resize(size_t(receipts.size()));
    endResetModel();
}

void ReceiptModel::append(const Receipt& receipt) {
    // The new row's index, which is the count before the append; beginInsertRows needs it as both
    // first and last.
    const int at = int(m_receipts.size());
    beginInsertRows({}, at, at);
    m_receipts.append(receipt);
    m_rows.emplace_back();
    endInsertRows();
}

// Makes the row on first use and keeps it, which is why m_rows is mutable. `row` must lie within
// the model, as the vector access is unchecked. Rows live behind pointers, so a returned reference
// stays good when append grows the vector, until the next setReceipts.
const ReceiptModel::Row& ReceiptModel::rowAt(int row) const {
    std::unique_ptr<Row>& made = m_rows[size_t(row)];
    if (!made) made = std::make_unique<Row>(rowOf(m_receipts.at(row)));
    return *made;
}

int ReceiptModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_receipts.size());
}

QVariant ReceiptModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid, out-of-range and child indexes before rowAt, which does not check for
    // itself.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Row& row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case CommandRole:
        return row.command;
    case Qt::AccessibleTextRole:
        return row.command + QStringLiteral(", ") + ReceiptList::resultText(row.receipt);
    case Qt::ToolTipRole:
        return ui::plainTip(row.command.mid(2));
    case ResultRole:
        return ReceiptList::resultText(row.receipt);
    case StdoutRole:
        return ReceiptList::shownOutput(row.receipt.stdoutText);
    case StderrRole:
        return ReceiptList::shownOutput(row.receipt.stderrText);
    case FailedRole:
        return row.receipt.exitCode != 0;
    case FromUserRole:
        return row.receipt.fromUser;
    default:
        return {};
    }
}

Qt::ItemFlags ReceiptModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// An exit code of 0 wins over the timeout flag; "timed out" replaces the number only for other
// codes. A failed run of 250 ms with code 1 and no start time reads "exit 1 · 250 ms".
QString ReceiptList::resultText(const Receipt& receipt) {
    QString text = receipt.exitCode == 0 ? QStringLiteral("exit 0")
                   : receipt.timedOut    ? QStringLiteral("timed out")
                                         : QStringLiteral("exit ") + QString::number(receipt.exitCode);
    text += QStringLiteral(" \u00b7 ") + QString::number(receipt.durationMs) + QStringLiteral(" ms");
    if (receipt.startedAt)
        text += QStringLiteral(" \u00b7 ") + ui::dateTimeText(receipt.startedAt->toLocalTime());
    return text;
}

// Only the end is trimmed: "  ok\n\n" becomes "  ok", keeping its indent, and " \n" becomes empty.
QString ReceiptList::shownOutput(const QString& output) {
    qsizetype end = output.size();
    while (end > 0 && output.at(end - 1).isSpace())
        --end;
    return output.left(end);
}

QStringList ReceiptList::displayLines(const QString& output) {
    QStringList out;
    // Splitting an empty string would give one empty line, and the row would then reserve a block
    // for an output that has none.
    if (output.isEmpty()) return out;
    for (const QStringView line : QStringView(output).split(QLatin1Char('\n')))
        out.append(displayLine(line));
    return out;
}

// Rounds up: 68 characters at 68 columns take 1 line, 69 take 2. An empty line still takes one, so
// blank lines inside an output keep their height.
int ReceiptList::wrappedCount(qsizetype length, int columns) {
    if (length <= 0 || columns <= 0) return 1;
    return int((length + columns - 1) / columns);
}

// With no output a row is 8 + 24 + 24 = 56 high. Three lines of standard output at a line height
// of 17 add 6 + 51, making 113. Paint lays out the same parts in the same order.
int ReceiptList::rowHeight(const ReceiptModel::Row& row, int width) {
    const int columns = columnsFor(width);
    int height = 2 * rowGap + 2 * padding + headerLine;
    for (const QStringList* lines : {&row.out, &row.err})
        if (!lines->isEmpty()) height += blockGap + linesOf(*lines, columns) * outputMetrics().lineHeight;
    return height;
}

// Works from the raw receipt and not from the row's texts, in which tabs are already spaces and
// the command is a single line. Blank outputs add no empty line.
QString ReceiptList::copyText(const Receipt& receipt) {
    QStringList parts{QStringLiteral("$ ") + visibleText(receipt.command, true)};
    for (const QString& output : {shownOutput(receipt.stdoutText), shownOutput(receipt.stderrText)})
        if (!output.isEmpty()) parts << visibleText(output, true);
    return parts.join(QLatin1Char('\n'));
}

ReceiptList::ReceiptList(QWidget* parent)
    : QListView(parent)
    , m_model(new ReceiptModel(this)) {
    setObjectName(QStringLiteral("receiptList"));
    setModel(m_model);
    setItemDelegate(new ReceiptDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A single receipt can be taller than the view, so scrolling by whole items would jump past
    // parts of it.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    // The first screen is laid out at once, the rest of a long history in later turns.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    verticalScrollBar()->setSingleStep(outputMetrics().lineHeight * 3);
    ui::followTheme(this, &ReceiptList::restyle);
    restyle();
}

// Colours do not affect heights, so a repaint is enough and no new layout is needed. The delegate
// reads the theme's tokens each time it paints.
void ReceiptList::restyle() {
    const QColor bg = KeltoThemeX::tokens().bg;
    ui::setPaletteColors(this, {{QPalette::Base, bg}, {QPalette::Window, bg}});
    viewport()->update();
}

void ReceiptList::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // The outputs wrap at the new width.
    scheduleDelayedItemsLayout();
}

void ReceiptList::keyPressEvent(QKeyEvent* event) {
    // Selection is off, so the copy takes the current row. Returning here matters:
    // QAbstractItemView answers the same key by putting the display text, here just the command,
    // on the clipboard.
    if (event->matches(QKeySequence::Copy) && currentIndex().isValid()) {
        Q_EMIT copyRequested(copyText(m_model->rowAt(currentIndex().row()).receipt));
        return;
    }
    QListView::keyPressEvent(event);
}

void ReceiptList::contextMenuEvent(QContextMenuEvent* event) {
    // Delivered through the viewport, in its coordinates.
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("receiptMenu"));
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Taken when the menu opens and held by value, so the copy is right even if the receipts are
    // replaced while the menu is up.
    const QString text = copyText(m_model->rowAt(index.row()).receipt);
    connect(menu->addAction(QStringLiteral("Copy")), &QAction::triggered, this,
            [this, text] { Q_EMIT copyRequested(text); });
    menu->popup(event->globalPos());
}
