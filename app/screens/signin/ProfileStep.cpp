/*
 * Collects a new account's name, date of birth and optional invite code, and writes the user's
 * edits straight to the flow. The constructor fills the fields from the flow, so values it already
 * holds come back, and it loads months and years once. Days are filled in refreshStep(), because
 * their number can change with the flow. Edits travel from widget to flow through signals, and the
 * flow's state travels back through refresh().
 */
#include "ProfileStep.h"

#include "DobDialog.h"
#include "state/AuthFlow.h"
#include "theme/KeltoThemeX.h"
#include "ui/Dialogs.h"
#include "ui/DropBox.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Not a web address: the subtitle's link handler compares against it to open the dialog.
const QString dobHref = QStringLiteral("dob");

// Words start with a capital as they are typed.
QString capitalisedWords(const QString& text) {
    // Raises the first character and those after whitespace, and leaves the rest alone: "ada
    // McKay" becomes "Ada McKay".
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (i == 0 || out[i - 1].isSpace()) out[i] = out[i].toUpper();
    }
    return out;
}

// Passes typed text through `recase` and hands the result to `store`. textEdited does not fire for
// setText(), so the rewrite inside cannot call this handler again.
void followWithCase(QLineEdit* field, std::function<QString(const QString&)> recase,
                    std::function<void(const QString&)> store) {
    QObject::connect(field, &QLineEdit::textEdited, field, [field, recase, store](const QString& text) {
        const QString cased = recase(text);
        if (cased != text) {
            // setText() moves the cursor to the end, so its place is put back. An "a" typed before
            // "nna" leaves the cursor at 1; without this step it would jump behind "Anna".
            const int cursor = field->cursorPosition();
            field->setText(cased);
            field->setCursorPosition(cursor);
        }
        // Runs also when the case was already right, so the flow still gets the edit.
        store(cased);
    });
}

} // namespace

