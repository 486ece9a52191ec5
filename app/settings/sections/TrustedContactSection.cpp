/*
 * Shows the one contact a user can name for hard moments and lets them add, edit or remove it. A
 * loader fetches the stored contact; read() turns the loader's state into a TrustedViewState, and
 * display() shows the matching one of four faces: loading, failure with "Retry", "Add contact", or
 * the card. Edits and removals go to the service through the security calls, and a success starts
 * a reload instead of changing the card here, so what is shown comes from the service. The last
 * displayed state, m_view, also feeds back into read(), which is how a card stays in place during
 * a reload.
 */
#include "SettingsSections.h"

#include "settings/blocks/SButton.h"
#include "settings/blocks/SCard.h"
#include "settings/blocks/SEmpty.h"
#include "settings/blocks/SHeader.h"
#include "settings/blocks/TextFields.h"
#include "settings/sections/SecurityDialogs.h"
#include "settings/sections/SecurityKit.h"
#include "state/Loader.h"
#include "state/SecurityCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/FormDialog.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/RowText.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using seckit::LetterCircle;
using seckit::TextButton;

namespace {

// Leaves the colour unset: the view keeps these labels in a list and restyle() colours them, so a
// new paragraph has to join that list to follow the theme.
QLabel* paragraph(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new ui::PlainLabel(text, parent);
    label->setObjectName(name);
    label->setFont(ui::textFont(14));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// `_edit`'s dialog: four fields filled from the stored contact and the box, ticked at every
// opening.
class TrustedDialog : public FormDialog {
public:
    // The title depends on whether a contact was passed, not on what it holds: a stored contact
    // with blank fields still reads "Edit trusted contact".
    TrustedDialog(const std::optional<TrustedContact>& contact, QWidget* parent)
        : FormDialog(QStringLiteral("trustedDialog"),
                     contact ? QStringLiteral("Edit trusted contact") : QStringLiteral("Add trusted contact"),
                     QStringLiteral("Save"), 420, parent) {
        // Without a contact an empty one stands in, so the fields below are filled the same way
        // for adding and for editing.
        const TrustedContact filled = contact.value_or(TrustedContact{});
        m_name = field(QStringLiteral("trustedName"), QStringLiteral("Name"), QString(), filled.name);
        m_relationship = field(QStringLiteral("trustedRelationship"), QStringLiteral("Relationship"),
                               QStringLiteral("Sister, friend, partner"), filled.relationship);
        m_email = field(QStringLiteral("trustedEmail"), QStringLiteral("Email"), QString(), filled.email);
        // The hint guides on-screen keyboards and other input methods; it checks nothing, so
        // answer() can hold text that is no email address.
        m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        m_phone = field(QStringLiteral("trustedPhone"), QStringLiteral("Phone (optional)"), QString(),
                        filled.phone);
        m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        m_over18 = new QCheckBox(QStringLiteral("They are 18 or older"));
        m_over18->setObjectName(QStringLiteral("trustedOver18"));
        m_over18->setFont(ui::textFont(14));
        // Set from a constant, since `contact` is not asked about age: an untick from an earlier
        // opening does not come back.
        m_over18->setChecked(true);
        addWidget(m_over18);
    }

    // The inner braces fill TrustedContact by position: name, relationship, email, phone. All four
    // are texts, so a swapped pair would still compile and save values under the wrong heading.
    ContactAnswer answer() const {
        return {{m_name->text(), m_relationship->text(), m_email->text(), m_phone->text()},
                m_over18->isChecked()};
    }

private:
    QLineEdit* field(const QString& name, const QString& label, const QString& hint, const QString& text) {
        QLineEdit* line = settings::lineField(name, hint, 32767, this);
        line->setText(text);
        addField(label, line);
        return line;
    }

    QLineEdit* m_name;
    QLineEdit* m_relationship;
    QLineEdit* m_email;
    QLineEdit* m_phone;
    QCheckBox* m_over18;
};

// Where the contact stands: loading, a failed load (with its text), or loaded with or without a
// contact.
struct TrustedViewState {
    // Starts as loading, so the constructor can display m_view before the first load has answered.
    LoadStatus status{LoadStatus::Phase::loading};
    std::optional<TrustedContact> contact{};

    // Compares status and contact together; refresh() relies on it to tell a real change from a
    // repeated signal. A field added to this struct joins the comparison by itself.
    bool operator==(const TrustedViewState&) const = default;
};

class TrustedView : public SectionView {
public:
    explicit TrustedView(AppState& state)
        : SectionView(state, {}) {
        setObjectName(QStringLiteral("trustedSection"));
        column()->addWidget(new SHeader(QStringLiteral("Trusted contact"), std::nullopt, this));
        m_paragraphs << paragraph(
            QStringLiteral("trustedIntro"),
            QStringLiteral("Having a trusted contact can make it easier to get support from "
                           "someone who knows you well."),
            this);
        m_paragraphs << paragraph(
            QStringLiteral("trustedWhen"),
            QStringLiteral("If you discuss suicide with Morvik AI in a way that indicates a "
                           "serious safety concern, it will offer helplines and, with your OK, "
                           "email your trusted contact so they can check in with you. They "
                           "must be 18+ to participate."),
            this);
        // Each paragraph is followed by 10 of added space, and the 6 after the loop brings the gap
        // before the content to 16.
        for (QLabel* text : m_paragraphs) {
            column()->addWidget(text);
            column()->addSpacing(10);
        }
        column()->addSpacing(6);

        m_loading = new SEmpty(QStringLiteral("Loading…"), this);
        m_loading->setObjectName(QStringLiteral("loading"));
        column()->addWidget(m_loading);

        // The error text and "Retry" share one parent, so display() shows or hides both with a
        // single call.
        m_failure = new QWidget(this);
        m_failure->setObjectName(QStringLiteral("trustedFailure"));
        auto* failureColumn = new QVBoxLayout(m_failure);
        failureColumn->setContentsMargins(0, 0, 0, 0);
        failureColumn->setSpacing(12);
        m_error = new SEmpty(QString(), m_failure);
        m_error->setObjectName(QStringLiteral("trustedError"));
        failureColumn->addWidget(m_error);
        auto* retry =
            new SButton(QStringLiteral("Retry"), [this] { load(); }, {.icon = QStringLiteral("refresh")});
        retry->setObjectName(QStringLiteral("trustedRetry"));
        failureColumn->addWidget(retry, 0, Qt::AlignLeft);
        column()->addWidget(m_failure);

        m_add =
            new SButton(QStringLiteral("Add contact"), [this] { edit(); }, {.icon = QStringLiteral("add")});
        m_add->setObjectName(QStringLiteral("trustedAdd"));
        column()->addWidget(m_add, 0, Qt::AlignLeft);

        auto* cardBody = new QWidget;
        auto* line = new QHBoxLayout(cardBody);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        // The "?" is a filler: display() hides the card until there is a contact, and sets that
        // contact's letter when it shows one.
        m_avatar = new LetterCircle(22, QStringLiteral("?"), cardBody);
        m_avatar->setObjectName(QStringLiteral("trustedAvatar"));
        line->addWidget(m_avatar);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_name = new ui::PlainLabel(cardBody);
        m_name->setObjectName(QStringLiteral("trustedCardName"));
        m_name->setFont(ui::textFont(16, QFont::DemiBold));
        m_name->setTextFormat(Qt::PlainText);
        m_name->setWordWrap(true);
        m_details = new ui::PlainLabel(cardBody);
        m_details->setObjectName(QStringLiteral("trustedCardDetails"));
        m_details->setFont(ui::textFont(13.5));
        m_details->setTextFormat(Qt::PlainText);
        m_details->setWordWrap(true);
        texts->addWidget(m_name);
        texts->addWidget(m_details);
        // The stretch hands the spare width to the texts, which keeps "Edit" and "Remove" at the
        // right edge and lets long names wrap.
        line->addLayout(texts, 1);
        auto* editButton =
            new TextButton(QStringLiteral("trustedEdit"), QStringLiteral("Edit"), false, cardBody);
        auto* removeButton =
            new TextButton(QStringLiteral("trustedRemove"), QStringLiteral("Remove"), true, cardBody);
        connect(editButton, &QPushButton::clicked, this, [this] { edit(); });
        connect(removeButton, &QPushButton::clicked, this, [this] { remove(); });
        line->addWidget(editButton);
        line->addWidget(removeButton);
        m_card = new SCard(cardBody, this);
        m_card->setObjectName(QStringLiteral("trustedCard"));
        column()->addWidget(m_card);
        column()->addStretch();

        // From here on the order matters. restyle() and display() use the label and box pointers,
        // so all widgets must exist by now, and the view follows the loader before reload()
        // starts, so that no change of the first load goes unnoticed. The loader itself is ready
        // because its member initializer ran before this body.
        ui::followTheme(this, [this] { restyle(); });
        restyle();
        display(m_view);
        follow(m_contact);
        m_contact->reload();
    }

protected:
    void refresh() override {
        // read() has to run before display(), as it looks at the old m_view to decide what a
        // running reload shows.
        const TrustedViewState now = read();
        if (now != m_view) display(now);
    }

private:
    // A reload keeps the contact shown; one after a failure shows "Loading…" again.
    TrustedViewState read() const {
        using Phase = LoadStatus::Phase;
        const LoadStatus& status = m_contact->status();
        // The record is an optional inside an optional: the outer one is empty while no load has
        // delivered, the inner one when the service holds no contact. value_or folds both into "no
        // contact", so a first load that fails is handled without dereferencing an empty record.
        if (status.failed())
            return {.status = {Phase::failed, ui::errText(*m_contact->failure())},
                    .contact = m_contact->record().value_or(std::nullopt)};
        // A ready loader has a record, so the outer optional is dereferenced unchecked; the inner
        // one may still be empty, which leads to "Add contact".
        if (status.ready()) return {.status = {Phase::ready}, .contact = *m_contact->record()};
        // Reached while a load runs. If the last state shown was ready it is returned unchanged,
        // refresh() sees no difference and the card does not flicker. After a failure m_view is
        // not ready, so the line below yields loading.
        if (m_view.status.ready()) return m_view;
        return {.status = {Phase::loading}};
    }

    // The constructor passes m_view itself, which makes the assignment below a harmless
    // self-assignment.
    void display(const TrustedViewState& view) {
        m_view = view;
        m_loading->setVisible(view.status.loading());
        m_failure->setVisible(view.status.failed());
        m_error->setText(ui::rowText(view.status.error, 4));
        // "Add contact" and the card both need a ready status and differ in the contact alone, so
        // they never show together, and neither shows beside the failure box.
        m_add->setVisible(view.status.ready() && !view.contact);
        m_card->setVisible(view.status.ready() && view.contact);
        // With no contact the card keeps its old texts, which is fine because it was hidden just
        // above.
        if (view.contact) {
            m_avatar->setLetter(view.contact->letter());
            m_name->setText(view.contact->name.isEmpty() ? QStringLiteral("—")
                                                         : ui::rowText(view.contact->name, 2));
            m_details->setText(ui::rowText(ui::keptPieces(view.contact->details()), 3));
            // Hidden when empty, so the name is centred beside the avatar without a blank line
            // under it.
            m_details->setVisible(!view.contact->details().isEmpty());
        }
    }

    // A failed load shows its text and "Retry", never "Add contact": saving from there would
    // replace a contact the service may well hold.
    void load() { m_contact->reload(); }

    // `_edit`
    void edit() {
        // The contact on display decides the dialog's kind: "Add contact" is visible only without
        // one, which gives an empty form, while "Edit" sits on the card and passes the contact
        // shown.
        auto* dialog = new TrustedDialog(m_view.contact, this);
        ui::openDialog(dialog, [this, dialog](int result) {
            if (result != QDialog::Accepted) return;
            const ContactAnswer answer = dialog->answer();
            security::saveTrustedContact(state(), answer.contact, answer.over18, this,
                                         [this](security::Failure failure) {
                                             // A failed save ends in a notice without a reload, so
                                             // the view keeps showing what it had before the edit.
                                             if (failure) return ui::toast(this, ui::errText(*failure));
                                             load();
                                         });
        });
    }

    // Removes at once; a failure is not shown and the card stays.
    void remove() {
        security::removeTrustedContact(state(), this, [this](security::Failure failure) {
            // During this reload read() keeps returning the old view, so the card stays until the
            // service answers that no contact is left; then "Add contact" takes its place.
            if (!failure) load();
        });
    }

    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        for (QLabel* text : m_paragraphs)
            ui::setTextColor(text, t.textSecondary);
        ui::setTextColor(m_name, t.text);
        ui::setTextColor(m_details, t.textSecondary);
    }

    // The view is the loader's parent and so owns it. The function is merely stored here and runs
    // at a reload, which is why it may use state() and `this` although the members below are not
    // yet set.
    Loader<std::optional<TrustedContact>>* const m_contact = new Loader<std::optional<TrustedContact>>(
        [this](QObject* context, auto done) {
            security::loadTrustedContact(state(), context, std::move(done));
        },
        this);
    // What is on screen now. display() is the one place that writes it; setting it elsewhere would
    // make refresh() skip a needed redraw.
    TrustedViewState m_view;
    QList<QLabel*> m_paragraphs;
    SEmpty* m_loading;
    QWidget* m_failure;
    SEmpty* m_error;
    SButton* m_add;
    SCard* m_card;
    LetterCircle* m_avatar;
    QLabel* m_name;
    QLabel* m_details;
};

} // namespace

// TrustedDialog is local to this file, so code elsewhere gets it as a plain QDialog.
QDialog* makeTrustedContactDialog(const std::optional<TrustedContact>& contact, QWidget* parent) {
    return new TrustedDialog(contact, parent);
}

// Listing the section builds no widgets and loads nothing: the function at the end makes the view,
// and its constructor starts the load.
SettingsSection trustedContactSection() {
    return {QStringLiteral("trusted"), QStringLiteral("Trusted contact"), QStringLiteral("support"),
            QStringLiteral("emergency contact check in"),
            [](AppState& state) -> QWidget* { return new TrustedView(state); }};
}
