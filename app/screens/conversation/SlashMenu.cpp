/*
 * Shows slash commands as rows in a rounded box, or a line of text when there are none. set()
 * stores the matches and the highlighted index, then showRows brings the rows in step, fits the
 * height and scrolls to the highlight. Rows report hovering and clicks through the menu's signals;
 * a hover doesn't move the highlight by itself, since that takes a call of set(). A theme change
 * runs restyle and showRows again.
 */
#include "SlashMenu.h"

#include "theme/KeltoThemeX.h"
#include "ui/ElidedLabel.h"
#include "ui/Fonts.h"
#include "ui/PlainLabel.h"
#include "ui/RoundedPanel.h"
#include "ui/ScrollPage.h"
#include "ui/SoftShadow.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int commandColumn = 110;
constexpr int listPadding = 4;
// Serves as the box's layout margin, its line width and a term in the height sums, so these have
// to change together.
constexpr int border = 1;

// One command of the menu. Paints its own tint so that the box's rounded corners stay clean.
class SlashRow : public QWidget {
public:
    SlashRow(SlashMenu* menu, int index, const SlashCommand& command, QWidget* parent)
        : QWidget(parent)
        , m_menu(menu)
        , m_index(index)
        , m_command(command) {
        setObjectName(QStringLiteral("slashRow"));
        setAccessibleName(command.command);
        setCursor(Qt::PointingHandCursor);
        const auto& t = KeltoThemeX::tokens();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(8);
        m_name = new ui::PlainLabel(command.command, this);
        m_name->setObjectName(QStringLiteral("slashCommand"));
        m_name->setTextFormat(Qt::PlainText);
        QFont mono = ui::monoFont(13);
        mono.setWeight(QFont::DemiBold);
        m_name->setFont(mono);
        // The same width in each row lines the labels up in one column.
        m_name->setFixedWidth(commandColumn);
        row->addWidget(m_name, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(2);
        m_label = new ui::PlainLabel(command.label, this);
        m_label->setObjectName(QStringLiteral("slashLabel"));
        m_label->setTextFormat(Qt::PlainText);
        m_label->setFont(ui::textFont(13));
        texts->addWidget(m_label);
        // Without a hint m_hint stays null, which restyle checks for.
        if (!command.hint.isEmpty()) {
            m_hint = new ElidedLabel(command.hint, 1, ui::textFont(11.5), t.textMuted, this);
            m_hint->setObjectName(QStringLiteral("slashHint"));
            texts->addWidget(m_hint);
        }
        row->addLayout(texts, 1);
    }

    void restyle() {
        const auto& t = KeltoThemeX::tokens();
        ui::setTextColor(m_label, t.text);
        if (m_hint) m_hint->setColor(t.textMuted);
        // The name's colour depends on both the theme and the highlight, so the current state is
        // applied again.
        setHighlighted(m_highlighted);
    }

    void setHighlighted(bool on) {
        m_highlighted = on;
        setProperty("highlighted", on);
        const auto& t = KeltoThemeX::tokens();
        ui::setTextColor(m_name, on ? t.accent : t.text);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_highlighted) return;
        QWidget* box = m_menu->findChild<QWidget*>(QStringLiteral("slashBox"));
        if (!box) return;
        QColor tint = KeltoThemeX::tokens().accent;
        tint.setAlphaF(0.10);
        // The box's rectangle in this row's coordinates; mapFrom needs the box to be an ancestor
        // of the row. Scrolling moves the row against the box, so this is worked out at each
        // paint: a row 5 px below the box's top gets a rectangle starting at y = -5.
        const QRectF boxHere(mapFrom(box, QPoint(0, 0)), QSizeF(box->size()));
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(SlashMenu::highlightShape(QRectF(rect()), boxHere), tint);
    }
    void enterEvent(QEnterEvent* event) override {
        QWidget::enterEvent(event);
        Q_EMIT m_menu->hovered(m_index);
    }
    // Accepting the press keeps it from the widgets behind and makes this row receive the release,
    // where the pick happens.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Letting go outside the row cancels the pick.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
        Q_EMIT m_menu->picked(m_command);
    }

private:
    SlashMenu* m_menu;
    int m_index;
    SlashCommand m_command;
    QLabel* m_name;
    QLabel* m_label;
    ElidedLabel* m_hint = nullptr;
    bool m_highlighted = false;
};

} // namespace

