/*
 * Asks for a statement password, hands it to sources::savePassword and then shows either a saved
 * line or an error. The view follows four members, m_obscured, m_busy, m_saved and m_error:
 * handlers change them and call redraw, which applies them to the widgets. save moves the card
 * from entry to busy, and the callback moves it on to saved or back to entry with an error. A
 * theme switch goes through restyle, which recolours the existing widgets so that the field and
 * its text stay. The payload supplies the heading, the source id and the name used in the
 * follow-up message.
 */
#include "SecretRequest.h"

#include "CardParts.h"
#include "state/AppState.h"
#include "state/SourceCalls.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// "Password for North Bank ••1234 statements": the issuer (or else the institution) when it is a
// text, then the last four digits.
QString heading(const Json& payload) {
    QStringList parts;
    const Json* issuer = json::find(payload, "issuer");
    // The institution is looked up only when no issuer is found; an issuer that is not a text is
    // left out without trying the institution.
    if (!issuer) issuer = json::find(payload, "institution");
    if (issuer && issuer->is_string()) parts << json::toQString(issuer->get<std::string>());
    if (const Json* last4 = json::find(payload, "last4"))
        parts << QStringLiteral("••") + json::valueText(*last4);
    return QStringLiteral("Password for ") + parts.join(u' ') + QStringLiteral(" statements");
}

// The source id comes before the account id. With neither there is nothing to save under, and save
// returns without doing anything.
std::optional<QString> sourceOf(const Json& payload) {
    if (auto source = cards::optText(payload, "source_id")) return source;
    return cards::optText(payload, "account_id");
}

