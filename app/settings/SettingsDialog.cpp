/*
 * Shows the settings as a searchable list of sections beside, or in compact form stacked with, a
 * scroll area holding the current one. The constructor builds both columns first, because filter()
 * and showSection() use widgets made there. A click on an entry goes to choose(), which moves the
 * highlight, rebuilds the page through the section's build function when another section is to be
 * shown and, in compact form, turns to the section page. The entry list runs parallel to
 * settingsSections(), and filter() and highlight() pair the two by index. Closing is only
 * signalled, by the close button or Escape.
 */
#include "SettingsDialog.h"

#include "settings/sections/SettingsSections.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/FocusMarks.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/ScrollPage.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace {

constexpr int fillMs = 200;

// One entry of the navigation list: the section's icon and title in a rounded box that fills
// while the entry is highlighted.
class NavItem : public QAbstractButton {
    static constexpr qreal boxRadius = 10;

public:
    NavItem(const SettingsSection& section, QWidget* parent)
        : QAbstractButton(parent)
        , m_icon(section.icon)
        , m_fill(new QVariantAnimation(this)) {
        setObjectName(QStringLiteral("nav_") + section.id);
        setText(section.title);
        setAccessibleName(section.title);
        setCursor(Qt::PointingHandCursor);
        setFont(ui::textFont(15));
        setFixedHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The keyboard marks an entry with the ring: a fill would not show on the picked one.
        ui::setFocusShape(this, QMargins(), boxRadius);
        m_fill->setDuration(fillMs);
        // update() has several overloads; the one without arguments is picked and the signal's
        // value dropped, since paintEvent() reads the current level itself.
        connect(m_fill, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        ui::followTheme(this);
    }

    void setSelected(bool selected, bool animate) {
        if (selected == m_selected) return;
        // The level is read before m_selected changes and before the fill stops, since level()
        // depends on both. An entry dropped while at 0.4 therefore fades from 0.4 to 0 rather than
        // jumping to 1 first.
        const qreal from = level();
        m_selected = selected;
        m_fill->stop();
        // With the fill stopped, level() answers from m_selected, so one repaint shows the final
        // state.
        if (!animate) {
            update();
            return;
        }
        m_fill->setStartValue(from);
        m_fill->setEndValue(selected ? 1.0 : 0.0);
        m_fill->start();
    }
    bool selected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal fill = level();
        const bool lit = underMouse();
        if (fill > 0 || lit) {
            QColor c = t.surfaceAlt;
            // The pointer alone gives half strength, and the stronger of the two wins: hovering at
            // fill 0.3 paints 0.5, at 0.8 it paints 0.8.
            c.setAlphaF(qMax(fill, lit ? 0.5 : 0.0));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(QRectF(rect()), boxRadius, boxRadius);
        }
        p.drawPixmap(12, (height() - 20) / 2, ui::iconPixmap(m_icon, t.text, 20, devicePixelRatioF()));
        p.setPen(t.text);
        // The face is the entry's own, not the widget's: a style sheet set again (as on a theme
        // change) gives every widget below it the sheet's font.
        const QFont face = ui::textFont(15, m_selected ? QFont::DemiBold : QFont::Normal);
        p.setFont(face);
        // Starts at 44, past the icon and its gaps, and leaves 12 free on the right: an entry 228
        // wide has a label of 172 ending at 216. The text is elided with the drawn face, since the
        // normal and semibold faces measure differently.
        const QRect label(12 + 20 + 12, 0, width() - 56, height());
        p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(face).elidedText(text(), Qt::ElideRight, label.width()));
    }
    // paintEvent() reads underMouse(), so entering and leaving must each ask for a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    // Once the fill has run, the level is the highlight's own: full for the picked entry only.
    qreal level() const {
        if (m_fill->state() == QAbstractAnimation::Running) return m_fill->currentValue().toReal();
        return m_selected ? 1.0 : 0.0;
    }

    QString m_icon;
    QVariantAnimation* m_fill;
    bool m_selected = false;
};

// The navigation pane of the wide layout: the panel colour and a one-pixel right edge.
class NavPane : public QWidget {
public:
    explicit NavPane(bool edge, QWidget* parent)
        : QWidget(parent)
        , m_edge(edge) {
        ui::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.fillRect(rect(), m_edge ? t.panel : t.bg);
        if (m_edge) p.fillRect(QRect(width() - 1, 0, 1, height()), t.border);
    }

private:
    bool m_edge;
};

// The page behind the section column.
class Page : public QWidget {
public:
    explicit Page(QWidget* parent)
        : QWidget(parent) {
        ui::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KeltoThemeX::tokens().bg); }
};

// A round icon button on the secondary surface.
class RoundButton : public QToolButton {
public:
    RoundButton(const QString& name, const QString& icon, const QString& tip, QWidget* parent)
        : QToolButton(parent)
        , m_icon(icon) {
        setObjectName(name);
        setToolTip(tip);
        setAccessibleName(tip);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(36, 36);
        ui::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? t.border : t.surfaceAlt);
        p.drawEllipse(QRectF(rect()));
        p.drawPixmap((width() - 20) / 2, (height() - 20) / 2,
                     ui::iconPixmap(m_icon, t.text, 20, devicePixelRatioF()));
    }

