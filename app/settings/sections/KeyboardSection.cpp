/*
 * Shows the keyboard shortcuts of the catalogue's table, switches them on or off and records new
 * key combinations. refresh turns the JSON table into Entry values and syncs one row per shortcut
 * into the two groups. A tap on a row's chip opens KeyCaptureDialog, and rebind saves what it
 * recorded through saveShortcut; the switch saves by the same path. The save handlers leave the
 * rows alone: those change when refresh runs again and finds a table that differs from m_shown.
 */
#include "KeyboardSection.h"

#include "SettingsSections.h"
#include "models/KeyCombination.h"
#include "settings/blocks/SButton.h"
#include "settings/blocks/SHeader.h"
#include "settings/blocks/SRow.h"
#include "settings/blocks/SSwitch.h"
#include "state/Catalogue.h"
#include "theme/KeltoThemeX.h"
#include "ui/DialogButton.h"
#include "ui/Dialogs.h"
#include "ui/FocusMarks.h"
#include "ui/Fonts.h"
#include "ui/KeyedRows.h"
#include "ui/LabelText.h"
#include "ui/LineHeight.h"
#include "ui/PlainLabel.h"
#include "ui/RowText.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int chipPadX = 10;
constexpr int chipPadY = 5;

// A missing key and a value that is not a string both give an empty text. The type test must come
// first, since get_ref throws on another type.
QString textAt(const Json& entry, const char* key) {
    const Json* value = json::find(entry, key);
    return value && value->is_string() ? json::toQString(value->get_ref<const std::string&>()) : QString();
}

// One shortcut as the section shows it.
struct Entry {
    QString id;
    QString title;
    QString group;
    QString keys;
    bool enabled = false;

    bool operator==(const Entry&) const = default;
};

// Keeps the order in which the table iterates, which is also the order of the ids refresh hands to
// each group. A table that is no object gives an empty list.
QList<Entry> entriesOf(const Json& table) {
    QList<Entry> out;
    if (!table.is_object()) return out;
    for (const auto& [key, entry] : table.items()) {
        Entry e;
        e.id = QString::fromStdString(key);
        e.title = textAt(entry, "title");
        // A shortcut the catalogue gave no name still needs a line to be found by.
        if (e.title.isEmpty()) e.title = ui::idLabel(e.id);
        e.group = textAt(entry, "group");
        e.keys = textAt(entry, "keys");
        const Json* enabled = json::find(entry, "enabled");
        // Only a JSON true counts as on: a missing field, null, 1 or the text "true" all read as
        // off.
        e.enabled = enabled && *enabled == Json(true);
        out << e;
    }
    return out;
}

// Saves the shortcut `id` with these values; the service merges it into the stored table.
void saveShortcut(AppState& state, const QString& id, bool enabled, const QString& keys) {
    // The fragment holds one shortcut with both values, such as {"a": {"enabled": false, "keys":
    // "Ctrl+K"}}, so a caller also passes the value it does not mean to change.
    state.setPref(prefs::shortcuts,
                  Json{{json::toStd(id), {{"enabled", enabled}, {"keys", json::toStd(keys)}}}});
}

// The chip that shows a combination and starts recording a new one when tapped.
class KeyChip : public QAbstractButton {
public:
    explicit KeyChip(QWidget* parent = nullptr)
        : QAbstractButton(parent) {
        setObjectName(QStringLiteral("shortcutChip"));
        QFont font = ui::textFont(14);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        setFont(font);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        ui::followTheme(this);
    }

    void setKeys(const QString& keys) {
        // The full text is kept for keys(), while only a shortened one is parsed and drawn.
        m_keys = keys;
        // A combination is a few keys: a stored text of thousands shows what fits on the chip.
        setText(ui::rowText(shortcutText(ui::rowText(keys))));
        setAccessibleName(text());
        updateGeometry();
        update();
    }
    const QString& keys() const { return m_keys; }

    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        // A text 60 wide in a font 18 high gives 60 + 20 = 80 by 18 + 10 = 28.
        return {fm.horizontalAdvance(text()) + 2 * chipPadX, fm.height() + 2 * chipPadY};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ui::keyboardFocus(this) || underMouse() ? t.textMuted : t.border, 1));
        p.setBrush(underMouse() ? t.surfaceAlt : t.bg);
        // Half a pixel off each side keeps the one-pixel outline inside the widget: on a chip 80
        // wide its centre runs from 0.5 to 79.5, covering pixels 0 to 79.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.setPen(t.text);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    // paintEvent asks underMouse, so both entering and leaving must request a repaint.
    void enterEvent(QEnterEvent* event) override {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    QString m_keys;
};

