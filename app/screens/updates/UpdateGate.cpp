/*
 * Wraps a page and lays a nearly opaque layer over it while the held update is a required one.
 * View states arrive through refresh(), called directly or, after follow(), by a binding that
 * reads the state again when its update changes. refresh() disables the page, fills the column and
 * shows the layer, or undoes the covering. The layer sits in no layout, so refresh() and
 * resizeEvent() size it by hand. applyColors() is separate, because the theme can change without
 * any new view state.
 */
#include "UpdateGate.h"

#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"
#include "ui/ViewBinding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int columnWidth = 420;
constexpr int badgeSize = 72;

constexpr int badgeIconSize = 34;

// The page's background nearly opaque over everything; every click and wheel stops here.
class Layer : public QWidget {
public:
    explicit Layer(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("updateGateLayer"));
        // Labels in the column ignore clicks, which then climb from parent to parent. The handlers
        // below accept presses, releases and double clicks; this attribute also stops the mouse
        // events they do not handle, such as moves, from climbing to the gate.
        setAttribute(Qt::WA_NoMousePropagation);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Read at each paint, so a theme change needs no more than the update() in applyColors().
        QColor bg = KeltoThemeX::tokens().bg;
        bg.setAlphaF(0.97f);
        QPainter(this).fillRect(rect(), bg);
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }
};

// A rounded box of the secondary surface behind the notes.
class NotesBox : public ui::PlainLabel {
public:
    explicit NotesBox(QWidget* parent)
        : ui::PlainLabel(parent) {
        setObjectName(QStringLiteral("updateGateNotes"));
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        // Keeps the text clear of the rounded corners that paintEvent() draws.
        setMargin(14);
        setFont(ui::textFont(14));
    }

protected:
    // The inner scope ends the painter before QLabel::paintEvent() starts its own; a widget takes
    // one active painter at a time. The box is painted first so that the text lands on top of it.
    void paintEvent(QPaintEvent* e) override {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(KeltoThemeX::tokens().surfaceAlt);
            p.drawRoundedRect(QRectF(rect()), 12, 12);
        }
        QLabel::paintEvent(e);
    }
};

// The round accent-tinted badge with the update glyph.
class Badge : public ui::PlainLabel {
public:
    explicit Badge(QWidget* parent)
        : ui::PlainLabel(parent) {
        setObjectName(QStringLiteral("updateGateBadge"));
        setFixedSize(badgeSize, badgeSize);
        setAlignment(Qt::AlignCenter);
    }

protected:
    // Same order as in NotesBox: the disc first, its painter closed, then the label's own painting
    // puts the glyph over it.
    void paintEvent(QPaintEvent* e) override {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(KeltoThemeX::tokens().accentSoft);
            p.drawEllipse(QRectF(rect()));
        }
        QLabel::paintEvent(e);
    }
};

// For version "2.1" the second sentence reads "Version 2.1 takes a minute to install."; with an
// empty version it reads "The new version takes a minute to install."
QString gateText(const AppUpdate& update) {
    return QStringLiteral("This version of Morvik AI is no longer supported. ") +
           (update.version.isEmpty() ? QStringLiteral("The new version")
                                     : QStringLiteral("Version ") + update.version) +
           QStringLiteral(" takes a minute to install.");
}

} // namespace

