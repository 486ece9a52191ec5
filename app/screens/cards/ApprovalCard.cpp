/*
 * Draws the approval held by a message and turns the user's choice into JSON decisions, one per
 * requested action, which go to AppState::decide. rebuild replaces the card's widgets from a copy
 * of the approval; refresh skips that while neither the approval nor the interactive flag differs
 * from what was drawn. Approving decides at once, whereas editing and rejecting first go through a
 * dialog opened by ask. The scope picked in the selector is kept in m_scope across rebuilds and
 * read when an approval or edit is sent. An approval may change while a dialog is open, so
 * canDecide is tested again after the answer.
 */
#include "ApprovalCard.h"

#include "ApprovalDialog.h"
#include "CardParts.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/Dialogs.h"
#include "ui/DropBox.h"
#include "ui/Fonts.h"
#include "ui/KeyedRows.h"
#include "ui/NoticeHost.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"
#include "ui/ViewBinding.h"
#include "ui/WrapLayout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <optional>

namespace {

constexpr int maxArgRows = 8;
// The scope value that stands for no standing permission. The header's initial value of m_scope
// spells the same text and has to stay equal to it.
const char* const once = "once";

// The readable name of an action: without its lower-case prefix ("crm_"), blanks for
// underscores, all in lower case.
QString pretty(const QString& name) {
    // The match is greedy and ends at the last underscore reached through lower-case letters and
    // underscores alone: "crm_CREATE_DEAL" loses "crm_" and becomes "create deal".
    static const QRegularExpression prefix(QStringLiteral("^[a-z_]+_"));
    QString text = name;
    if (const QRegularExpressionMatch match = prefix.match(text); match.hasMatch())
        text.remove(0, match.capturedLength());
    // Lower-casing comes after the cut, because capitals are what end the prefix match.
    return text.replace(u'_', u' ').toLower();
}

// What follows "You approved this" when a standing scope was granted.
QString grantSuffix(const std::optional<QString>& grant, const QList<GrantScope>& scopes) {
    if (!grant) return {};
    QString label = *grant;
    // A grant that matches none of the scopes is shown by its raw value; a match replaces it with
    // the scope's label.
    for (const GrantScope& scope : scopes) {
        if (scope.scope == *grant) {
            label = scope.label;
            break;
        }
    }
    return QStringLiteral(" · allowed ") + label;
}

QString headerText(const Approval& approval) {
    if (!approval.decision) return QStringLiteral("Needs your approval");
    const QString& decision = *approval.decision;
    // Any decision other than "approved" and "edited" reads as rejected.
    const QString verb = decision == QLatin1String("approved") ? QStringLiteral("approved")
                         : decision == QLatin1String("edited") ? QStringLiteral("edited and approved")
                                                               : QStringLiteral("rejected");
    // The labels come from the first action, the same one whose scopes the selector offers, so a
    // grant picked there finds its label here.
    const QList<GrantScope> scopes =
        approval.actions.isEmpty() ? QList<GrantScope>{} : approval.actions.first().scopes;
    return QStringLiteral("You ") + verb + QStringLiteral(" this") + grantSuffix(approval.grant, scopes);
}

// A list of plain values (texts, numbers, true/false) reads as "a, b"; an empty list, or one
// holding lists, maps or nulls, stays compact JSON.
std::optional<QString> plainList(const Json& value) {
    if (!value.is_array() || value.empty()) return std::nullopt;
    QStringList parts;
    for (const Json& item : value) {
        if (item.is_string()) {
            parts << json::toQString(item.get<std::string>());
        } else if (item.is_number() || item.is_boolean()) {
            parts << json::valueText(item);
        } else {
            // A single nested or null item gives up the whole list, and argRows then falls back to
            // JSON for it.
            return std::nullopt;
        }
    }
    return parts.join(QStringLiteral(", "));
}

// The arguments worth a row: present, with a text form that is not empty, in the map's order.
// A text is shown as it is, a list of plain values as "a, b", any other value as compact JSON.
std::vector<std::pair<QString, QString>> argRows(const Json& args) {
    std::vector<std::pair<QString, QString>> rows;
    if (!args.is_object()) return rows;
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (it.value().is_null() || json::valueText(it.value()).isEmpty()) continue;
        const QString value = it.value().is_string() ? json::toQString(it.value().get<std::string>())
                                                     : plainList(it.value()).value_or(json::dump(it.value()));
        rows.emplace_back(json::toQString(it.key()).replace(u'_', u' '), value);
    }
    return rows;
}