// Records a new combination for `id` and saves it when it differs from the present one.
void rebind(QWidget* context, AppState& state, const QString& id, const QString& keys, bool enabled) {
    auto* dialog = new KeyCaptureDialog(context);
    QPointer<KeyCaptureDialog> guard(dialog);
    // The state is held by reference and must outlive the dialog; id, keys and enabled are copies
    // taken when it opened.
    ui::openDialog(dialog, [guard, &state, id, keys, enabled](int result) {
        if (result != QDialog::Accepted || !guard || !guard->captured()) return;
        const QString next = *guard->captured();
        // The enabled value goes back as it came, so new keys for a shortcut that is off leave it
        // off.
        if (next != keys) saveShortcut(state, id, enabled, next);
    });
}

// A shortcut's line: the switch leading, the chip trailing.
class ShortcutRow : public SRow {
public:
    ShortcutRow(SSwitch* toggle, KeyChip* chip)
        : SRow({.title = QString(), .leading = toggle, .trailing = chip, .divider = true})
        , toggle(toggle)
        , chip(chip) {}

    SSwitch* toggle;
    KeyChip* chip;
};

QLabel* groupLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new ui::PlainLabel(text, parent);
    label->setObjectName(name);
    label->setFont(ui::textFont(15));
    label->setContentsMargins(0, 18, 0, 4);
    return label;
}

} // namespace

QString shortcutText(const QString& keys) {
    if (keys.trimmed().isEmpty()) return QStringLiteral("—");
    const std::optional<KeyCombination> combination = parseShortcut(keys);
    if (!combination) return shortcutLabel(keys);
    // Qt's native form follows the platform: ControlModifier with K reads Ctrl+K on Linux and
    // Windows, but ⌘K on macOS, where that modifier means the Command key.
    return QKeySequence(QKeyCombination(combination->modifiers(), Qt::Key(combination->key)))
        .toString(QKeySequence::NativeText);
}

std::optional<QString> shortcutInForce(const Json& table, const QString& id) {
    for (const Entry& entry : entriesOf(table))
        if (entry.id == id && entry.enabled && parseShortcut(entry.keys)) return shortcutText(entry.keys);
    return std::nullopt;
}

// Gets each name by letting Qt write the modifier together with A, then cutting the key and any
// joining plus from the end. On Linux "Ctrl+A" becomes "Ctrl+" and then "Ctrl"; on macOS "⌘A" has
// no plus, so only the A goes.
QString modifierNames() {
    // In the order the stored texts list them: Command, Control, Shift, Alt.
    QStringList names;
    for (const Qt::KeyboardModifier modifier :
         {Qt::ControlModifier, Qt::MetaModifier, Qt::ShiftModifier, Qt::AltModifier}) {
        const QString key = QKeySequence(Qt::Key_A).toString(QKeySequence::NativeText);
        QString name = QKeySequence(QKeyCombination(modifier, Qt::Key_A)).toString(QKeySequence::NativeText);
        name.chop(key.size());
        if (name.endsWith(QLatin1Char('+'))) name.chop(1);
        names << name;
    }
    return names.join(QLatin1Char(' '));
}

struct KeyboardSection::Shown {
    QList<Entry> entries;
};

