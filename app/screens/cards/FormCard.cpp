/*
 * Shows a form described by JSON and sends its answers as one text message. The constructor finds
 * the form's entry in `formMemory`, `remember` fills its gaps with defaults, and `build` shows
 * either the inputs or the answered view, depending on `submitted`. Edits go straight into that
 * shared entry, so a later card with the same key continues from them. `submit` validates,
 * composes the message from the entry and hands it to `m_onSend`, whose callback either switches
 * to the answered view or unlocks the inputs again.
 */
#include "FormCard.h"

#include "CardParts.h"
#include "DatePicker.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/Dialogs.h"
#include "ui/Icons.h"
#include "ui/KeyedRows.h"
#include "ui/Switch.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/Themed.h"
#include "ui/Tint.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStylePainter>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

const QString kRequired = QStringLiteral("Required");
const QString kNotANumber = QStringLiteral("Enter a number");

// The key decides which cards share answers: an explicit id wins, then the payload's "id", then
// its title, then "form". Two cards that end up with the same key read and write the same entry.
QString key(const Json& payload, const std::optional<QString>& id) {
    if (id) return *id;
    if (const auto payloadId = cards::optText(payload, "id")) return *payloadId;
    return cards::textOr(payload, "title", QStringLiteral("form"));
}

bool isType(const FormField& field, const char* type) {
    return field.type == QLatin1String(type);
}

// The stored value as the text of a text field.
QString editText(const QVariant& value) {
    if (!value.isValid()) return {};
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.typeId() == QMetaType::QDate) return formDateText(value.toDate());
    return value.toString();
}

// A multi-line field that grows with its text from three to six lines.
class TextArea : public QPlainTextEdit {
public:
    explicit TextArea(QWidget* parent)
        : QPlainTextEdit(parent) {
        setTabChangesFocus(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        connect(this, &QPlainTextEdit::blockCountChanged, this, &TextArea::fit);
        connect(document(), &QTextDocument::contentsChanged, this, &TextArea::fit);
    }

    // Sets a fixed height from the text. The document of a plain text edit measures its height in
    // lines rather than pixels, so the result can be clamped to 3 to 6 directly. With a line
    // spacing of 18, a document margin of 4 and 2 pixels of chrome, one line of text gives 3 * 18
    // + 8 + 2 = 64.
    void fit() {
        const int lines = std::clamp(int(document()->size().height()), 3, 6);
        // Frame and padding: what the widget has around its viewport once laid out.
        const int chrome = viewport()->height() > 0 ? height() - viewport()->height() : 2 * frameWidth();
        const int wanted =
            lines * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin()) + chrome;
        // `setFixedHeight` leads back here through `resizeEvent`, so an unchanged height must not
        // be set again.
        if (wanted != height()) setFixedHeight(wanted);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // A new width wraps the text differently and can change its line count, so the height is
        // fitted again.
        QPlainTextEdit::resizeEvent(event);
        fit();
    }
};

// The theme's field box with a plain arrow at its end instead of the platform's button.
class Dropdown : public QComboBox {
public:
    explicit Dropdown(QWidget* parent)
        : QComboBox(parent) {
        restyle();
        ui::followTheme(this, [this] { restyle(); });
        connect(this, &QComboBox::currentIndexChanged, this, &Dropdown::markEmpty);
        // An empty box has had no index change yet, so the property is set by hand once.
        markEmpty();
    }

    // The hint of an empty box in the muted colour, as in the other fields.
    void restyle() {
        setStyleSheet(QStringLiteral("QComboBox::drop-down { border: none; width: 28px; }"
                                     "QComboBox[empty=\"true\"] { color: %1; }")
                          .arg(KeltoThemeX::tokens().textMuted.name()));
    }