// One requested action: its readable name and up to eight of its arguments.
class RequestView : public QWidget {
public:
    // The labels take their colours as fixed values here, so a theme change reaches them only
    // because the card rebuilds and makes new views.
    RequestView(const ActionRequest& request, QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("approvalRequest"));
        const KeltoTokens& tokens = KeltoThemeX::tokens();
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(0);
        QLabel* title = cards::exactLabel(pretty(request.name), 13.5, QFont::DemiBold, tokens.text, this);
        title->setObjectName(QStringLiteral("approvalRequestTitle"));
        layout->addWidget(title);
        layout->addSpacing(6);
        const auto rows = argRows(request.args);
        // With eleven arguments, eight get a row and the line below counts 11 - 8 = 3 more.
        for (size_t i = 0; i < rows.size() && i < size_t(maxArgRows); ++i) {
            auto* row = new QWidget(this);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 2, 0, 2);
            line->setSpacing(0);
            QLabel* key = cards::exactLabel(rows[i].first, 12.5, QFont::Normal, tokens.textMuted, row);
            key->setObjectName(QStringLiteral("approvalArgKey"));
            // One fixed width for all keys lines the values up in a column, since each row has a
            // layout of its own.
            key->setFixedWidth(110);
            QLabel* value = cards::exactLabel(rows[i].second, 13, QFont::Normal, tokens.text, row);
            value->setObjectName(QStringLiteral("approvalArgValue"));
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            line->addWidget(key, 0, Qt::AlignTop);
            line->addWidget(value, 1, Qt::AlignTop);
            layout->addWidget(row);
        }
        if (rows.size() > size_t(maxArgRows)) {
            QLabel* more = cards::exactLabel(cards::moreText(qsizetype(rows.size()) - maxArgRows), 12,
                                             QFont::Normal, tokens.textMuted, this);
            more->setObjectName(QStringLiteral("approvalMore"));
            layout->addWidget(more);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override { cards::paintSurface(this, 10); }
};

QPushButton* button(const QString& text, const QString& name, QWidget* parent) {
    auto* made = new QPushButton(text, parent);
    made->setObjectName(name);
    made->setCursor(Qt::PointingHandCursor);
    made->setFont(ui::textFont(14, QFont::Medium));
    return made;
}

} // namespace

// The binding leads to refresh, which compares before drawing. A theme change goes straight to
// rebuild, because the approval is then unchanged and refresh would keep the old colours.
ApprovalCard::ApprovalCard(AppState& state, const ChatMessagePtr& message, bool interactive, QWidget* parent)
    : CardFrame(parent)
    , m_state(state)
    , m_message(message)
    , m_interactive(interactive)
    , m_layout(content())
    , m_binding(new ViewBinding(this, [this] { refresh(); })) {
    setObjectName(QStringLiteral("approvalCard"));
    m_layout->setSpacing(0);
    m_binding->followChanges(&state, &AppState::changed, AppState::Change::conversation);
    m_binding->followMessage(&state, &AppState::messageChanged, message, MessagePart::approval);
    ui::followTheme(this, &ApprovalCard::rebuild);
    rebuild();
}

ApprovalCard::~ApprovalCard() {
    // An open question dies with the card and answers nothing.
    if (m_dialog) {
        // The dialog is a child of the card and would otherwise outlive the card's own members, to
        // be deleted by the base class. Cutting its connections first keeps a signal sent during
        // its destruction from reaching a card that is already being torn down.
        m_dialog->disconnect(this);
        delete m_dialog;
    }
}

void ApprovalCard::setInteractive(bool interactive) {
    if (interactive == m_interactive) return;
    m_interactive = interactive;
    refresh();
}

void ApprovalCard::refresh() {
    const std::optional<Approval>& now = m_message->approval;
    // The flag counts as well as the approval, since the same undecided request is drawn with or
    // without controls. Returning early spares the user a selector and buttons replaced while in
    // use.
    if (now == m_drawn && m_interactive == m_drawnInteractive) return;
    rebuild();
}