// The order matters: restyle colours the headings collected in m_groupLabels, and refresh syncs
// into m_composer and m_app, so both groups must exist before either is called.
KeyboardSection::KeyboardSection(AppState& state, bool embedded, QWidget* parent)
    : SectionView(state, AppState::Change::preferences, parent)
    , m_intro(new ui::PlainLabel(this)) {
    setObjectName(QStringLiteral("keyboardSection"));
    if (!embedded) column()->addWidget(new SHeader(QStringLiteral("Keyboard"), std::nullopt, this));
    column()->addSpacing(10);
    m_intro->setObjectName(QStringLiteral("keyboardIntro"));
    m_intro->setTextFormat(Qt::RichText);
    m_intro->setWordWrap(true);
    m_intro->setFont(ui::textFont(15));
    column()->addWidget(m_intro);

    const auto group = [this](const QString& title, const QString& id) {
        m_groupLabels << groupLabel(title, QStringLiteral("keyboardGroup_") + id, this);
        column()->addWidget(m_groupLabels.last());
        auto* rows = new QVBoxLayout;
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        column()->addLayout(rows);
        return std::make_unique<KeyedRows>(rows);
    };
    m_composer = group(QStringLiteral("Composer"), QStringLiteral("composer"));
    m_app = group(QStringLiteral("App"), QStringLiteral("app"));

    column()->addSpacing(20);
    auto* restore = new SButton(
        QStringLiteral("Restore defaults"),
        [this] {
            Json fragment = Json::object();
            const Json table = catalogue::shortcuts(this->state());
            for (const auto& [id, entry] : table.items()) {
                // Every shortcut of the table is switched on, whatever its group. A default of
                // "Ctrl+K" makes this {"enabled": true, "keys": "Ctrl+K"}; without a default text
                // the entry carries no keys at all.
                Json saved{{"enabled", true}};
                if (const Json* keys = json::find(entry, "default_keys"); keys && keys->is_string())
                    saved["keys"] = *keys;
                fragment[id] = std::move(saved);
            }
            this->state().setPref(prefs::shortcuts, fragment);
        },
        {}, this);
    restore->setObjectName(QStringLiteral("keyboardRestore"));
    column()->addWidget(restore, 0, Qt::AlignRight);

    ui::followTheme(this, &KeyboardSection::restyle);
    restyle();
    refresh();
}

// Defined here because destroying the unique_ptr members needs the complete KeyedRows type, which
// the header only declares.
KeyboardSection::~KeyboardSection() = default;

QStringList KeyboardSection::listed(const QString& group) const {
    if (group == QLatin1String("composer")) return m_composer->keys();
    if (group == QLatin1String("app")) return m_app->keys();
    return {};
}

// The intro's colour is written into its HTML, so a theme change has to set the whole text again.
void KeyboardSection::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    // A rich text carries its own line height.
    m_intro->setText(ui::spacedHtml(
        QStringLiteral("To change a shortcut, select the key combination, and then type the new keys."),
        m_intro->font(), 1.5, t.text.name()));
    for (QLabel* label : m_groupLabels)
        ui::setTextColor(label, t.textSecondary);
}

void KeyboardSection::refresh() {
    const QList<Entry> entries = entriesOf(catalogue::shortcuts(state()));
    // m_shown is null on the first call, which therefore goes on to build the rows. Later calls
    // stop here unless some field of an entry, or their order, has changed.
    if (m_shown && m_shown->entries == entries) return;
    m_shown = std::make_shared<Shown>(Shown{entries});

    QHash<QString, Entry> byId;
    QStringList composer, app;
    for (const Entry& e : entries) {
        byId.insert(e.id, e);
        if (e.group == QLatin1String("composer")) composer << e.id;
        if (e.group == QLatin1String("app")) app << e.id;
    }
    // Refers to the local byId, and make refers to this lambda in turn, so both may run only while
    // refresh does.
    const auto update = [&byId](ShortcutRow* row, const QString& id) {
        const Entry& e = byId[id];
        row->setTitle(e.title);
        row->toggle->setValue(e.enabled);
        row->chip->setKeys(e.keys);
    };
    const auto make = [this, &update](const QString& id) {
        auto* toggle = new SSwitch(false, {});
        toggle->setObjectName(QStringLiteral("shortcutSwitch"));
        auto* chip = new KeyChip;
        auto* row = new ShortcutRow(toggle, chip);
        row->setObjectName(QStringLiteral("shortcut_") + id);
        // This handler outlives refresh, so it captures just the section and the id. Reading the
        // table when the switch moves sends the keys stored then, not those from when the row was
        // made.
        toggle->setChange([this, id](bool next) {
            const Json entry = catalogue::shortcuts(state()).value(json::toStd(id), Json::object());
            saveShortcut(state(), id, next, textAt(entry, "keys"));
        });
        QObject::connect(chip, &QAbstractButton::clicked, row, [this, id] {
            const Json entry = catalogue::shortcuts(state()).value(json::toStd(id), Json::object());
            const Json* enabled = json::find(entry, "enabled");
            rebind(this, state(), id, textAt(entry, "keys"), enabled && *enabled == Json(true));
        });
        update(row, id);
        return row;
    };
    m_composer->sync(composer, make, update);
    m_app->sync(app, make, update);
}