private:
    QString m_icon;
};

} // namespace

SettingsDialog::SettingsDialog(AppState& state, const QString& section, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_compact(compact)
    , m_section(section) {
    setObjectName(QStringLiteral("settingsDialog"));
    if (compact) {
        // The order of adding is fixed: index 0 is the list and 1 the section, and setShowList()
        // and showingList() rely on it.
        m_pages = new QStackedLayout(this);
        m_pages->addWidget(makeNavColumn());
        m_pages->addWidget(makeSectionColumn());
    } else {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        QWidget* nav = makeNavColumn();
        nav->setFixedWidth(navWidth);
        row->addWidget(nav);
        row->addWidget(makeSectionColumn(), 1);
    }
    filter();
    // The dialog is not visible yet, so the first highlight is set without a fade.
    showSection();
    // In the wide layout there is no stack and this does nothing.
    setShowList(compact);

    if (m_state.settings().empty()) m_state.loadPrefs();
    m_state.loadMe();
}

QWidget* SettingsDialog::makeNavColumn() {
    auto* pane = new NavPane(!m_compact, this);
    pane->setObjectName(QStringLiteral("settingsNav"));
    auto* column = new QVBoxLayout(pane);
    // The list runs to the pane's bottom edge, so that entries scroll away under the window's edge
    // rather than being cut off a margin above it; its own bottom margin ends the list.
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(12);

    auto* close = new RoundButton(QStringLiteral("settingsClose"), QStringLiteral("close"),
                                  QStringLiteral("Close"), pane);
    connect(close, &QToolButton::clicked, this, &SettingsDialog::closeRequested);
    column->addWidget(close, 0, Qt::AlignLeft);

    m_search = new QLineEdit(pane);
    m_search->setObjectName(QStringLiteral("settingsSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search settings"));
    m_search->setAccessibleName(QStringLiteral("Search settings"));
    m_search->setFont(ui::textFont(14));
    m_search->setClearButtonEnabled(false);
    auto* lens = m_search->addAction(ui::icon(QStringLiteral("search"), KeltoThemeX::tokens().textMuted, 18),
                                     QLineEdit::LeadingPosition);
    // The icon keeps the colour it was made with, so a theme change needs a new icon, not just a
    // repaint.
    ui::followTheme(lens, [lens] {
        lens->setIcon(ui::icon(QStringLiteral("search"), KeltoThemeX::tokens().textMuted, 18));
    });
    connect(m_search, &QLineEdit::textChanged, this, &SettingsDialog::filter);
    column->addWidget(m_search);

    const ui::ScrollPage nav = ui::scrollPage(QStringLiteral("settingsNavList"), pane);
    QWidget* list = nav.content;
    QVBoxLayout* entries = nav.column;
    entries->setContentsMargins(0, 0, 0, 16);
    entries->setSpacing(2);
    for (const SettingsSection& section : settingsSections()) {
        auto* item = new NavItem(section, list);
        // The id is copied into the handler, as the loop's reference is gone by the time of a
        // click.
        connect(item, &QAbstractButton::clicked, this, [this, id = section.id] { choose(id); });
        entries->addWidget(item);
        m_entries << item;
    }
    m_noMatch = new ui::PlainLabel(list);
    m_noMatch->setObjectName(QStringLiteral("settingsNoMatch"));
    m_noMatch->setWordWrap(true);
    m_noMatch->setFont(ui::textFont(14));
    m_noMatch->setContentsMargins(12, 8, 12, 8);
    entries->addWidget(m_noMatch);
    // Taking the list in makes it fill its background; the pane's colour shows through instead.
    list->setAutoFillBackground(false);
    nav.scroll->viewport()->setAutoFillBackground(false);
    // The list is a stop of its own, where the arrow keys scroll it.
    ui::setFocusShape(nav.scroll, QMargins(), 10);
    column->addWidget(nav.scroll, 1);

    const auto restyle = [this] { ui::setTextColor(m_noMatch, KeltoThemeX::tokens().textMuted); };
    ui::followTheme(m_noMatch, restyle);
    restyle();
    return pane;
}

QWidget* SettingsDialog::makeSectionColumn() {
    auto* page = new Page(this);
    page->setObjectName(QStringLiteral("settingsSectionColumn"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Only the compact layout has this header; in the wide one m_compactTitle stays null, which
    // showSection() checks for.
    if (m_compact) {
        auto* header = new QWidget(page);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(12, 12, 16, 4);
        row->setSpacing(8);
        auto* back = new RoundButton(QStringLiteral("settingsBack"), QStringLiteral("arrow_back"),
                                     QStringLiteral("Back"), header);
        connect(back, &QToolButton::clicked, this, [this] { setShowList(true); });
        row->addWidget(back);
        m_compactTitle = new ui::PlainLabel(header);
        m_compactTitle->setObjectName(QStringLiteral("settingsCompactTitle"));
        m_compactTitle->setFont(ui::textFont(17, QFont::DemiBold));
        row->addWidget(m_compactTitle, 1);
        const auto restyle = [this] { ui::setTextColor(m_compactTitle, KeltoThemeX::tokens().text); };
        ui::followTheme(m_compactTitle, restyle);
        restyle();
        column->addWidget(header);
    }
    m_scroll = new QScrollArea(page);
    m_scroll->setObjectName(QStringLiteral("settingsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The bar runs along the window's right edge: it stops short of the rounded corners.
    m_scroll->verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:vertical { margin: 14px 0; }"));
    // The section is a stop of its own, where the arrow keys scroll it: the ring keeps inside the
    // window's rounded corner.
    ui::setFocusShape(m_scroll, QMargins(4, 4, 4, 4), 12);
    column->addWidget(m_scroll, 1);
    return page;
}

// Looks the id up anew on each call and falls back to the first section, leaving m_section as
// given. The section list must not be empty.
const SettingsSection& SettingsDialog::shown() const {
    if (const SettingsSection* found = findSettingsSection(m_section)) return *found;
    return settingsSections().front();
}

QString SettingsDialog::query() const {
    return m_search->text();
}

bool SettingsDialog::showingList() const {
    return m_pages && m_pages->currentIndex() == 0;
}

// Reads the id back from the object name by cutting the four characters of "nav_": "nav_storage"
// gives "storage".
QString SettingsDialog::highlighted() const {
    for (QWidget* entry : m_entries)
        if (static_cast<NavItem*>(entry)->selected()) return entry->objectName().mid(4);
    return {};
}

// Returns pointers into settingsSections(), in list order, which filter() compares by address. The
// query and the title are lowered here but the keywords are not, so a capital in a keyword could
// not be matched. A query of "  ST " is searched as "st".
QList<const SettingsSection*> SettingsDialog::visible(const QString& query) {
    const QString q = query.trimmed().toLower();
    QList<const SettingsSection*> out;
    for (const SettingsSection& section : settingsSections()) {
        if (q.isEmpty() || section.title.toLower().contains(q) || section.keywords.contains(q))
            out << &section;
    }
    return out;
}

// A window of 1280 by 800 gives 1232 by 752, and the width is then capped to 1100. One of 720 by
// 500 gives 672 by 452, and the height is raised to 480.
QSize SettingsDialog::dialogSize(const QSize& window) {
    return {std::clamp(window.width() - 48, 600, 1100), std::clamp(window.height() - 48, 480, 780)};
}

// Runs on each change of the search text and once at construction. Hiding an entry touches neither
// the highlight nor the section shown.
void SettingsDialog::filter() {
    const auto shownNow = visible(m_search->text());
    const auto& all = settingsSections();
    for (int i = 0; i < m_entries.size(); ++i)
        m_entries[i]->setVisible(shownNow.contains(&all[i]));
    m_noMatch->setVisible(shownNow.isEmpty());
    m_noMatch->setText(QStringLiteral("Nothing matches \"") + m_search->text() + QStringLiteral("\""));
}

void SettingsDialog::choose(const QString& id) {
    // Has to be taken before m_section changes, as shown() resolves that id.
    const QString before = shown().id;
    m_section = id;
    // Choosing the shown section again keeps its view, with its state and scroll position. The
    // highlight is still refreshed, because the id can differ while the section does not: in the
    // wide layout an unknown id shows the first section with no entry lit, and a click on that
    // first entry has only to light it.
    if (shown().id != before || !m_scroll->widget())
        showSection();
    else
        highlight();
    setShowList(false);
}

// Compares with the id as given, not with the section shown, and selects nothing in compact form.
// The change fades only while the dialog is on screen.
void SettingsDialog::highlight() {
    const auto& all = settingsSections();
    for (int i = 0; i < m_entries.size(); ++i)
        static_cast<NavItem*>(m_entries[i])->setSelected(!m_compact && all[i].id == m_section, isVisible());
}

void SettingsDialog::showSection() {
    const SettingsSection& section = shown();
    highlight();
    if (m_compactTitle) m_compactTitle->setText(section.title);

    // A fresh view each time: the old one goes with its state, the new one starts at the top.
    QWidget* view = section.build(m_state);
    const ui::ScrollPage page = ui::newPageIn(m_scroll);
    page.content->setObjectName(QStringLiteral("section_") + section.id);
    page.column->setContentsMargins(28, 24, 28, 32);
    page.column->setSpacing(0);
    page.column->addWidget(view);
}

void SettingsDialog::setShowList(bool on) {
    if (m_pages) m_pages->setCurrentIndex(on ? 0 : 1);
}

// A plain widget does nothing on Escape by itself, unlike a QDialog. Returning without the base
// call leaves the event accepted, so it does not go on to the parent.
void SettingsDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}