    // The style sheet picks the muted colour through the "empty" property. Qt does not reapply a
    // style sheet when a dynamic property changes, so the widget is unpolished and polished again.
    void markEmpty() {
        setProperty("empty", currentIndex() < 0);
        style()->unpolish(this);
        style()->polish(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // Without a choice the hint takes the place of the current text, so it is cut and drawn by
        // the same steps as a real choice.
        if (currentIndex() < 0) option.currentText = placeholderText();
        // A long choice is cut with an ellipsis rather than clipped.
        const QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - 4);
        // The frame goes first and the text on top of it; the arrow is drawn last, 10 pixels from
        // the right edge and centred vertically.
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        constexpr int px = 20;
        painter.setOpacity(isEnabled() ? 1.0 : 0.45);
        painter.drawPixmap(width() - px - 10, (height() - px) / 2,
                           ui::iconPixmap(QStringLiteral("expand_more"), KeltoThemeX::tokens().textMuted, px,
                                          devicePixelRatioF()));
    }
};

} // namespace

// Looking up the memory creates an entry if the key is new, and `m_mem` stays a reference to it.
// `remember` must run before `build`, because the controls take their first values from the entry.
FormCard::FormCard(const Json& payload, bool interactive, Send onSend, const std::optional<QString>& id,
                   QWidget* parent)
    : QWidget(parent)
    , m_payload(payload)
    , m_interactive(interactive)
    , m_onSend(std::move(onSend))
    , m_mem(formMemory()[key(payload, id)])
    , m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("formCard"));
    // Built anew on a theme change, the form would lose the messages it shows and the place of
    // the caret in the field being typed.
    setProperty("restylesItself", true);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    for (const Json& description : cards::mapsAt(payload, "fields"))
        m_fields.push_back(FormField::from(description));
    remember();
    build();
}

// Calls `done` at once, so with this sender the card already shows its answered view when `submit`
// returns. `state` is held by reference and must outlive the returned function.
FormCard::Send FormCard::sendVia(AppState& state) {
    return [&state](const QString& text, const std::function<void(bool)>& done) {
        state.send(text);
        done(true);
    };
}

void FormCard::remember() {
    QVariantMap& values = m_mem.values;
    for (const FormField& field : m_fields) {
        const Json* fallback = json::find(field.description, "default");
        // The default applies only if the name has no entry at all. An entry holding none counts
        // as present, so it is not filled again when another card opens the form.
        if (!values.contains(field.name) && fallback) {
            const QString text = json::valueText(*fallback);
            if (isType(field, "toggle")) {
                // Both the JSON value true and the text "true" switch the toggle on; other
                // defaults leave it off.
                values.insert(field.name, json::onlyTrue(*fallback) || text == QLatin1String("true"));
            } else if (isType(field, "date")) {
                const auto time = json::parseIsoDate(text);
                // A default that does not parse as a date is stored as none, which leaves the box
                // empty.
                values.insert(field.name, time ? QVariant(time->date()) : QVariant());
            } else {
                values.insert(field.name, text);
            }
        }
        // A toggle shows a state even when untouched, so it is stored as off. Without this the
        // message would leave the field out instead of saying "No".
        if (isType(field, "toggle") && !values.value(field.name).isValid()) values.insert(field.name, false);
    }
}

void FormCard::build() {
    ::clearLater(m_layout);
    // The controls hold plain pointers to the widgets just cleared, so they are dropped before new
    // ones are made. `m_submit` stays null in the answered view, and `setSending` checks for that.
    m_controls.clear();
    m_submit = nullptr;
    if (m_mem.submitted)
        buildAnswered();
    else
        buildForm();
}

void FormCard::buildAnswered() {
    for (const FormField& field : m_fields) {
        const QString text = formValueText(field.description, m_mem.values.value(field.name));
        // `cards::kv` may return null, in which case the field gets no row.
        if (QWidget* row = cards::kv(field.label, text, true, this)) m_layout->addWidget(row);
    }
    m_layout->addSpacing(6);
    QLabel* answered = cards::textLabel(QStringLiteral("Answered"), 11.5, QFont::Normal,
                                        ui::ink(&KeltoTokens::textMuted), this);
    answered->setObjectName(QStringLiteral("formAnswered"));
    m_layout->addWidget(answered);
}

