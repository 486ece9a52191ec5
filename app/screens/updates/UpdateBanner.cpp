/*
 * Shows an available update as a strip with one of three details under its title: an error, the
 * progress or the notes. With an AppState, its changes arrive through the binding as an
 * UpdateViewState for refresh(), and the buttons act on that state. Without one, the owner calls
 * refresh() and listens to the two signals. Colours are set apart from content, and the texts are
 * cut again whenever the width may have changed.
 */
#include "UpdateBanner.h"

#include "state/AppState.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"
#include "ui/ViewBinding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

constexpr int iconSize = 20;

// The banner's title.
QString label(const AppUpdate& update) {
    // The version brings its own trailing space, so an empty one leaves a single space before "is
    // ready."
    return QStringLiteral("Morvik AI ") +
           (update.version.isEmpty() ? QString() : update.version + QLatin1Char(' ')) +
           QStringLiteral("is ready.");
}

// The install button's text.
QString action() {
    return QStringLiteral("Update now");
}

// `text` laid out in at most `lines` lines of `width`, the last one cut with an ellipsis when
// the text goes on.
QString elideToLines(const QString& text, const QFont& font, int width, int lines) {
    // Without a width there is nothing to break against, so the text goes back whole.
    if (width <= 0) return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList kept;
    int start = 0;
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // After the loop this is the start of the last permitted line. Earlier lines are kept as
        // they are; the last is not, since it may need an ellipsis.
        start = line.textStart();
        if (i < lines - 1) kept << text.mid(start, line.textLength());
    }
    // One more line is asked for only to learn whether text remains. With a limit of 2, a text of
    // three lines gives a valid line here and one of two lines does not.
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    if (!more) return text;
    // The rest, from the last permitted line to the end, is made a single line by turning line
    // breaks into spaces, then cut to the width. The parts are joined without a separator; word
    // wrap in the label breaks them again.
    kept << QFontMetrics(font).elidedText(text.mid(start).simplified(), Qt::ElideRight, width);
    return kept.join(QString());
}

} // namespace

