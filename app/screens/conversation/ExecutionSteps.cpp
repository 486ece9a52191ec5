/*
 * Shows the progress of a running answer as a folded line or an unfolded list, both built once and
 * switched by visibility. New inputs, ticks, theme changes, folding and showing all go through
 * refresh, which derives every text from the stored steps, start time and character count. Only
 * setInputs asks for a cross-fade; the other paths update quietly. syncTicker must follow whatever
 * changes the start time or the visibility, because it alone starts and stops the timer.
 */
#include "screens/conversation/ExecutionSteps.h"

#include "screens/cards/CardParts.h"

#include "base/Clock.h"
#include "models/ChatMessage.h"
#include "screens/conversation/FadingLine.h"
#include "screens/conversation/PulsingDot.h"
#include "screens/conversation/StepDisplay.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Themed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int textPx = 13;
constexpr int detailPx = 12;
// Width and height shared by step marks and the panel's icons, so a mark keeps its place when its
// kind changes.
constexpr int iconPx = 14;

// One step: its mark, its label with the detail, and its elapsed time.
class Row : public QWidget {
public:
    explicit Row(QWidget* parent)
        : QWidget(parent)
        , m_layout(new QHBoxLayout(this))
        , m_label(new FadingLine(this))
        , m_elapsed(new ui::PlainLabel(this)) {
        setObjectName(QStringLiteral("stepRow"));
        m_label->setObjectName(QStringLiteral("stepRowLabel"));
        m_elapsed->setObjectName(QStringLiteral("stepRowElapsed"));
        m_elapsed->setTextFormat(Qt::PlainText);
        m_elapsed->setFont(ui::textFont(detailPx, QFont::Normal));
        m_layout->setContentsMargins(0, 2, 0, 2);
        m_layout->setSpacing(8);
        m_layout->addWidget(m_label, 1);
        m_layout->addWidget(m_elapsed);
    }

    // Runs again on every refresh, so the mark widget is replaced only when its kind changes.
    // Rebuilding it each time would restart the ring on every tick. Fonts, colours and texts are
    // set each time, which is also how a row takes on a new theme.
    void showStep(const StepItem& step, const QDateTime& now) {
        const KeltoTokens& t = KeltoThemeX::tokens();
        // The ok flag counts only once the step is done; until then the step is running whatever
        // the flag says.
        const QString mark = !step.done ? QStringLiteral("running")
                             : step.ok  ? QStringLiteral("ok")
                                        : QStringLiteral("failed");
        if (mark != m_markKind) {
            // Null on the first call, which delete accepts. Deleting the old widget also takes it
            // out of the layout.
            delete m_mark;
            if (!step.done) {
                // The ring is drawn a little smaller than the icons, centred in their box so that
                // the running step's text lines up with the finished ones.
                auto* box = new QWidget(this);
                box->setFixedSize(iconPx, iconPx);
                auto* ring = new BusyRing(iconPx - 2, box);
                ring->move(1, 1);
                ring->setTone(BusyRing::Tone::Muted);
                m_mark = box;
            } else {
                auto* icon = new ui::PlainLabel(this);
                if (step.ok)
                    ui::themedIcon(icon, QStringLiteral("check_circle"), ui::ink(&KeltoTokens::accent),
                                   iconPx);
                else
                    ui::themedIcon(icon, QStringLiteral("error_outline"), ui::ink(&KeltoTokens::warning),
                                   iconPx);
                m_mark = icon;
            }
            m_mark->setObjectName(QStringLiteral("stepMark_") + mark);
            // Position 0 puts the new mark back in front of the label, where the deleted one
            // stood.
            m_layout->insertWidget(0, m_mark);
            m_markKind = mark;
        }
        m_label->setFonts(ui::textFont(textPx, step.done ? QFont::Normal : QFont::Medium),
                          ui::textFont(detailPx, QFont::Normal));
        m_label->setColors(step.done ? t.textSecondary : t.text, t.textMuted);
        m_label->setContent(step.label, step.detail);
        ui::setTextColor(m_elapsed, t.textMuted);
        const QString elapsed = stepText::rowElapsed(step, now);
        m_elapsed->setText(elapsed);
        // A hidden label takes no room, so the step text can use the full width.
        m_elapsed->setVisible(!elapsed.isEmpty());
    }

private:
    QHBoxLayout* m_layout;
    // Belongs to the row and is null until the first showStep.
    QWidget* m_mark = nullptr;
    QString m_markKind;
    FadingLine* m_label;
    QLabel* m_elapsed;
};