void FormCard::buildForm() {
    if (const QString description = cards::textOr(m_payload, "description"); !description.isEmpty()) {
        QLabel* label =
            cards::textLabel(description, 13.5, QFont::Normal, ui::ink(&KeltoTokens::textSecondary), this);
        label->setObjectName(QStringLiteral("formDescription"));
        m_layout->addWidget(label);
        m_layout->addSpacing(10);
    }
    for (const FormField& field : m_fields) {
        m_layout->addWidget(fieldView(field));
        m_layout->addSpacing(10);
    }
    // The button sits in a row of its own, so that clearing the card takes it along.
    auto* row = new QWidget(this);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    m_submit = new QPushButton(row);
    m_submit->setObjectName(QStringLiteral("formSubmit"));
    m_submit->setCursor(Qt::PointingHandCursor);
    m_submit->setFont(cards::cardFont(14, QFont::Medium));
    const auto fill = [button = m_submit] {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::fillButton(button, t.accent, t.bg);
    };
    fill();
    ui::followTheme(m_submit, fill);
    connect(m_submit, &QPushButton::clicked, this, &FormCard::submit);
    rowLayout->addWidget(m_submit);
    rowLayout->addStretch(1);
    m_layout->addWidget(row);
    // Gives the new button its label and brings the new controls to the current enabled state,
    // which matters for a card built while not interactive.
    setSending(m_sending);
}

// Makes the view of one field, starting from the remembered value, and adds a Control for it to
// `m_controls`. Toggles return early with their own row; the other kinds go through `boxed`, which
// adds the label and the error line. Types without a branch of their own become a single-line text
// field.
QWidget* FormCard::fieldView(const FormField& field) {
    const QString placeholder = cards::textOr(field.description, "placeholder");
    QVariantMap& values = m_mem.values;
    const QString name = field.name;

    if (isType(field, "toggle")) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("formField"));
        row->setProperty("fieldName", name);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        QLabel* label = cards::textLabel(field.label, 14, QFont::Normal, ui::ink(&KeltoTokens::text), row);
        label->setObjectName(QStringLiteral("formLabel"));
        auto* toggle = new Switch(row);
        toggle->setObjectName(QStringLiteral("formInput"));
        // Only a real flag counts as on; a remembered text "true" leaves the switch off.
        toggle->setChecked(values.value(name).typeId() == QMetaType::Bool && values.value(name).toBool());
        connect(toggle, &Switch::toggled, this, [this, name](bool on) { m_mem.values.insert(name, on); });
        layout->addWidget(label, 1);
        layout->addWidget(toggle, 0, Qt::AlignVCenter);
        // The error label is null because `failure` never reports a toggle; `validate` checks for
        // this.
        m_controls.push_back({field, toggle, nullptr});
        return row;
    }

    QWidget* input = nullptr;
    if (isType(field, "date")) {
        auto* box = new QLineEdit(this);
        box->setReadOnly(true);
        box->setPlaceholderText(placeholder);
        box->setCursor(Qt::PointingHandCursor);
        QAction* calendar = box->addAction(QIcon(), QLineEdit::TrailingPosition);
        ui::themedIcon(calendar, QStringLiteral("calendar_today"), ui::ink(&KeltoTokens::textMuted), 18);
        // The box is read-only, so `eventFilter` turns clicks and keys on it into opening the
        // calendar.
        box->installEventFilter(this);
        input = box;
        // The Control for this box does not exist yet, since `boxed` adds it further down, so it
        // is looked up when the icon is triggered.
        connect(calendar, &QAction::triggered, this, [this, box] {
            for (const Control& control : m_controls)
                if (control.input == box) pickDate(control);
        });
    } else if (isType(field, "select")) {
        auto* combo = new Dropdown(this);
        combo->view()->setTextElideMode(Qt::ElideRight);
        // The minimum width follows six characters instead of the longest option, so one long
        // choice cannot force the card wider.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(6);
        combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        combo->setPlaceholderText(placeholder);
        const QString stored = editText(values.value(name));
        int current = -1;
        for (const FormOption& option : formOptions(field.description)) {
            // The first match wins if values repeat. The `isValid` test matters because no answer
            // also reads as an empty text and would otherwise select an option whose value is
            // empty.
            if (current < 0 && values.value(name).isValid() && option.value == stored)
                current = combo->count();
            combo->addItem(option.label, option.value);
        }
        // Set even when it is -1, because a combo box can select its first item by itself as items
        // are added, which would show a choice nobody made.
        combo->setCurrentIndex(current);
        // `activated` fires for the user's choices only, so setting the index above does not write
        // to the memory. The option's value is stored, not its label.
        connect(combo, &QComboBox::activated, this, [this, name, combo](int index) {
            if (index >= 0) m_mem.values.insert(name, combo->itemData(index).toString());
        });
        input = combo;
    } else if (isType(field, "textarea")) {
        auto* area = new TextArea(this);
        area->setPlaceholderText(placeholder);
        // The text is set before the signal is connected, so filling the field does not store an
        // empty text where there was no answer. The single-line field below keeps the same order.
        area->setPlainText(editText(values.value(name)));
        connect(area, &QPlainTextEdit::textChanged, this,
                [this, name, area] { m_mem.values.insert(name, area->toPlainText()); });
        input = area;
    } else {
        auto* line = new QLineEdit(this);
        line->setPlaceholderText(placeholder);
        line->setText(editText(values.value(name)));
        // This only advises on-screen keyboards; other text can still be typed and is caught by
        // `failure`.
        if (isType(field, "number")) line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        connect(line, &QLineEdit::textChanged, this,
                [this, name](const QString& text) { m_mem.values.insert(name, text); });
        input = line;
    }
    input->setObjectName(QStringLiteral("formInput"));
    input->setFont(cards::cardFont(14));
    QWidget* view = boxed(field, input);
    // Must follow `boxed`, which has just added this field's Control at the end of `m_controls`.
    if (isType(field, "date")) showDate(m_controls.back());
    return view;
}

