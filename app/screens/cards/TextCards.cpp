/*
 * Turns card payloads into widgets in two steps. The parsing functions reduce loosely shaped JSON
 * to label and value pairs, to a table whose rows all have the same length, or to one line of
 * text. The body functions lay these out, or texts read straight from the payload, under the given
 * parent. Optional fields travel as optionals, and a null row is passed over when a column is
 * filled. No state is kept between calls, so a changed payload needs a new body.
 */
#include "TextCards.h"

#include "CardParts.h"
#include "theme/KeltoThemeX.h"
#include "ui/LineHeight.h"
#include "ui/Texts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace cards {

namespace {

// Margins and spacing start at zero, so the rows themselves decide their gaps; checklistBody sets
// a spacing of its own afterwards. The layout belongs to `widget`.
QVBoxLayout* columnOf(QWidget* widget) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// Takes a null row and adds nothing, so callers can hand on the result of kv unchecked.
void addRow(QVBoxLayout* layout, QWidget* row) {
    if (row) layout->addWidget(row);
}

// A table that is exactly as tall as its rows and scrolls only sideways. Columns are as wide as
// their content; when that leaves room, the room is shared out so the table fills the card.
class FittedTable : public QTableWidget {
public:
    using QTableWidget::QTableWidget;

    // Sets each column to the width of its content, then spreads the room left in the viewport.
    // The items must be in place first, as the widths are measured from them: comparisonBody calls
    // this after filling the table, and resizeEvent calls it again for the new width.
    void fitColumns() {
        QHeaderView* header = horizontalHeader();
        const int columns = columnCount();
        if (columns == 0) return;
        QList<int> wanted;
        int total = 0;
        for (int column = 0; column < columns; ++column) {
            // The wider of the heading and the cells counts, plus the padding, so a short heading
            // does not squeeze long cells, nor the other way round.
            const int width = qMax(header->sectionSizeHint(column), sizeHintForColumn(column)) + cellPadding;
            wanted << width;
            total += width;
        }
        // Three columns and 50 spare pixels give shares of 16, 16 and 18. If the content is wider
        // than the viewport, the room is negative, the shares are 0 and the table scrolls
        // sideways.
        const int room = viewport()->width() - total;
        for (int column = 0; column < columns; ++column) {
            // The last column takes what the even shares leave over, so the rows end at the edge.
            const int share = room > 0 ? room / columns + (column == columns - 1 ? room % columns : 0) : 0;
            header->resizeSection(column, wanted.at(column) + share);
        }
    }

    QSize sizeHint() const override {
        // The vertical header is hidden in comparisonBody, but its length is still the summed
        // height of the rows. The scroll bar counts while it is visible, because it takes its
        // height from the space of the rows.
        const int height = horizontalHeader()->height() + verticalHeader()->length() + 2 * frameWidth() +
                           (horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0);
        return QSize(QTableWidget::sizeHint().width(), height);
    }
    // A width of 0 lets the card become narrower than the columns, while the height still asks for
    // all rows.
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QTableWidget::resizeEvent(event);
        // Replaces the widths set before, including those the user dragged.
        fitColumns();
    }

private:
    static constexpr int cellPadding = 20;
};

} // namespace

std::vector<std::pair<QString, QString>> factsPairs(const Json& payload) {
    std::vector<std::pair<QString, QString>> pairs;
    for (const Json& row : listAt(payload, "rows")) {
        // ["Due", "Friday"] and {"label": "Due", "value": "Friday"} give the same pair. An array
        // of one element gets an empty value; an empty array or a bare value is skipped.
        if (row.is_array() && !row.empty()) {
            pairs.emplace_back(json::valueText(row[0]), row.size() > 1 ? json::valueText(row[1]) : QString());
        } else if (row.is_object()) {
            // "label" wins, and "key" stands in when there is none.
            const QString label = optText(row, "label").value_or(textOr(row, "key"));
            pairs.emplace_back(label, textOr(row, "value"));
        }
    }
    return pairs;
}

ComparisonTable comparisonTable(const Json& payload) {
    ComparisonTable table;
    for (const Json& heading : listAt(payload, "columns"))
        table.headings << json::valueText(heading);
    for (const Json& row : listAt(payload, "rows")) {
        QStringList cells;
        // Walks the headings, not the row, so a row ends up with exactly one cell per heading: a
        // short array is filled up with empty cells, surplus elements are dropped, and an object
        // is looked up by the heading's text. comparisonBody relies on this when it reads cells by
        // column.
        for (qsizetype column = 0; column < table.headings.size(); ++column) {
            if (row.is_array())
                cells << (size_t(column) < row.size() ? json::valueText(row[size_t(column)]) : QString());
            else if (row.is_object())
                cells << textOr(row, json::toStd(table.headings.at(column)));
            else
                cells << QString();
        }
        table.rows << cells;
    }
    const Json* highlight = json::find(payload, "highlight");
    if (highlight && highlight->is_number()) {
        // The fraction is cut off, so 1.9 marks row 1. The range is checked while the number is
        // still a double, since converting one that does not fit an int is undefined. Outside the
        // range, highlight keeps its -1.
        const double index = std::trunc(highlight->get<double>());
        if (index >= 0 && index < double(table.rows.size())) table.highlight = int(index);
    }
    return table;
}

std::optional<QString> attendeesText(const Json& payload) {
    const Json* attendees = json::find(payload, "attendees");
    // A missing key gives no value at all, while an empty list gives an empty text.
    if (!attendees) return std::nullopt;
    if (!attendees->is_array()) return json::valueText(*attendees);
    QStringList names;
    for (const Json& name : *attendees)
        names << json::valueText(name);
    return names.join(QStringLiteral(", "));
}