// Makes an empty icon box of fixed size; applyColors supplies the pixmap, since that depends on
// the theme.
QLabel* iconLabel(QWidget* parent, const QString& objectName) {
    auto* label = new ui::PlainLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setFixedSize(iconPx, iconPx);
    return label;
}

} // namespace

// Everything visible sits inside m_body, so hiding that one widget empties the panel. The
// initialisers use earlier members as parents, so the declaration order in the class matters:
// m_body before m_folded and m_unfolded, and those before their children.
ExecutionSteps::ExecutionSteps(QWidget* parent)
    : QWidget(parent)
    , m_body(new QWidget(this))
    , m_folded(new QWidget(m_body))
    , m_spinner(new BusyRing(markPx, 1.5, BusyRing::Tone::Muted, m_folded))
    , m_main(new FadingLine(m_folded))
    , m_trailing(new ui::PlainLabel(m_folded))
    , m_unfoldChevron(iconLabel(m_folded, QStringLiteral("stepsUnfold")))
    , m_unfolded(new QWidget(m_body))
    , m_sparkle(iconLabel(m_unfolded, QStringLiteral("stepsSparkle")))
    , m_heading(new ui::PlainLabel(QStringLiteral("Working on it"), m_unfolded))
    , m_count(new ui::PlainLabel(m_unfolded))
    , m_foldChevron(iconLabel(m_unfolded, QStringLiteral("stepsFold")))
    , m_earlier(new ui::PlainLabel(m_unfolded))
    , m_rows(new QVBoxLayout)
    , m_rowList(m_rows)
    , m_statusLine(new QWidget(m_unfolded))
    , m_dot(new PulsingDot(m_statusLine))
    , m_status(new FadingLine(m_statusLine)) {
    setObjectName(QStringLiteral("executionSteps"));
    setCursor(Qt::PointingHandCursor);
    // The tappable area shows a faint shade under the pointer; hover changes must repaint it.
    setAttribute(Qt::WA_Hover);
    m_body->setObjectName(QStringLiteral("stepsBody"));
    m_folded->setObjectName(QStringLiteral("stepsFolded"));
    m_main->setObjectName(QStringLiteral("stepsMain"));
    m_trailing->setObjectName(QStringLiteral("stepsTrailing"));
    m_trailing->setTextFormat(Qt::PlainText);
    m_unfolded->setObjectName(QStringLiteral("stepsUnfolded"));
    m_count->setObjectName(QStringLiteral("stepsCount"));
    m_statusLine->setObjectName(QStringLiteral("stepsStatusLine"));
    m_status->setObjectName(QStringLiteral("stepsStatus"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_body);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(insetPx, 8, insetPx, 8);
    body->setSpacing(0);
    body->addWidget(m_folded);
    body->addWidget(m_unfolded);

    auto* folded = new QHBoxLayout(m_folded);
    folded->setContentsMargins(0, 0, 0, 0);
    folded->setSpacing(markGapPx);
    folded->addWidget(m_spinner);
    folded->addWidget(m_main, 1);
    folded->addWidget(m_trailing);
    folded->addWidget(m_unfoldChevron);
    m_main->setFonts(ui::textFont(textPx, QFont::Medium), ui::textFont(detailPx, QFont::Normal));
    m_trailing->setFont(ui::textFont(detailPx, QFont::Normal));

    auto* unfolded = new QVBoxLayout(m_unfolded);
    unfolded->setContentsMargins(0, 0, 0, 0);
    unfolded->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(m_sparkle);
    header->addWidget(m_heading);
    header->addWidget(m_count);
    header->addStretch(1);
    header->addWidget(m_foldChevron);
    m_heading->setFont(ui::textFont(textPx, QFont::DemiBold));
    m_count->setFont(ui::textFont(detailPx, QFont::Normal));
    unfolded->addLayout(header);
    m_earlier->setObjectName(QStringLiteral("stepsEarlier"));
    m_earlier->setTextFormat(Qt::PlainText);
    m_earlier->setFont(ui::textFont(detailPx, QFont::Normal));
    m_earlier->hide();
    unfolded->addWidget(m_earlier);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // m_rows was created without a parent; adding it here hands it to the unfolded part's layout.
    unfolded->addLayout(m_rows);
    auto* status = new QHBoxLayout(m_statusLine);
    status->setContentsMargins(0, 2, 0, 0);
    status->setSpacing(8);
    status->addWidget(m_dot);
    status->addWidget(m_status, 1);
    m_status->setFonts(ui::textFont(detailPx, QFont::Normal), ui::textFont(detailPx, QFont::Normal));
    unfolded->addWidget(m_statusLine);

    // Both calls are needed: applyColors covers the fixed labels and icons, while the step rows
    // read their colours only when refresh fills them.
    ui::followTheme(this, [this] {
        applyColors();
        refresh(false);
    });
    applyColors();
    refresh(false);
}

// Stores the inputs before refreshing, because refresh reads only the members. The ticker is
// checked afterwards, as the start time may have appeared or gone.
void ExecutionSteps::setInputs(const QList<StepItem>& steps, const std::optional<QDateTime>& startedAt,
                               qint64 streamedChars) {
    m_steps = steps;
    m_startedAt = startedAt;
    m_streamedChars = streamedChars;
    refresh(true);
    syncTicker();
}

void ExecutionSteps::setMessage(const ChatMessage& message) {
    setInputs(message.steps, message.createdAt, message.streamedChars);
}

void ExecutionSteps::setExpanded(bool expanded) {
    if (expanded == m_expanded) return;
    m_expanded = expanded;
    refresh(false);
}

void ExecutionSteps::setTickInterval(int ms) {
    // Kept even without a timer, because syncTicker creates it later and reads the interval from
    // here.
    m_tickMs = ms;
    if (m_ticker) m_ticker->setInterval(ms);
}

bool ExecutionSteps::ticking() const {
    return m_ticker && m_ticker->isActive();
}

void ExecutionSteps::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the panel changes nothing, so a press can be taken back by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        setExpanded(!m_expanded);
}