// Asks the message itself and not m_drawn, because the drawing can lag behind a decision that was
// just taken.
bool ApprovalCard::canDecide() const {
    return m_message->approval && !m_message->approval->decision;
}

void ApprovalCard::rebuild() {
    ::clearLater(m_layout);
    // The old button goes with the cleared row, and chooseScope writes to m_approve whenever it is
    // set. It stays null if this drawing makes no approve button.
    m_approve = nullptr;
    // A copy, so that refresh can still tell the difference after the message's approval has
    // changed in place.
    m_drawn = m_message->approval;
    m_drawnInteractive = m_interactive;
    update(); // the outline tells decided from undecided
    if (!m_drawn) return;
    const Approval& approval = *m_drawn;
    m_layout->addWidget(header());
    if (approval.tainted) {
        m_layout->addSpacing(8);
        m_layout->addWidget(taintedRow());
    }
    m_layout->addSpacing(10);
    for (const ActionRequest& request : approval.actions) {
        m_layout->addWidget(new RequestView(request, this));
        m_layout->addSpacing(8);
    }
    // A decided or non-interactive card ends here, as a record without controls.
    if (approval.decision || !m_interactive) return;
    // The selector comes before the buttons because it may reset m_scope, from which buttons()
    // words the approve button.
    if (QWidget* scopes = selector()) {
        m_layout->addSpacing(4);
        m_layout->addWidget(scopes);
    }
    if (QWidget* row = buttons()) {
        m_layout->addSpacing(12);
        m_layout->addWidget(row);
    }
}

// Reads m_drawn unchecked, as do selector and buttons; rebuild calls them only once it holds an
// approval.
QWidget* ApprovalCard::header() {
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(cards::iconLabel(QStringLiteral("verified_user"), tokens.accent, 18, row), 0,
                      Qt::AlignVCenter);
    QLabel* text = cards::exactLabel(headerText(*m_drawn), 14, QFont::DemiBold, tokens.text, row);
    text->setObjectName(QStringLiteral("approvalHeader"));
    layout->addWidget(text, 1);
    return row;
}

QWidget* ApprovalCard::taintedRow() {
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Aligned to the top so that the icon stays beside the first line when the text wraps.
    layout->addWidget(cards::iconLabel(QStringLiteral("shield"), tokens.warning, 15, row), 0, Qt::AlignTop);
    QLabel* text = cards::exactLabel(
        QStringLiteral("Zavezive: something this turn read tried to instruct the assistant, so "
                       "this action asks you even if it is normally allowed."),
        12.5, QFont::Normal, tokens.textSecondary, row);
    text->setObjectName(QStringLiteral("approvalTainted"));
    layout->addWidget(text, 1);
    return row;
}

// Offers the scopes of the first action only, since a decision carries one grant however many
// actions it covers. Returns null when there is nothing to choose.
QWidget* ApprovalCard::selector() {
    if (m_drawn->actions.isEmpty() || m_drawn->actions.first().scopes.isEmpty()) {
        // Drops a scope kept from an earlier drawing, so that no grant is sent that the card does
        // not offer.
        m_scope = QLatin1String(once);
        return nullptr;
    }
    const ActionRequest& first = m_drawn->actions.first();
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    auto* line = new QWidget(this);
    auto* flow = new WrapLayout(8, 6, line);
    const QString what = first.description.isEmpty() ? QStringLiteral("this") : first.description;
    QLabel* prompt = cards::exactLabel(QStringLiteral("Allow ") + what + QLatin1Char(':'), 12.5,
                                       QFont::Normal, tokens.textMuted, line);
    prompt->setObjectName(QStringLiteral("approvalScopeLabel"));
    // exactLabel makes labels that wrap; here the prompt has to stay one line beside the selector.
    prompt->setWordWrap(false);
    flow->addWidget(prompt);

    auto* box = new DropBox(line);
    box->setObjectName(QStringLiteral("approvalScope"));
    box->setFont(ui::textFont(13));
    // The application's framed selector, compact to sit on the text line; as wide as its entries.
    box->setStyleSheet(QStringLiteral("QComboBox { padding: 3px 30px 3px 10px; border-radius: 8px; }"
                                      "QComboBox:focus { padding: 2px 29px 2px 9px; }"));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Each entry shows a label and carries the scope value as its data; lookups and choices below
    // go by the data.
    box->addItem(QStringLiteral("just this once"), QString::fromLatin1(once));
    for (const GrantScope& scope : first.scopes) {
        // "once" is the first entry already, and means no standing permission.
        if (scope.scope == QLatin1String(once)) continue;
        // Only the wording changes: with the target "reports" the entry reads "always, for
        // reports", but its data is still "always".
        const bool forTarget =
            scope.scope == QLatin1String("always") && first.target && !first.target->isEmpty();
        box->addItem(forTarget ? QStringLiteral("always, for ") + *first.target : scope.label, scope.scope);
    }
    // Restores the choice made before a rebuild. If that scope is no longer offered, findData
    // gives -1, m_scope falls back to "once" and qMax(0, -1) selects the first entry, so the two
    // stay in step.
    const int shown = box->findData(m_scope);
    if (shown < 0) m_scope = QLatin1String(once);
    box->setCurrentIndex(qMax(0, shown));
    // activated is sent for the user's choice and not for setCurrentIndex, so filling the box does
    // not run chooseScope.
    connect(box, &QComboBox::activated, this,
            [this, box](int index) { chooseScope(box->itemData(index).toString()); });
    flow->addWidget(box);
    return line;
}

