#include "SettingsWindow.h"

#include "models/KeyCombination.h"
#include "state/AppState.h"
#include "ui/Navigator.h"
#include "ui/PageFrame.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Darkens the window behind a dialog: black at 55 % opacity.
class Veil : public QWidget {
public:
    explicit Veil(QWidget* window)
        : QWidget(window) {
        setObjectName(QStringLiteral("veil"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(window->rect());
        show();
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, qRound(0.55 * 255)));
    }
};

QString text(const Json& map, const char* key) {
    if (!map.is_object() || !map.contains(key) || !map[key].is_string()) return {};
    return QString::fromStdString(map[key].get<std::string>());
}

// Runs `dialog` over a veil of its parent window; `done` follows its closing.
void openOverVeil(QDialog* dialog, QWidget* window, std::function<void()> done) {
    auto* veil = new Veil(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, veil,
                     [veil = QPointer<QWidget>(veil), done = std::move(done)] {
                         delete veil.data();
                         if (done) done();
                     });
    dialog->open();
}

} // namespace

SettingsWindow::SettingsWindow(AppState*, const QString& section, QWidget* parent)
    : QDialog(parent)
    , m_section(section) {
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(QStringLiteral("Settings"));
    auto* layout = new QVBoxLayout(this);
    auto* shown = new QLabel(section, this);
    shown->setObjectName(QStringLiteral("settingsSection"));
    layout->addWidget(shown);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void showSettings(QWidget* context, AppState* state, const QString& section, std::function<void()> done) {
    QWidget* window = context->window();
    if (window->width() >= SettingsWindow::dialogMinWidth) {
        openOverVeil(new SettingsWindow(state, section, window), window, std::move(done));
        return;
    }
    auto* page = new PageFrame(QStringLiteral("Settings"));
    page->setObjectName(QStringLiteral("settingsPage"));
    auto* shown = new QLabel(section, page);
    shown->setObjectName(QStringLiteral("settingsSection"));
    page->body()->addWidget(shown);
    page->body()->addStretch();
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
    openOverVeil(dialog, window, std::move(done));
}