void ExecutionSteps::showEvent(QShowEvent*) {
    // No ticks arrive while the panel is hidden, so its times are brought up to date before the
    // ticker resumes.
    refresh(false);
    syncTicker();
}

void ExecutionSteps::hideEvent(QHideEvent*) {
    // The widget already counts as not visible here, so this stops the timer.
    syncTicker();
}

void ExecutionSteps::paintEvent(QPaintEvent*) {
    // An empty panel hides its body and must not show a hover shade either.
    if (!underMouse() || !m_body->isVisible()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor hover = KeltoThemeX::tokens().text;
    hover.setAlphaF(0.04f);
    painter.setBrush(hover);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

// Keeps one rule: the timer runs only while there is a start time and the panel is visible. It is
// safe to call repeatedly, and the timer is created the first time it is wanted.
void ExecutionSteps::syncTicker() {
    const bool wanted = m_startedAt.has_value() && isVisible();
    if (!wanted) {
        if (m_ticker) m_ticker->stop();
        return;
    }
    if (!m_ticker) {
        m_ticker = new QTimer(this);
        connect(m_ticker, &QTimer::timeout, this, [this] {
            if (isVisible()) refresh(false);
        });
    }
    // Setting the interval of a running timer begins its wait again, so the next tick comes a full
    // interval after the latest update.
    m_ticker->setInterval(m_tickMs);
    if (!m_ticker->isActive()) m_ticker->start();
}

void ExecutionSteps::applyColors() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    m_main->setColors(t.text, t.textMuted);
    m_status->setColors(t.textMuted, t.textMuted);
    ui::setTextColor(m_trailing, t.textMuted);
    ui::setTextColor(m_heading, t.text);
    ui::setTextColor(m_count, t.textMuted);
    ui::setTextColor(m_earlier, t.textMuted);
    // The pixmaps carry their colour, so they are made again here rather than recoloured.
    m_unfoldChevron->setPixmap(ui::icon(QStringLiteral("expand_more"), t.textMuted, iconPx).pixmap(iconPx));
    m_foldChevron->setPixmap(ui::icon(QStringLiteral("expand_less"), t.textMuted, iconPx).pixmap(iconPx));
    m_sparkle->setPixmap(ui::icon(QStringLiteral("auto_awesome"), t.accent, iconPx).pixmap(iconPx));
    // The member is declared as a plain QWidget; the constructor always puts a PulsingDot there,
    // which makes the cast valid.
    static_cast<PulsingDot*>(m_dot)->setColor(t.accent);
}

// Rebuilds the texts of both the folded and the unfolded view, whichever is showing, so switching
// between them finds current content. `animate` only permits a fade; the folded line must also
// have a new key.
void ExecutionSteps::refresh(bool animate) {
    // A start time alone is enough to show the panel, with a phase in place of a step.
    const bool empty = m_steps.isEmpty() && !m_startedAt;
    m_body->setVisible(!empty);
    if (empty) return;
    const QDateTime now = Clock::now();
    const QList<StepItem> ordered = sortStepsForDisplay(m_steps);
    m_folded->setVisible(!m_expanded);
    m_unfolded->setVisible(m_expanded);

    const std::optional<StepItem> current = stepText::currentStep(ordered);
    const QString key = stepText::foldedKey(current, m_steps.size());
    const bool changed = key != m_foldedKey;
    // Stored on quiet refreshes too, so a change already shown without a fade does not fade in
    // later.
    m_foldedKey = key;
    if (current)
        m_main->setContent(current->label, current->detail, animate && changed);
    else
        m_main->setContent(stepText::phase(stepText::elapsedMs(m_startedAt, now)), {}, animate && changed);
    const QString trailing = stepText::foldedTrailing(m_startedAt, m_steps.size(), now);
    m_trailing->setText(trailing);
    m_trailing->setVisible(!trailing.isEmpty());

    m_count->setText(stepText::doneOfAll(m_steps));
    m_count->setVisible(!m_steps.isEmpty());
    refreshRows(ordered, now);
    m_statusLine->setVisible(m_startedAt.has_value());
    if (m_startedAt)
        m_status->setContent(stepText::statusLine(*m_startedAt, m_streamedChars, m_steps.size(), now));
}

void ExecutionSteps::refreshRows(const QList<StepItem>& ordered, const QDateTime& now) {
    // The latest steps are shown; the earlier ones are counted above them.
    const qsizetype shown = std::min(ordered.size(), qsizetype(maxRows));
    // Index of the first step shown. With 60 steps and maxRows 50, shown is 50 and first is 10:
    // the line above counts 10 earlier steps and the rows show ordered[10] to ordered[59]. With 50
    // or fewer, first is 0 and that line is hidden.
    const qsizetype first = ordered.size() - shown;
    m_earlier->setText(cards::moreText(first));
    m_earlier->setVisible(first > 0);
    m_rowList.syncFill(
        KeyedRows::indexKeys(shown), [this](const QString&) { return new Row(m_unfolded); },
        [&](Row* row, const QString& key) { row->showStep(ordered[first + key.toInt()], now); });
}