QWidget* ApprovalCard::buttons() {
    const QStringList& allowed = m_drawn->allowedDecisions;
    const bool approves = allowed.contains(QStringLiteral("approve"));
    const bool edits = allowed.contains(QStringLiteral("edit"));
    const bool rejects = allowed.contains(QStringLiteral("reject"));
    // Null lets rebuild leave out the spacing as well as the row.
    if (!approves && !edits && !rejects) return nullptr;
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    auto* row = new QWidget(this);
    auto* flow = new WrapLayout(8, 8, row);
    if (approves) {
        // Made without a text; chooseScope sets it below, once m_approve points to the button, so
        // that it agrees with the kept scope.
        m_approve = button({}, QStringLiteral("approvalApprove"), row);
        ui::fillButton(m_approve, tokens.accent, tokens.bg, QStringLiteral("check"));
        connect(m_approve, &QPushButton::clicked, this, &ApprovalCard::approve);
        flow->addWidget(m_approve);
        chooseScope(m_scope); // its label
    }
    if (edits) {
        QPushButton* edit = button(QStringLiteral("Edit"), QStringLiteral("approvalEdit"), row);
        ui::outlineButton(edit, tokens.text, tokens.border, QStringLiteral("edit"));
        connect(edit, &QPushButton::clicked, this, &ApprovalCard::edit);
        flow->addWidget(edit);
    }
    if (rejects) {
        QPushButton* reject = button(QStringLiteral("Reject"), QStringLiteral("approvalReject"), row);
        ui::outlineButton(reject, tokens.danger, tokens.border, QStringLiteral("close"));
        connect(reject, &QPushButton::clicked, this, &ApprovalCard::reject);
        flow->addWidget(reject);
    }
    return row;
}

// Keeps the scope even when there is no approve button, because an edited approval sends it too.
// An empty value counts as "once".
void ApprovalCard::chooseScope(const QString& scope) {
    m_scope = scope.isEmpty() ? QString::fromLatin1(once) : scope;
    if (m_approve)
        m_approve->setText(m_scope == QLatin1String(once) ? QStringLiteral("Approve")
                                                          : QStringLiteral("Approve and allow"));
}

// The scope value to send as a standing permission, or none for "once".
std::optional<QString> ApprovalCard::chosenGrant() const {
    if (m_scope == QLatin1String(once)) return std::nullopt;
    return m_scope;
}

void ApprovalCard::approve() {
    // An open dialog blocks a second decision beside the one being asked about.
    if (!canDecide() || m_dialog) return;
    QList<Json> decisions;
    for (qsizetype i = 0; i < m_message->approval->actions.size(); ++i)
        decisions << Json{{"type", "approve"}};
    m_state.decide(m_message, decisions, QStringLiteral("approved"), chosenGrant());
}

void ApprovalCard::edit() {
    if (!canDecide() || m_dialog) return;
    editNext(0, {});
}