SlashMenu::SlashMenu(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("slashMenu"));
    auto* outer = new QVBoxLayout(this);
    // The 6 px at the bottom leave room for the shadow, which this widget paints outside the box.
    outer->setContentsMargins(0, 0, 0, 6);
    outer->setSpacing(0);

    m_box = new RoundedPanel(radius, this);
    m_box->setObjectName(QStringLiteral("slashBox"));
    auto* inBox = new QVBoxLayout(m_box);
    inBox->setContentsMargins(border, border, border, border);
    inBox->setSpacing(0);

    const ui::ScrollPage list = ui::scrollPage(QStringLiteral("slashList"), m_box);
    m_scroll = list.scroll;
    m_list = list.content;
    m_rows = list.column;
    // Clicking or scrolling the list leaves the keyboard focus where it was.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_rows->setContentsMargins(0, listPadding, 0, listPadding);
    m_rows->setSpacing(0);
    m_rowList = std::make_unique<KeyedRows>(m_rows);
    m_list->setAutoFillBackground(false); // setWidget turned it on; the box paints the fill
    inBox->addWidget(m_scroll);

    m_empty = new ui::PlainLabel(QStringLiteral("No commands match"), m_box);
    m_empty->setObjectName(QStringLiteral("slashEmpty"));
    m_empty->setFont(ui::textFont(13));
    m_empty->setContentsMargins(12, 10, 12, 10);
    inBox->addWidget(m_empty);

    outer->addWidget(m_box);
    ui::followTheme(this, [this] {
        restyle();
        showRows();
    });
    restyle();
    // No matches are set yet, so this first pass shows the empty line.
    showRows();
}

void SlashMenu::restyle() {
    const auto& t = KeltoThemeX::tokens();
    m_box->setFill(t.bg);
    m_box->setBorder(t.border, border);
    ui::setTextColor(m_empty, t.textMuted);
}

// A highlight outside the list, such as -1, tints no row and scrolls nowhere.
void SlashMenu::set(const QList<SlashCommand>& matches, int highlight) {
    m_matches = matches;
    m_highlight = highlight;
    showRows();
}

void SlashMenu::showRows() {
    // A row picks the command it was made for and reports its place, so both are in its key.
    QStringList keys;
    // The leading index keeps the keys distinct even for two equal commands, so keys.indexOf below
    // finds the right place. The highlight isn't part of the key: moving it leaves the keys as
    // they are, and the fill step sets it on the rows.
    for (int i = 0; i < m_matches.size(); ++i) {
        const SlashCommand& command = m_matches.at(i);
        keys << QStringList{QString::number(i), command.command, command.label, command.hint, command.prompt}
                    .join(QLatin1Char('\n'));
    }
    m_rowList->syncFill(
        keys,
        [&](const QString& key) {
            return new SlashRow(this, int(keys.indexOf(key)), m_matches.at(keys.indexOf(key)), m_list);
        },
        [&](SlashRow* row, const QString& key) {
            row->restyle();
            row->setHighlighted(keys.indexOf(key) == m_highlight);
            row->show(); // now, not on a later turn: the height below counts it
        });
    m_scroll->setVisible(!m_matches.isEmpty());
    m_empty->setVisible(m_matches.isEmpty());
    // The rows must be filled and visible before they are measured, and the scrolling comes last
    // because it depends on the height set here.
    fitHeight();
    if (m_highlight >= 0 && m_highlight < keys.size())
        m_scroll->ensureWidgetVisible(m_rowList->row(keys.at(m_highlight)), 0, 0);
}

void SlashMenu::fitHeight() {
    if (m_matches.isEmpty()) {
        // Undoes the fixed height of an earlier list, so the layout can size the box to the empty
        // line.
        m_box->setMinimumHeight(0);
        m_box->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    const int box = boxHeight(m_rows->sizeHint().height());
    // Rows of 200 px give a box of 202 and a scroll area of 200, if maxHeight allows; a capped box
    // leaves the area less than the rows need, and the list scrolls.
    m_scroll->setFixedHeight(box - 2 * border);
    m_box->setFixedHeight(box);
}

void SlashMenu::paintEvent(QPaintEvent*) {
    // Drawn here, below the box, within this widget's margin.
    QPainter p(this);
    ui::paintSoftShadow(p, QRectF(m_box->geometry()), radius);
}

int SlashMenu::boxHeight(int listHeight) {
    return std::min(maxHeight, listHeight + 2 * border);
}

// Cuts the row's rectangle with the box's rounded outline, both in the same coordinates. A row in
// the middle stays a plain rectangle, while one that reaches into a corner loses what lies beyond
// the curve.
QPainterPath SlashMenu::highlightShape(const QRectF& entry, const QRectF& box) {
    QPainterPath rounded;
    rounded.addRoundedRect(box, radius, radius);
    QPainterPath row;
    row.addRect(entry);
    return row.intersected(rounded);
}
