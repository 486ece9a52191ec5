#include "SettingsWindow.h"

#include "models/KeyCombination.h"
#include "settings/SettingsDialog.h"
#include "state/AppState.h"
#include "ui/Dialogs.h"
#include "ui/Navigator.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString text(const Json& map, const char* key) {
    if (!map.is_object() || !map.contains(key) || !map[key].is_string()) return {};
    return QString::fromStdString(map[key].get<std::string>());
}

// Runs `dialog` over the window's veil; `done` follows its closing.
void openOverVeil(QDialog* dialog, std::function<void()> done) {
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
    if (parent) setFixedSize(SettingsDialog::dialogSize(parent->window()->size()));
}

QString SettingsWindow::section() const {
    return m_view->section();
}

void showSettings(QWidget* context, AppState* state, const QString& section, std::function<void()> done) {
    QWidget* window = context->window();
    if (window->width() >= SettingsDialog::dialogMinWidth) {
        openOverVeil(new SettingsWindow(*state, section, window), std::move(done));
        return;
    }
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("settingsPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new SettingsDialog(*state, section, true, page);
    layout->addWidget(view);
    QObject::connect(view, &SettingsDialog::closeRequested, page, [page] { Navigator::pop(page); });
    Navigator::push(context, page, std::move(done));
}

void showShortcutsDialog(QWidget* context, AppState* state, std::function<void()> done) {
    QWidget* window = context->window();
    auto* dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("shortcutsDialog"));
    dialog->setWindowTitle(QStringLiteral("Keyboard shortcuts"));
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(QStringLiteral("Keyboard shortcuts"), dialog);
    layout->addWidget(title);
    auto* rows = new QFormLayout;
    const Json shortcuts = state->shortcuts();
    for (const auto& [id, entry] : shortcuts.items()) {
        QString name = text(entry, "title");
        if (name.isEmpty()) name = QString::fromStdString(id);
        rows->addRow(name, new QLabel(shortcutLabel(text(entry, "keys")), dialog));
    }
    layout->addLayout(rows);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    openOverVeil(dialog, std::move(done));
}