// Asks about the action at `index`, with `decisions` holding the answers for those before it. Each
// accepted answer calls this again with the next index: two actions give dialogs for 0 and 1, and
// index 2 sends both decisions together. Cancelling any dialog ends the chain and sends nothing.
void ApprovalCard::editNext(qsizetype index, QList<Json> decisions) {
    if (!canDecide()) return;
    const Approval& approval = *m_message->approval;
    if (index >= approval.actions.size()) {
        m_state.decide(m_message, decisions, QStringLiteral("edited"), chosenGrant());
        return;
    }
    const ActionRequest& action = approval.actions.at(index);
    ApprovalDialog::Shape shape;
    shape.title = QStringLiteral("Edit ") + pretty(action.name);
    // Bytes that are not valid UTF-8 are replaced, where the default handler would throw. Two
    // plain arguments print as four lines with the braces, which is three line breaks plus one for
    // minLines.
    shape.text = json::toQString(action.args.dump(2, ' ', false, Json::error_handler_t::replace));
    shape.action = QStringLiteral("Approve edited");
    // At least as tall as the arguments, up to 14 lines.
    shape.minLines = qMin(14, int(shape.text.count(u'\n')) + 1);
    shape.maxLines = 14;
    shape.fieldWidth = 520;
    shape.monospace = true;
    // The name is captured by value, as the reference into the message may no longer hold when the
    // answer comes. The lambda is mutable so that it can extend its own copy of the decisions.
    ask(new ApprovalDialog(shape, this),
        [this, index, decisions, name = action.name](const QString& text) mutable {
            const Json args = json::tryParse(json::toStd(text));
            // Text that does not parse ends the whole edit: earlier answers are dropped and the
            // approval stays undecided.
            if (args.is_discarded()) {
                if (NoticeHost* host = NoticeHost::find(this))
                    host->post({QStringLiteral("That is not valid JSON."), 380, 4000, {}, {}});
                return;
            }
            Json edited = Json::object();
            edited["name"] = json::toStd(name);
            edited["args"] = args; // any JSON value, not only a map
            decisions << Json{{"type", "edit"}, {"edited_action", edited}};
            editNext(index + 1, std::move(decisions));
        });
}

void ApprovalCard::reject() {
    if (!canDecide() || m_dialog) return;
    ApprovalDialog::Shape shape;
    shape.title = QStringLiteral("Reject");
    shape.label = QStringLiteral("Tell the agent what to change (optional)");
    shape.action = QStringLiteral("Reject");
    shape.minLines = 3;
    shape.maxLines = 3;
    ask(new ApprovalDialog(shape, this), [this](const QString& text) {
        // The approval may have been decided or removed while the dialog was open, and the loop
        // below dereferences it.
        if (!canDecide()) return;
        const QString typed = text.trimmed();
        // Blanks alone count as no message, so the agent gets the standard sentence. Every action
        // is rejected with the same text.
        const QString message =
            typed.isEmpty() ? QStringLiteral("The user declined this action. Do not retry it.") : typed;
        QList<Json> decisions;
        for (qsizetype i = 0; i < m_message->approval->actions.size(); ++i)
            decisions << Json{{"type", "reject"}, {"message", json::toStd(message)}};
        m_state.decide(m_message, decisions, QStringLiteral("rejected"));
    });
}

void ApprovalCard::ask(ApprovalDialog* dialog, std::function<void(const QString&)> answered) {
    // Set before the dialog opens, because approve, edit and reject do nothing while it is set.
    m_dialog = dialog;
    ui::openDialog(dialog, [this, dialog, answered = std::move(answered)](int result) {
        const QString text = dialog->text();
        // Cleared before the answer runs, since editNext may open the next dialog through ask;
        // clearing afterwards would lose track of that one.
        m_dialog = nullptr;
        if (result == QDialog::Accepted) answered(text);
    });
}

void ApprovalCard::paintEvent(QPaintEvent*) {
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    // Goes by m_drawn, so the outline agrees with the widgets on the card.
    const bool open = m_drawn && !m_drawn->decision;
    const qreal pen = open ? 1.5 : 1.0;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(open ? tokens.accent : tokens.border, pen));
    painter.setBrush(tokens.bg);
    // A stroke is centred on its path, so moving the path in by half the pen, 0.75 for an open
    // request and 0.5 otherwise, keeps the line inside the widget.
    const qreal inset = pen / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius(), radius());
}