// m_text is created as a child of m_area, so the class must keep declaring m_area first: members
// are initialised in declaration order.
KeyCaptureDialog::KeyCaptureDialog(QWidget* parent)
    : QDialog(parent)
    , m_area(new QWidget(this))
    , m_title(new ui::PlainLabel(QStringLiteral("Press the new key combination"), this))
    , m_text(new ui::PlainLabel(m_area))
    , m_save(ui::dialogButton(QStringLiteral("captureSave"), QStringLiteral("Save"), ui::DialogRole::primary,
                              this)) {
    setObjectName(QStringLiteral("keyCaptureDialog"));
    setWindowTitle(m_title->text());
    setModal(true);
    m_title->setObjectName(QStringLiteral("captureTitle"));
    m_title->setFont(ui::textFont(18, QFont::DemiBold));

    m_area->setObjectName(QStringLiteral("captureArea"));
    m_area->setFixedSize(360, 80);
    m_area->setFocusPolicy(Qt::StrongFocus);
    m_area->installEventFilter(this);
    auto* inArea = new QVBoxLayout(m_area);
    inArea->setContentsMargins(8, 0, 8, 0);
    m_text->setObjectName(QStringLiteral("captureText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    inArea->addWidget(m_text);

    auto* cancel = ui::dialogButton(QStringLiteral("captureCancel"), QStringLiteral("Cancel"),
                                    ui::DialogRole::cancel, this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_captured) accept();
    });
    // The buttons never take the focus: keys must keep reaching the area.
    cancel->setFocusPolicy(Qt::NoFocus);
    m_save->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addSpacing(16);
    layout->addWidget(m_area, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    ui::followTheme(this, &KeyCaptureDialog::restyle);
    // Starts with the prompt and Save disabled. showCaptured ends in restyle, which sets the first
    // colours, so the constructor needs no call of its own.
    showCaptured(std::nullopt);
    m_area->setFocus();
}

// m_captured is set only here, which keeps the text and the Save button in step with it. Passing
// no value brings back the prompt.
void KeyCaptureDialog::showCaptured(const std::optional<QString>& captured) {
    m_captured = captured;
    if (captured) {
        m_text->setText(shortcutText(*captured));
        m_text->setFont(ui::textFont(28));
        m_save->setEnabled(true);
    } else {
        m_text->setText(QStringLiteral("Hold a modifier (") + modifierNames() +
                        QStringLiteral(") and press a key"));
        m_text->setFont(ui::textFont(14));
        m_save->setEnabled(false);
    }
    restyle();
}

void KeyCaptureDialog::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    ui::setTextColor(m_title, t.text);
    ui::setTextColor(m_text, t.text);
    // A plain child widget paints no background of its own; without this the Window colour below
    // would not show.
    m_area->setAutoFillBackground(true);
    QPalette palette = m_area->palette();
    palette.setColor(QPalette::Window, t.surfaceAlt);
    m_area->setPalette(palette);
}

// Returning true ends an event here, false passes it on. Qt sends a ShortcutOverride ahead of the
// KeyPress for the same key, so a press comes through twice: first to be claimed, then to be
// recorded.
bool KeyCaptureDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_area) return QDialog::eventFilter(watched, event);
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Held keys and releases go on as usual; every fresh press is the recorder's.
    if (key->isAutoRepeat()) return false;
    if (type == QEvent::ShortcutOverride) {
        // Claimed here, so no shortcut of the window acts and the press itself arrives.
        key->accept();
        return true;
    }
    // A press that yields no combination is still swallowed and leaves an earlier capture in
    // place. A new combination replaces the old one, so the last before Save counts.
    if (const std::optional<QString> combination = shortcutFromEvent(*key)) showCaptured(combination);
    return true;
}

// Each call of the function makes a new view without a parent, so the caller has to take ownership
// of it.
SettingsSection keyboardSection() {
    return {QStringLiteral("keyboard"), QStringLiteral("Keyboard"), QStringLiteral("keyboard"),
            QStringLiteral("shortcuts hotkeys send background thinking dictation attach new chat"),
            [](AppState& state) -> QWidget* { return new KeyboardSection(state, false); }};
}
