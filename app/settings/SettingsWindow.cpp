/*
 * Opens the settings, pages above them and the shortcuts dialog over the window that holds the
 * caller. A wide window gets a SettingsWindow, which is a dialog around a SettingsDialog view; a
 * narrower one gets the same kind of view inside a page pushed with the Navigator. The wrapper
 * decides what the view's closeRequested means: reject for the dialog, pop for the page.
 * pushOverSettings tells the two cases apart again by whether its widget's window is a dialog.
 */
#include "SettingsWindow.h"

#include "settings/SettingsDialog.h"
#include "settings/sections/KeyboardSection.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Navigator.h"
#include "ui/PageFrame.h"
#include "ui/PlainLabel.h"
#include "ui/RoundedFrame.h"
#include "ui/ScrollPage.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Runs `dialog` over the window's veil; `done` follows its closing.
void openOverVeil(QDialog* dialog, std::function<void()> done) {
    // The dialog's result is dropped, so `done` runs the same way for accept and reject. The test
    // is needed because calling an empty std::function throws.
    ui::openDialog(dialog, [done = std::move(done)](int) {
        if (done) done();
    });
}

} // namespace

SettingsWindow::SettingsWindow(AppState& state, const QString& section, QWidget* parent)
    : QDialog(parent)
    , m_view(new SettingsDialog(state, section, false, this)) {
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(QStringLiteral("Settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &SettingsDialog::closeRequested, this, &QDialog::reject);
    // A rounded frame clips the panes to its corners.
    new RoundedFrame(this, cornerRadius);
    // The size is taken from the parent's window once, here, and then fixed. Without a parent the
    // layout decides the size.
    if (parent) setFixedSize(SettingsDialog::dialogSize(parent->window()->size()));
}

QString SettingsWindow::section() const {
    return m_view->section();
}

void showSettings(QWidget* context, AppState& state, const QString& section, std::function<void()> done) {
    QWidget* window = context->window();
    // A window exactly dialogMinWidth wide still gets the dialog.
    if (window->width() >= SettingsDialog::dialogMinWidth) {
        openOverVeil(new SettingsWindow(state, section, window), std::move(done));
        return;
    }
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("settingsPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new SettingsDialog(state, section, true, page);
    layout->addWidget(view);
    // With `page` as the context object the connection ends when the page is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(view, &SettingsDialog::closeRequested, page, [page] { Navigator::pop(page); });
    Navigator::push(context, page, std::move(done));
}

void pushOverSettings(QWidget* from, QWidget* page) {
    // When the settings are a dialog, the window of `from` is that QDialog. A failed cast
    // therefore means an ordinary window, where a plain push is enough.
    auto* dialog = qobject_cast<QDialog*>(from->window());
    if (!dialog) {
        Navigator::push(from, page);
        return;
    }
    // A dialog without a parent has no window behind it to cover, so the holder then takes the
    // dialog's own area.
    QWidget* main = dialog->parentWidget() ? dialog->parentWidget()->window() : dialog;
    auto* host = new QDialog(dialog, Qt::Dialog | Qt::FramelessWindowHint);
    host->setObjectName(QStringLiteral("settingsPageHost"));
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* stack = new QStackedWidget(host);
    stack->setObjectName(QLatin1String(Navigator::stackName));
    layout->addWidget(stack);
    stack->addWidget(page);
    // Only a PageFrame is wired to close the holder; for another kind of page there is still
    // QDialog's own handling of Escape.
    if (auto* frame = qobject_cast<PageFrame*>(page))
        QObject::connect(frame, &PageFrame::backRequested, host, &QDialog::reject);
    // The holder is a top-level window placed in screen coordinates, so the main window's inner
    // corner is mapped to the screen first.
    host->setGeometry(QRect(main->mapToGlobal(QPoint(0, 0)), main->size()));
    ui::openDialog(host);
    page->setFocus();
}

QDialog* makeShortcutsDialog(AppState& state, QWidget* parent) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("shortcutsDialog"));
    dialog->setWindowTitle(QStringLiteral("Keyboard shortcuts"));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The title centred in the width the close button leaves.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 14, 12, 6);
    header->addSpacing(IconButton::side);
    auto* title = new ui::PlainLabel(QStringLiteral("Keyboard shortcuts"), dialog);
    title->setObjectName(QStringLiteral("shortcutsTitle"));
    title->setFont(ui::textFont(18, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    header->addWidget(title, 1);
    auto* close = new IconButton(QStringLiteral("shortcutsClose"), QStringLiteral("close"),
                                 QStringLiteral("Close"), dialog);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    header->addWidget(close);
    layout->addLayout(header);

    const ui::ScrollPage page = ui::scrollPage(QStringLiteral("shortcutsScroll"), dialog);
    page.column->setContentsMargins(24, 0, 24, 24);
    page.column->addWidget(new KeyboardSection(state, true, page.content));
    layout->addWidget(page.scroll, 1);

    const auto restyle = [title] { ui::setTextColor(title, KeltoThemeX::tokens().text); };
    ui::followTheme(title, restyle);
    restyle();
    dialog->setMaximumSize(shortcutsMaxSize);
    return dialog;
}

void showShortcutsDialog(QWidget* context, AppState& state, std::function<void()> done) {
    QWidget* window = context->window();
    QDialog* dialog = makeShortcutsDialog(state, window);
    // Each side is bounded by itself: a window of 600 by 900 leaves 552 by 852, which becomes 552
    // by 720.
    dialog->resize(shortcutsMaxSize.boundedTo(window->size() - QSize(48, 48)));
    openOverVeil(dialog, std::move(done));
}