// Puts label, input and a hidden error line into one box and registers them as a Control. The
// input is moved from the card to the box, so it goes away together with it.
QWidget* FormCard::boxed(const FormField& field, QWidget* input) {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("formField"));
    box->setProperty("fieldName", field.name);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const QString text = field.required ? field.label + QStringLiteral(" *") : field.label;
    QLabel* label = cards::textLabel(text, 12, QFont::Medium, ui::ink(&KeltoTokens::textSecondary), box);
    label->setObjectName(QStringLiteral("formLabel"));
    layout->addWidget(label);
    input->setParent(box);
    layout->addWidget(input);
    QLabel* error = cards::textLabel(QString(), 12, QFont::Normal, ui::ink(&KeltoTokens::danger), box);
    error->setObjectName(QStringLiteral("formError"));
    error->hide();
    layout->addWidget(error);
    m_controls.push_back({field, input, error});
    return box;
}

// Call only for a date field, since the cast relies on its input being a QLineEdit. A remembered
// value that is not a date shows as an empty box.
void FormCard::showDate(const Control& control) {
    const QVariant value = m_mem.values.value(control.field.name);
    static_cast<QLineEdit*>(control.input)
        ->setText(value.typeId() == QMetaType::QDate ? formDateText(value.toDate()) : QString());
}

void FormCard::pickDate(const Control& control) {
    if (!enabled()) return;
    const QVariant value = m_mem.values.value(control.field.name);
    auto* picker =
        new DatePicker(value.typeId() == QMetaType::QDate ? value.toDate() : QDate::currentDate(), this);
    // The name is copied instead of keeping the Control, because the controls may have been
    // rebuilt by the time a day is picked. The date is stored first, then the boxes now showing
    // that field are refreshed from the memory.
    connect(picker, &DatePicker::picked, this, [this, name = control.field.name](const QDate& date) {
        m_mem.values.insert(name, date);
        for (const Control& shown : m_controls)
            if (shown.field.name == name && isType(shown.field, "date")) showDate(shown);
    });
    ui::openDialog(picker);
}

