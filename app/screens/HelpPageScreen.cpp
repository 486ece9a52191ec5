/*
 * Shows one help page by its slug, as a stack of three pages: a busy ring, an error text and the
 * scrolled markdown. The first show starts the loader; each change it signals fills the title and
 * text if a record is ready, and refresh() then picks the page from the loader's state.
 */
#include "HelpPageScreen.h"

#include "screens/conversation/MarkdownView.h"
#include "state/AppState.h"
#include "state/SupportCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Fonts.h"
#include "ui/Navigator.h"
#include "ui/PlainLabel.h"
#include "ui/ScrollPage.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// These values are the indexes in the stack, so the widgets must be inserted in the same order.
enum PageIndex { ringPage, errorPage, textPage };

} // namespace

HelpPageScreen::HelpPageScreen(AppState& state, const QString& slug, QWidget* parent)
    : PageFrame(QString(), parent)
    , m_state(state)
    , m_slug(slug)
    , m_loader(new Loader<HelpPage>(
          [this](QObject* context, Loader<HelpPage>::Done done) {
              // Runs at each load, not here, and reads the slug from the member then.
              support::loadHelpPage(m_state, m_slug, context, std::move(done));
          },
          this)) {
    setObjectName(QStringLiteral("helpPage"));
    m_pages = new QStackedWidget(this);

    auto* ring = new QWidget(m_pages);
    auto* ringBox = new QGridLayout(ring);
    auto* busy = new BusyRing(28, ring);
    busy->setObjectName(QStringLiteral("helpRing"));
    ringBox->addWidget(busy, 0, 0, Qt::AlignCenter);

    auto* error = new QWidget(m_pages);
    auto* errorBox = new QGridLayout(error);
    errorBox->setContentsMargins(padding, padding, padding, padding);
    m_errorView = new ui::PlainLabel(error);
    m_errorView->setObjectName(QStringLiteral("helpError"));
    // The failure text is shown literally, so characters that look like markup are not
    // interpreted.
    m_errorView->setTextFormat(Qt::PlainText);
    m_errorView->setWordWrap(true);
    m_errorView->setAlignment(Qt::AlignCenter);
    m_errorView->setFont(ui::textFont(15));
    errorBox->addWidget(m_errorView, 0, 0, Qt::AlignCenter);

    const ui::ScrollPage sheet = ui::scrollPage(QStringLiteral("helpScroll"), m_pages);
    QScrollArea* scroll = sheet.scroll;
    sheet.column->setContentsMargins(padding, padding, padding, padding);
    m_view = new MarkdownView(state, MarkdownStyle::page(), sheet.content);
    m_view->setObjectName(QStringLiteral("helpMarkdown"));
    m_view->setMaximumWidth(columnWidth);
    // Wider than the text's measure, the room is shared on both sides.
    auto* row = new QHBoxLayout;
    row->addStretch();
    // The factor 1 gives the view the whole width until columnWidth stops it; only then do the
    // side stretches grow.
    row->addWidget(m_view, 1);
    row->addStretch();
    sheet.column->addLayout(row);

    m_pages->insertWidget(ringPage, ring);
    m_pages->insertWidget(errorPage, error);
    m_pages->insertWidget(textPage, scroll);
    body()->addWidget(m_pages);

    ui::followTheme(this, &HelpPageScreen::restyle);
    // Colours the error text for the current theme, without waiting for a theme change.
    restyle();
    connect(m_loader, &LoaderBase::changed, this, [this] {
        // Title and text are set before refresh() turns to the text page, so it does not appear
        // with old content. While loading or after a failure they are left alone.
        if (const std::optional<HelpPage>& page = m_loader->record(); page && m_loader->status().ready()) {
            setTitle(page->title.value_or(QString()));
            m_view->setMarkdown(page->markdown, MarkdownView::Build::endFirst);
        }
        refresh();
    });
    // Chooses the page to show before the first load has started.
    refresh();
}

void HelpPageScreen::showEvent(QShowEvent* event) {
    PageFrame::showEvent(event);
    // std::exchange returns the old flag, so only the first show loads; coming back to the screen
    // later keeps what is there.
    if (!std::exchange(m_started, true)) m_loader->reload();
}

std::optional<QString> HelpPageScreen::error() const {
    // Both are checked because the failure is dereferenced below; a failed status without one
    // counts as no error here.
    if (!m_loader->status().failed() || !m_loader->failure()) return std::nullopt;
    return ui::errText(*m_loader->failure());
}

void HelpPageScreen::refresh() {
    const std::optional<QString> failure = error();
    // An error wins over a loaded page, and the ring is what remains when there is neither.
    m_pages->setCurrentIndex(failure ? errorPage : loaded() ? textPage : ringPage);
    m_errorView->setText(failure.value_or(QString()));
}

void HelpPageScreen::restyle() {
    ui::setTextColor(m_errorView, KeltoThemeX::tokens().danger);
}

void openHelpPage(QWidget* context, AppState& state, const QString& slug) {
    // Checked before the screen is created, since without a context there is no navigator to push
    // it to.
    if (!context) return;
    Navigator::push(context, new HelpPageScreen(state, slug));
}