ProfileStep::ProfileStep(AuthFlow* flow, QWidget* parent)
    : StepView(flow, parent) {
    setObjectName(QStringLiteral("profileStep"));
    QLabel* subtitle = addHead(QStringLiteral("Finish creating your account"), QString());
    // Set here rather than passed to addHead(), which escapes its subtitle and would show the
    // link's tags as text.
    subtitle->setText(escaped(QStringLiteral("This information won't be public. ")) +
                      link(dobHref, QStringLiteral("Why do I need to give my date of birth?"), 15, false));
    connect(subtitle, &QLabel::linkActivated, this, [this](const QString& href) {
        if (href == dobHref) openDobDialog();
    });

    auto* names = new QHBoxLayout;
    names->setSpacing(12);
    m_firstName = makeField(QStringLiteral("firstNameField"), QStringLiteral("First name"));
    m_lastName = makeField(QStringLiteral("lastNameField"), QStringLiteral("Last name"));
    m_firstName->setText(flow->firstName());
    m_lastName->setText(flow->lastName());
    followWithCase(m_firstName, capitalisedWords, [flow](const QString& text) { flow->setFirstName(text); });
    followWithCase(m_lastName, capitalisedWords, [flow](const QString& text) { flow->setLastName(text); });
    names->addWidget(m_firstName, 1);
    names->addWidget(m_lastName, 1);
    column()->addLayout(names);

    auto* date = new QHBoxLayout;
    date->setSpacing(12);
    m_day = pick(QStringLiteral("dayPicker"), QStringLiteral("Day"));
    m_month = pick(QStringLiteral("monthPicker"), QStringLiteral("Month"));
    m_year = pick(QStringLiteral("yearPicker"), QStringLiteral("Year"));
    // activated fires for the user's choice, not for an index set in code, so fill() never writes
    // back to the flow through these connections.
    connect(m_day, &QComboBox::activated, this,
            [this](int index) { this->flow()->setDay(m_day->itemData(index).toInt()); });
    connect(m_month, &QComboBox::activated, this,
            [this](int index) { this->flow()->setMonth(m_month->itemData(index).toInt()); });
    connect(m_year, &QComboBox::activated, this,
            [this](int index) { this->flow()->setYear(m_year->itemData(index).toInt()); });
    date->addWidget(m_day, 1);
    date->addWidget(m_month, 1);
    date->addWidget(m_year, 1);
    column()->addLayout(date);

    QList<std::pair<int, QString>> months;
    // The stored number starts at 1 and the list of names at 0: month 3 takes monthNames()[2],
    // "March".
    for (int m = 1; m <= 12; ++m)
        months.append({m, monthNames()[m - 1]});
    fill(m_month, months, flow->month());
    QList<std::pair<int, QString>> years;
    for (int y : AuthFlow::yearsOffered())
        years.append({y, QString::number(y)});
    fill(m_year, years, flow->year());

    m_invite = makeField(QStringLiteral("inviteField"), QString());
    m_invite->setText(flow->inviteText());
    // The hint merely steers on-screen keyboards; the recasing below raises letters from any
    // input.
    m_invite->setInputMethodHints(Qt::ImhUppercaseOnly);
    followWithCase(
        m_invite, [](const QString& text) { return text.toUpper(); },
        [flow](const QString& text) { flow->setInviteText(text); });
    m_inviteMark = m_invite->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_inviteMark->setObjectName(QStringLiteral("inviteMark"));
    column()->addWidget(m_invite);
    m_inviteMessage = new ui::PlainLabel(this);
    m_inviteMessage->setObjectName(QStringLiteral("inviteMessage"));
    m_inviteMessage->setTextFormat(Qt::PlainText);
    m_inviteMessage->setWordWrap(true);
    column()->addWidget(m_inviteMessage);

    addError();
    // canSignup() is asked again on each refresh, so the button follows the flow as the fields are
    // filled in.
    addPrimary(
        QStringLiteral("Confirm"), QStringLiteral("Creating account…"), [flow] { flow->signup(); },
        [flow] { return flow->canSignup(); });
    // The article follows the sound the product's name starts with: "an Aster account", "a Morvik
    // account".
    const QString product = flow->productName();
    // The empty check must come first, as front() may not be called on an empty string.
    const bool vowel = !product.isEmpty() && QStringLiteral("AEIOUaeiou").contains(product.front());
    addTerms(QStringLiteral("By tapping Confirm, you'll create ") +
             (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + product +
             QStringLiteral(" account and agree to our"));
    QTimer::singleShot(0, m_firstName, [field = m_firstName] { field->setFocus(Qt::OtherFocusReason); });
    // The first refresh needs the pickers, the invite mark and the message, so it runs after all
    // of them are made.
    refresh();
}

const QStringList& ProfileStep::monthNames() {
    static const QStringList names = {
        QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
        QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
        QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    return names;
}

// Makes a picker without items; fill() adds them. The label doubles as the placeholder, seen while
// the index is -1.
QComboBox* ProfileStep::pick(const QString& objectName, const QString& label) {
    auto* picker = new DropBox(this);
    picker->setObjectName(objectName);
    picker->setPlaceholderText(label);
    picker->setAccessibleName(label);
    picker->setMinimumHeight(54);
    return picker;
}

// Rebuilds the items only when their count changes. That suits lists with a fixed start, such as
// days: going from 31 to 30 rebuilds, an equal count does not. A list of the same length with
// other contents would not be taken over.
void ProfileStep::fill(QComboBox* picker, const QList<std::pair<int, QString>>& items,
                       std::optional<int> value) {
    const QSignalBlocker blocker(picker);
    if (picker->count() != items.size()) {
        picker->clear();
        for (const auto& [number, label] : items)
            picker->addItem(label, number);
    }
    // findData() gives -1 for a number that is not in the list, so an unknown value shows the
    // placeholder just as no value does.
    picker->setCurrentIndex(value ? picker->findData(*value) : -1);
}

void ProfileStep::refreshStep() {
    AuthFlow* f = flow();
    QList<std::pair<int, QString>> days;
    for (int d = 1; d <= f->dayCount(); ++d)
        days.append({d, QString::number(d)});
    // The choice is set from effectiveDay() after the items, since a rebuilt list has lost its old
    // index.
    fill(m_day, days, f->effectiveDay());
    const bool busy = f->busy();
    m_day->setEnabled(!busy);
    m_month->setEnabled(!busy);
    m_year->setEnabled(!busy);

    m_invite->setPlaceholderText(f->gate() == QLatin1String("open")
                                     ? QStringLiteral("Invite code (optional)")
                                     : QStringLiteral("Have an invite code? Skip the waitlist"));
    // Without a message there is no verdict on the code, so mark and text are both hidden; with
    // one, inviteValid() picks the look.
    const bool checked = f->inviteMessage().has_value();
    const KeltoTokens& t = KeltoThemeX::tokens();
    m_inviteMark->setVisible(checked);
    if (checked) {
        m_inviteMark->setIcon(f->inviteValid() ? ui::icon(QStringLiteral("check_circle"), t.success, 20)
                                               : ui::icon(QStringLiteral("error"), t.danger, 20));
    }
    m_inviteMessage->setVisible(checked);
    m_inviteMessage->setText(f->inviteMessage().value_or(QString()));
    // The style sheet selects on this property, but Qt does not restyle a widget when a property
    // changes, hence the unpolish and polish. Comparing first skips that work on refreshes that
    // change nothing; before the first change the unset property reads as false.
    if (m_inviteMessage->property("valid").toBool() != f->inviteValid()) {
        m_inviteMessage->setProperty("valid", f->inviteValid());
        m_inviteMessage->style()->unpolish(m_inviteMessage);
        m_inviteMessage->style()->polish(m_inviteMessage);
    }
}

void ProfileStep::openDobDialog() {
    ui::openDialog(new DobDialog(this));
}