// A null page is replaced by an empty widget, so m_page can be used without a check everywhere
// else. Adding it to the layout makes it a child of the gate, which from then on owns it.
UpdateGate::UpdateGate(QWidget* page, QWidget* parent)
    : QWidget(parent)
    , m_page(page ? page : new QWidget) {
    setObjectName(QStringLiteral("updateGate"));
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_page);

    // A child of the gate but not part of pageLayout: in the layout it would share the space with
    // the page instead of covering it.
    m_layer = new Layer(this);
    auto* outer = new QVBoxLayout(m_layer);
    outer->addStretch();
    auto* column = new QWidget(m_layer);
    // A cap rather than a fixed width, so in a narrow window the column shrinks and its texts wrap
    // earlier.
    column->setMaximumWidth(columnWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* items = new QVBoxLayout(column);
    items->setSpacing(14);
    // Centred by stretches rather than alignment: an aligned widget gets its size hint's width
    // and loses height-for-width, which cut the wrapped notes short.
    auto* centre = new QHBoxLayout;
    centre->addStretch();
    centre->addWidget(column);
    centre->addStretch();
    outer->addLayout(centre);
    outer->addStretch();

    m_badge = new Badge(column);
    items->addWidget(m_badge, 0, Qt::AlignHCenter);
    m_heading = new ui::PlainLabel(QStringLiteral("Update required"), column);
    m_heading->setObjectName(QStringLiteral("updateGateHeading"));
    m_heading->setFont(ui::textFont(22, QFont::Bold));
    items->addWidget(m_heading, 0, Qt::AlignHCenter);
    m_text = new ui::PlainLabel(column);
    m_text->setObjectName(QStringLiteral("updateGateText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(ui::textFont(15));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    items->addWidget(m_text);
    m_notes = new NotesBox(column);
    items->addWidget(m_notes);

    m_install = new QPushButton(QStringLiteral("Update now"), column);
    m_install->setObjectName(QStringLiteral("updateInstall"));
    m_install->setDefault(true);
    m_install->setFont(ui::textFont(14, QFont::Medium));
    items->addWidget(m_install);
    m_bar = new QProgressBar(column);
    m_bar->setObjectName(QStringLiteral("updateGateProgress"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    items->addWidget(m_bar);
    m_progressText = new ui::PlainLabel(column);
    m_progressText->setObjectName(QStringLiteral("updateGateProgressText"));
    m_progressText->setFont(ui::textFont(13));
    m_progressText->setAlignment(Qt::AlignCenter);
    items->addWidget(m_progressText);
    m_error = new ui::PlainLabel(column);
    m_error->setObjectName(QStringLiteral("updateGateError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setFont(ui::textFont(14));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    items->addWidget(m_error);

    // The signal goes out with or without a state; the installation itself is started only once
    // follow() has supplied one, so in a gallery a click does no more than emit.
    connect(m_install, &QPushButton::clicked, this, [this] {
        Q_EMIT installClicked();
        if (m_state) m_state->installUpdate();
    });
    ui::followTheme(this, &UpdateGate::applyColors);
    // Has to come after all the widgets above are made, since applyColors() uses the badge, the
    // labels, the bar, the button and the layer without null checks.
    applyColors();

    m_layer->hide();
}

// The first state wins: a later call returns at once, so there is one binding at most. Only the
// address is kept, so the state must outlive the gate.
void UpdateGate::follow(AppState& state) {
    if (m_state) return;
    m_state = &state;
    auto* binding = new ViewBinding(this, [this] { refresh(UpdateViewState::read(*m_state)); });
    binding->followChanges(m_state, &AppState::changed, AppState::Change::update);
    // Shows an update that was announced before the gate began to follow, without waiting for the
    // next change.
    refresh(UpdateViewState::read(*m_state));
}

void UpdateGate::refresh(const UpdateViewState& view) {
    // An unset m_shown equals no view, so the first call gets through. Later equal views stop
    // here, which also keeps repeated notices from pulling the focus back to the button.
    if (m_shown == view) return;
    m_shown = view;
    const bool covered = view.gateShown();
    // Keys and focus may not reach the page underneath either.
    m_page->setEnabled(!covered);
    // The texts of the last required update stay in the hidden widgets; they are set again below
    // before the layer is next shown.
    if (!covered) {
        m_layer->hide();
        return;
    }
    // gateShown() is true just when an update is held, so this dereference needs no check of its
    // own.
    const AppUpdate& update = *view.update;
    const bool installing = view.installing();
    m_text->setText(gateText(update));
    m_notes->setText(update.notes);
    m_notes->setVisible(!update.notes.isEmpty());
    // The button and the progress widgets take turns: while an installation runs there is nothing
    // to press, and after a failure the button is back for another try.
    m_install->setVisible(!installing);
    m_bar->setVisible(installing);
    m_progressText->setVisible(installing);
    if (installing) {
        const double progress = *view.progress;
        // A range of 0 to 0 turns QProgressBar into a busy indicator, used until the first
        // progress arrives. After that the scale is 1000 steps: 0.427 sets the bar to 427, while
        // the text below says "43%".
        m_bar->setRange(0, progress == 0 ? 0 : 1000);
        m_bar->setValue(qRound(progress * 1000));
        m_progressText->setText(QStringLiteral("Downloading ") + UpdateViewState::percent(progress) +
                                QStringLiteral(" \u2014 Morvik AI restarts by itself"));
    }
    // No error also clears the text of an earlier failure.
    m_error->setText(view.error.value_or(QString()));
    m_error->setVisible(view.error.has_value());
    // Sized before it is shown, so it appears already covering the whole gate.
    m_layer->setGeometry(rect());
    m_layer->show();
    m_layer->raise();
    // isVisible() is false during an installation and also while the gate itself is not on screen;
    // the focus is left alone in both cases.
    if (m_install->isVisible()) m_install->setFocus();
}

void UpdateGate::applyColors() {
    const auto& t = KeltoThemeX::tokens();
    // The glyph is drawn into a pixmap in the accent colour, so a new theme needs a new pixmap and
    // not just a palette change.
    m_badge->setPixmap(
        ui::iconPixmap(QStringLiteral("system_update"), t.accent, badgeIconSize, devicePixelRatioF()));
    ui::tint(m_heading, QPalette::WindowText, t.text);
    ui::tint(m_text, QPalette::WindowText, t.textSecondary);
    ui::tint(m_notes, QPalette::WindowText, t.text);
    ui::tint(m_bar, QPalette::Highlight, t.accent);
    ui::tint(m_progressText, QPalette::WindowText, t.textMuted);
    ui::tint(m_error, QPalette::WindowText, t.danger);
    ui::fillButton(m_install, t.accent, t.bg, QStringLiteral("download"));
    m_layer->update();
}

void UpdateGate::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Done while the layer is hidden too, so its size is right whenever it appears.
    m_layer->setGeometry(rect());
}