// The source's name for the agent: what stands before " statement password" in the first of the
// title, label, issuer and institution.
QString sourceName(const Json& payload) {
    // Built once and shared by later calls. The dot also matches line breaks, so everything after
    // the phrase goes, on following lines too.
    static const QRegularExpression phrase(QStringLiteral(" statement password.*$"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    for (const char* key : {"title", "label", "issuer", "institution"}) {
        // The first key with a text decides, even when the phrase is not in it; the name is then
        // returned whole. In "North Bank statement password needed" the match starts at 10, so the
        // first ten characters, "North Bank", remain.
        if (auto name = cards::optText(payload, key)) {
            if (const QRegularExpressionMatch match = phrase.match(*name); match.hasMatch())
                name->truncate(match.capturedStart());
            return *name;
        }
    }
    return QStringLiteral("this account");
}

// m_saved is set once and not cleared again, so a saved card keeps its saved line. After a failed
// save the entry row stays with the typed text, ready for another try.
class SecretRequest : public QWidget {
public:
    SecretRequest(AppState& state, const Json& payload, QWidget* parent)
        : QWidget(parent)
        , m_state(state)
        , m_payload(payload) {
        setObjectName(QStringLiteral("secretRequest"));
        // A typed or saved password stays through a theme switch: the card restyles its parts.
        setProperty("restylesItself", true);
        const KeltoTokens& tokens = KeltoThemeX::tokens();
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_heading = cards::exactLabel(heading(payload), 14, QFont::DemiBold, tokens.text, this);
        m_heading->setObjectName(QStringLiteral("secretHeading"));
        layout->addWidget(m_heading);
        // Without a hint no label is made and m_hint stays null, which restyle has to check.
        if (const Json* hint = json::find(payload, "hint")) {
            layout->addSpacing(4);
            m_hint =
                cards::exactLabel(json::valueText(*hint), 12.5, QFont::Normal, tokens.textSecondary, this);
            m_hint->setObjectName(QStringLiteral("secretHint"));
            layout->addWidget(m_hint);
        }
        layout->addSpacing(10);
        layout->addWidget(entryRow());
        layout->addWidget(savedRow());
        m_errorLine = cards::exactLabel({}, 12.5, QFont::Normal, tokens.danger, this);
        m_errorLine->setObjectName(QStringLiteral("secretError"));
        m_errorLine->setContentsMargins(0, 6, 0, 0);
        layout->addWidget(m_errorLine);
        layout->addSpacing(6);
        m_note = cards::exactLabel(
            QStringLiteral("Stored encrypted on the server and used only to open this account's "
                           "statement PDFs. It never appears in the chat."),
            11.5, QFont::Normal, tokens.textMuted, this);
        m_note->setObjectName(QStringLiteral("secretNote"));
        layout->addWidget(m_note);
        ui::followTheme(this, &SecretRequest::restyle);
        redraw();
    }

private:
    // Colours set at creation are set again here from the current tokens. The closing redraw is
    // needed too, since the eye icon takes its colour there.
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::setTextColor(m_heading, t.text);
        if (m_hint) ui::setTextColor(m_hint, t.textSecondary);
        ui::setTextColor(m_errorLine, contrast::textTone(t, t.danger));
        ui::setTextColor(m_note, t.textMuted);
        ui::setTextColor(m_savedText, contrast::textTone(t, t.success));
        m_lock->setPixmap(ui::iconPixmap(QStringLiteral("lock"), t.success, 16, m_lock->devicePixelRatioF()));
        ui::fillButton(m_save, t.accent, t.bg);
        redraw();
    }

private:
    QWidget* entryRow() {
        const KeltoTokens& tokens = KeltoThemeX::tokens();
        m_entry = new QWidget(this);
        auto* row = new QHBoxLayout(m_entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        m_field = new QLineEdit(m_entry);
        m_field->setObjectName(QStringLiteral("secretField"));
        m_field->setFont(ui::textFont(14));
        m_field->setPlaceholderText(QStringLiteral("Statement password"));
        // A secret: no suggestions, no learning, hidden from input methods.
        m_field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                     Qt::ImhNoAutoUppercase);
        m_field->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
        // The action starts with no icon; redraw gives it the icon and tooltip that fit
        // m_obscured.
        m_eye = m_field->addAction(QIcon(), QLineEdit::TrailingPosition);
        m_eye->setObjectName(QStringLiteral("secretEye"));
        connect(m_eye, &QAction::triggered, this, [this] {
            m_obscured = !m_obscured;
            redraw();
        });
        // Return and the button lead to the same save. Return can still arrive while the button is
        // disabled, so the check for a running save sits in save and not just in the button's
        // state.
        connect(m_field, &QLineEdit::returnPressed, this, &SecretRequest::save);
        row->addWidget(m_field, 1);
        m_save = new QPushButton(m_entry);
        m_save->setObjectName(QStringLiteral("secretSave"));
        m_save->setCursor(Qt::PointingHandCursor);
        m_save->setFont(ui::textFont(14, QFont::Medium));
        ui::fillButton(m_save, tokens.accent, tokens.bg);
        connect(m_save, &QPushButton::clicked, this, &SecretRequest::save);
        row->addWidget(m_save);
        return m_entry;
    }

    QWidget* savedRow() {
        const KeltoTokens& tokens = KeltoThemeX::tokens();
        m_savedRow = new QWidget(this);
        auto* row = new QHBoxLayout(m_savedRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        m_lock = cards::iconLabel(QStringLiteral("lock"), tokens.success, 16, m_savedRow);
        row->addWidget(m_lock, 0, Qt::AlignVCenter);
        m_savedText =
            cards::exactLabel(QStringLiteral("Saved securely. It is remembered for next month too."), 13,
                              QFont::Normal, tokens.success, m_savedRow);
        m_savedText->setObjectName(QStringLiteral("secretSaved"));
        row->addWidget(m_savedText, 1);
        return m_savedRow;
    }

    // Can be called at any time once both rows and the error line exist, which is why the
    // constructor calls it last. Calling it again with the same state changes nothing.
    void redraw() {
        m_entry->setVisible(!m_saved);
        m_savedRow->setVisible(m_saved);
        m_field->setEchoMode(m_obscured ? QLineEdit::Password : QLineEdit::Normal);
        m_eye->setIcon(ui::icon(m_obscured ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                                KeltoThemeX::tokens().textSecondary, 20));
        m_eye->setToolTip(m_obscured ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
        m_save->setText(m_busy ? QStringLiteral("Saving…") : QStringLiteral("Save"));
        m_save->setEnabled(!m_busy);
        m_errorLine->setText(m_error.value_or(QString()));
        m_errorLine->setVisible(m_error.has_value());
    }

    void save() {
        const std::optional<QString> source = sourceOf(m_payload);
        // One save at a time; the password is taken exactly as typed.
        if (!source || m_field->text().isEmpty() || m_busy || m_saved) return;
        // The busy state is set and drawn before the request starts, so the callback's reset of
        // m_busy comes after it, however soon the answer arrives. An error from an earlier try is
        // removed at the same time.
        m_busy = true;
        m_error.reset();
        redraw();
        // For the name North Bank and the source a1 this reads "Password saved for North Bank
        // (source a1). Run banking_sync for source_id a1 now." It is built from the name and the
        // id; the password is not part of it.
        const QString followUp = QStringLiteral("Password saved for ") + sourceName(m_payload) +
                                 QStringLiteral(" (source ") + *source +
                                 QStringLiteral("). Run banking_sync for source_id ") + *source +
                                 QStringLiteral(" now.");
        // The state sends the follow-up even when the card has left the screen meanwhile.
        sources::savePassword(m_state, *source, m_field->text(), followUp,
                              [self = QPointer<SecretRequest>(this)](ApiResult<Json> result) {
                                  // The card may be deleted before the answer comes. The QPointer
                                  // is then null, and nothing of the card may be touched.
                                  if (!self) return;
                                  if (result.ok()) {
                                      // setText, unlike clear(), also drops the field's undo history.
                                      self->m_field->setText(QString());
                                      self->m_saved = true;
                                  } else {
                                      // The field is left as it is here, so the user can correct
                                      // the typed password instead of entering it again.
                                      self->m_error = ui::stripHttpPrefix(result.error().text());
                                  }
                                  // Reset on both paths, as the button would otherwise stay
                                  // disabled after a failure.
                                  self->m_busy = false;
                                  self->redraw();
                              });
    }

    AppState& m_state;
    // A copy, because save reads the source and the name from it long after the constructor has
    // returned.
    Json m_payload;
    QWidget* m_entry = nullptr;
    QWidget* m_savedRow = nullptr;
    QLineEdit* m_field = nullptr;
    QAction* m_eye = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_errorLine = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_savedText = nullptr;
    QLabel* m_lock = nullptr;
    bool m_obscured = true;
    bool m_busy = false;
    bool m_saved = false;
    std::optional<QString> m_error;
};

} // namespace

namespace cards {

// The class is local to this source, so callers get it through this function as a plain QWidget.
// As with other Qt widgets, a given parent owns and deletes it.
QWidget* secretRequest(AppState& state, const Json& payload, QWidget* parent) {
    return new SecretRequest(state, payload, parent);
}

} // namespace cards