UpdateBanner::UpdateBanner(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("updateBanner"));
    auto* row = new QHBoxLayout(this);
    // The bottom margin has one pixel more, for the accent line drawn by paintEvent().
    row->setContentsMargins(16, 10, 16, 11);
    row->setSpacing(12);

    m_icon = new ui::PlainLabel(this);
    m_icon->setObjectName(QStringLiteral("updateBannerIcon"));
    m_icon->setFixedSize(iconSize, iconSize);
    row->addWidget(m_icon);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    m_title = new ui::PlainLabel(this);
    m_title->setObjectName(QStringLiteral("updateBannerTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(ui::textFont(14, QFont::DemiBold));
    column->addWidget(m_title);

    m_error = new ui::PlainLabel(this);
    m_error->setObjectName(QStringLiteral("updateBannerError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setFont(ui::textFont(13));
    m_error->setWordWrap(true);
    // The text must not set the label's width: the label takes what the row leaves, and
    // elideTexts() cuts to that. The notes below do the same.
    m_error->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_error);

    // The bar and the percentage share one widget, so refresh() shows or hides them together.
    m_progressRow = new QWidget(this);
    auto* progress = new QHBoxLayout(m_progressRow);
    progress->setContentsMargins(0, 0, 0, 0);
    m_bar = new QProgressBar(m_progressRow);
    m_bar->setObjectName(QStringLiteral("updateBannerProgress"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(4);
    m_percent = new ui::PlainLabel(m_progressRow);
    m_percent->setObjectName(QStringLiteral("updateBannerPercent"));
    m_percent->setFont(ui::textFont(13));
    progress->addWidget(m_bar, 1);
    progress->addWidget(m_percent);
    column->addWidget(m_progressRow);

    m_notes = new ui::PlainLabel(this);
    m_notes->setObjectName(QStringLiteral("updateBannerNotes"));
    m_notes->setTextFormat(Qt::PlainText);
    m_notes->setFont(ui::textFont(13));
    m_notes->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_notes);
    row->addLayout(column, 1);

    m_later = new QPushButton(QStringLiteral("Later"), this);
    m_later->setObjectName(QStringLiteral("updateLater"));
    m_later->setFlat(true);
    m_later->setFont(ui::textFont(13, QFont::Medium));
    row->addWidget(m_later);
    m_install = new QPushButton(action(), this);
    m_install->setObjectName(QStringLiteral("updateInstall"));
    m_install->setDefault(true);
    row->addWidget(m_install);

    // The signal goes out first, so directly connected listeners run before the state drops the
    // offer. m_state is null when the banner was built without a state.
    connect(m_later, &QPushButton::clicked, this, [this] {
        Q_EMIT laterClicked();
        if (m_state) m_state->dismissUpdate();
    });
    connect(m_install, &QPushButton::clicked, this, [this] {
        Q_EMIT installClicked();
        if (m_state) m_state->installUpdate();
    });
    ui::followTheme(this, &UpdateBanner::applyColors);
    applyColors();

    // Stays hidden until refresh() gets a view that has something to show.
    hide();
}

UpdateBanner::UpdateBanner(AppState& state, QWidget* parent)
    : UpdateBanner(parent) {
    // Must be set before the first refresh below, which reads through this pointer.
    m_state = &state;
    // Hidden while there is nothing to offer: only a refresh can show it again.
    auto* binding = new ViewBinding(this, [this] { refresh(UpdateViewState::read(*m_state)); });
    binding->setHidesItself(true);
    binding->followChanges(m_state, &AppState::changed, AppState::Change::update);
    refresh(UpdateViewState::read(*m_state));
}

void UpdateBanner::refresh(const UpdateViewState& view) {
    if (m_shown == view) return;
    m_shown = view;
    // Leaves before the update is dereferenced below; that code relies on bannerShown() being true
    // only when there is an update.
    if (!view.bannerShown()) {
        hide();
        return;
    }
    const bool installing = view.installing();
    m_title->setText(label(*view.update));
    // An error takes precedence over the progress, and the progress over the notes. Empty notes
    // leave just the title.
    m_error->setVisible(view.error.has_value());
    m_progressRow->setVisible(!view.error && installing);
    m_notes->setVisible(!view.error && !installing && !view.update->notes.isEmpty());
    if (installing) {
        // An empty range makes the bar move without a value: nothing has arrived yet.
        const double progress = *view.progress;
        m_bar->setRange(0, progress == 0 ? 0 : 1000);
        // The bar counts in thousandths: a progress of 0.25 stands at 250 of 1000.
        m_bar->setValue(qRound(progress * 1000));
        m_percent->setText(UpdateViewState::percent(progress));
    }
    // While installing there is nothing to put off, and the disabled button keeps a second install
    // from being started.
    m_later->setVisible(!installing);
    m_install->setText(installing ? QStringLiteral("Updating\u2026") : action());
    m_install->setEnabled(!installing);
    // Cuts for the present width; showEvent() does it again, as a hidden banner may not have its
    // final layout yet.
    elideTexts();
    show();
}

void UpdateBanner::elideTexts() {
    if (!m_shown || !m_shown->update) return;
    const int width = m_notes->width();
    // Both texts are cut from the view, not from the labels, so a wider banner shows more again.
    // Notes get one line, an error up to two.
    m_notes->setText(m_notes->fontMetrics().elidedText(m_shown->update->notes, Qt::ElideRight, width));
    m_error->setText(elideToLines(m_shown->error.value_or(QString()), m_error->font(), m_error->width(), 2));
}

void UpdateBanner::applyColors() {
    const auto& t = KeltoThemeX::tokens();
    // The icon's colour is baked into its pixmap, so a theme change needs a new one.
    m_icon->setPixmap(
        ui::iconPixmap(QStringLiteral("rocket_launch"), t.accent, iconSize, devicePixelRatioF()));
    ui::tint(m_title, QPalette::WindowText, t.text);
    // The bare danger colour falls short of body-text contrast on the banner's tint.
    ui::tint(m_error, QPalette::WindowText, contrast::textTone(t, t.danger));
    ui::tint(m_notes, QPalette::WindowText, t.textSecondary);
    ui::tint(m_percent, QPalette::WindowText, t.textSecondary);
    ui::tint(m_bar, QPalette::Highlight, t.accent);
    ui::tint(m_later, QPalette::ButtonText, t.accent);
    // On the banner's tint: a disabled button's fill is mixed over it.
    ui::fillButton(m_install, t.accent, t.accentSoft);
    update();
}

void UpdateBanner::paintEvent(QPaintEvent*) {
    const auto& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.fillRect(rect(), t.accentSoft);
    p.fillRect(QRect(0, height() - 1, width(), 1), t.accent);
}

void UpdateBanner::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The cuts depend on the labels' widths, which follow the banner's.
    elideTexts();
}

void UpdateBanner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    elideTexts();
}