QWidget* factsBody(const Json& payload, QWidget* parent) {
    auto* body = new QWidget(parent);
    QVBoxLayout* layout = columnOf(body);
    for (const auto& [label, value] : factsPairs(payload))
        addRow(layout, kv(label, value, true, body));
    if (const auto footer = optText(payload, "footer")) {
        layout->addSpacing(8);
        QLabel* note = textLabel(*footer, 12, QFont::Normal, KeltoThemeX::tokens().textMuted, body);
        note->setObjectName(QStringLiteral("factsFooter"));
        layout->addWidget(note);
    }
    return body;
}

QWidget* comparisonBody(const Json& payload, QWidget* parent) {
    const ComparisonTable data = comparisonTable(payload);
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    auto* table = new FittedTable(int(data.rows.size()), int(data.headings.size()), parent);
    table->setObjectName(QStringLiteral("comparisonTable"));
    table->setFont(cardFont(13));
    table->setFrameShape(QFrame::NoFrame);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setWordWrap(false);
    table->setShowGrid(false);
    table->verticalHeader()->hide();
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The fixed vertical policy makes the layout take the height from sizeHint, which is what
    // keeps the table as tall as its rows.
    table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    table->setHorizontalHeaderLabels(data.headings);
    QFont headingFont = cardFont(13, QFont::DemiBold);
    table->horizontalHeader()->setFont(headingFont);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Interactive sections accept the widths that fitColumns sets; a stretching mode would work
    // out its own.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->horizontalHeader()->setHighlightSections(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QColor tint = tokens.accent;
    tint.setAlphaF(0.10f);
    for (int row = 0; row < data.rows.size(); ++row) {
        for (int column = 0; column < data.headings.size(); ++column) {
            auto* item = new QTableWidgetItem(data.rows.at(row).at(column));
            item->setForeground(tokens.text);
            // Without a highlight the index is -1, which no row equals.
            if (row == data.highlight) item->setBackground(tint);
            table->setItem(row, column, item);
        }
    }
    // Comes last, once headings, fonts and items are there to be measured.
    table->fitColumns();
    return table;
}

QWidget* checklistBody(const Json& payload, QWidget* parent) {
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    auto* body = new QWidget(parent);
    QVBoxLayout* layout = columnOf(body);
    layout->setSpacing(6);
    for (const Json& entry : listAt(payload, "items")) {
        // An entry that is a bare text is an open item; to be done it must be an object with a
        // "done" mark.
        const bool done = entry.is_object() && json::onlyTrue(entry, "done");
        const QString text = entry.is_object() ? optText(entry, "text").value_or(textOr(entry, "title"))
                                               : json::valueText(entry);
        auto* row = new QWidget(body);
        row->setObjectName(QStringLiteral("checkItem"));
        row->setProperty("done", done);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        QLabel* icon = done ? iconLabel(QStringLiteral("check_circle"), tokens.success, 18, row)
                            : iconLabel(QStringLiteral("radio_button_off"), tokens.textMuted, 18, row);
        icon->setObjectName(QStringLiteral("checkIcon"));
        // Keeps the icon beside the first line when the text wraps or a note follows.
        line->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        QLabel* label = textLabel(text, 14, QFont::Normal, tokens.text, row);
        label->setObjectName(QStringLiteral("checkText"));
        texts->addWidget(label);
        if (const auto note = entry.is_object() ? optText(entry, "note") : std::nullopt) {
            QLabel* small = textLabel(*note, 12.5, QFont::Normal, tokens.textMuted, row);
            small->setObjectName(QStringLiteral("checkNote"));
            texts->addWidget(small);
        }
        line->addLayout(texts, 1);
        layout->addWidget(row);
    }
    return body;
}

QWidget* summaryBody(AppState& state, const Json& payload, QWidget* parent) {
    return md(state, textOr(payload, "body"), parent);
}

QWidget* emailDraftBody(const Json& payload, QWidget* parent) {
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    auto* body = new QWidget(parent);
    QVBoxLayout* layout = columnOf(body);
    addRow(layout, kv(QStringLiteral("To"), optText(payload, "to"), false, body));
    addRow(layout, kv(QStringLiteral("Subject"), optText(payload, "subject"), false, body));
    auto* divider = new QFrame(body);
    divider->setObjectName(QStringLiteral("emailDivider"));
    divider->setFrameShape(QFrame::HLine);
    layout->addSpacing(8);
    layout->addWidget(divider);
    layout->addSpacing(8);
    // Rich text only for the line height; the draft itself stays plain, breaks kept.
    QLabel* text = textLabel(QString(), 14, QFont::Normal, tokens.text, body);
    text->setObjectName(QStringLiteral("emailBody"));
    text->setTextFormat(Qt::RichText);
    // The font is read back from the label, so the spacing is worked out for the font that is
    // shown.
    text->setText(ui::spacedHtml(textOr(payload, "body"), text->font(), 1.5));
    layout->addWidget(text);
    return body;
}

QWidget* eventBody(const Json& payload, QWidget* parent) {
    auto* body = new QWidget(parent);
    QVBoxLayout* layout = columnOf(body);
    const auto when = optText(payload, "when");
    // "when" wins, and "start" stands in when it is absent.
    addRow(layout, kv(QStringLiteral("When"), when ? when : optText(payload, "start"), false, body));
    addRow(layout, kv(QStringLiteral("Where"), optText(payload, "location"), false, body));
    addRow(layout, kv(QStringLiteral("With"), attendeesText(payload), false, body));
    return body;
}

} // namespace cards