// Watches the date boxes. Releasing the left button, or pressing Space, Return or Enter, opens the
// calendar; Tab and the other keys pass through, so keyboard focus can still move on.
bool FormCard::eventFilter(QObject* watched, QEvent* event) {
    const bool click = event->type() == QEvent::MouseButtonRelease &&
                       static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    bool key = false;
    if (event->type() == QEvent::KeyPress) {
        const int pressed = static_cast<QKeyEvent*>(event)->key();
        key = pressed == Qt::Key_Space || pressed == Qt::Key_Return || pressed == Qt::Key_Enter;
    }
    if (click || key) {
        for (const Control& control : m_controls) {
            if (control.input != watched) continue;
            pickDate(control);
            // A key press is consumed here, while a mouse release still reaches the box.
            return key;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Returns the message for one field, or an empty text if it may be sent. Text, number and date
// fields are judged by the remembered value, a select by its combo box.
QString FormCard::failure(const Control& control) const {
    const FormField& field = control.field;
    if (isType(field, "toggle")) return {};
    if (isType(field, "date")) {
        const bool empty = m_mem.values.value(field.name).typeId() != QMetaType::QDate;
        return field.required && empty ? kRequired : QString();
    }
    if (isType(field, "select")) {
        const auto* combo = static_cast<const QComboBox*>(control.input);
        // An option with a blank value counts as no choice, so a "Please choose" entry with an
        // empty value fails a required field.
        const bool empty = combo->currentIndex() < 0 || combo->currentData().toString().trimmed().isEmpty();
        return field.required && empty ? kRequired : QString();
    }
    const QString text = editText(m_mem.values.value(field.name)).trimmed();
    if (field.required && text.isEmpty()) return kRequired;
    // An empty number field passes unless it is required. The text is trimmed first, so " 12 "
    // passes and "12 kg" does not.
    if (isType(field, "number") && !text.isEmpty() && !readsAsNumber(text)) return kNotANumber;
    return {};
}

// Goes through all fields without stopping at the first failure, so the messages show together and
// those of corrected fields disappear.
bool FormCard::validate() {
    bool valid = true;
    for (const Control& control : m_controls) {
        const QString message = failure(control);
        if (control.error) {
            control.error->setText(message);
            control.error->setVisible(!message.isEmpty());
        }
        // The field itself is outlined in the danger colour while its message shows.
        if (control.input && control.input->property("invalid").toBool() != !message.isEmpty()) {
            // The outline depends on the "invalid" property, which the style reads again only when
            // the widget is repolished, so that is done just when the state changes.
            control.input->setProperty("invalid", !message.isEmpty());
            control.input->style()->unpolish(control.input);
            control.input->style()->polish(control.input);
        }
        valid = valid && message.isEmpty();
    }
    return valid;
}

void FormCard::submit() {
    if (!enabled() || !validate()) return;
    const QString text = formMessage(cards::textOr(m_payload, "title", QStringLiteral("Form")),
                                     cards::mapsAt(m_payload, "fields"), m_mem.values);
    // Must come before `m_onSend`, which may call back before it returns, as the sender from
    // `sendVia` does. Set afterwards, it would put the finished card back into its sending state.
    setSending(true);
    // The answers outlive the card: a send that ends after the card is gone still marks them.
    FormAnswer* mem = &m_mem;
    m_onSend(text, [mem, card = QPointer<FormCard>(this)](bool sent) {
        // The entry is marked before the check for the card, so a new card for the same form opens
        // in its answered view. After a failed send the entry stays open and the inputs are
        // unlocked with their text kept.
        if (sent) mem->submitted = true;
        if (!card) return;
        card->m_sending = false;
        if (sent)
            card->build();
        else
            card->setSending(false);
    });
}

void FormCard::setInteractive(bool interactive) {
    if (interactive == m_interactive) return;
    m_interactive = interactive;
    // What was typed stays in the fields; only whether they take input changes.
    setSending(m_sending);
}

// Stores the state first and then applies `enabled()` to the inputs and the button. It is also
// called with the unchanged state, to label a new button and to follow `setInteractive`.
void FormCard::setSending(bool sending) {
    m_sending = sending;
    for (const Control& control : m_controls)
        control.input->setEnabled(enabled());
    if (m_submit) {
        m_submit->setText(m_sending ? QStringLiteral("Sending…")
                                    : cards::textOr(m_payload, "submit_label", QStringLiteral("Send")));
        m_submit->setEnabled(enabled());
    }
}
