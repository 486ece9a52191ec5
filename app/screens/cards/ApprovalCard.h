#pragma once

#include "models/Approval.h"
#include "models/ChatMessage.h"
#include "ui/CardFrame.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class AppState;
class ApprovalDialog;
class QComboBox;
class QPushButton;
class QVBoxLayout;
class ViewBinding;

// The approval request of a run: what the agent wants to do and the decisions the service allows
// (approve, once or with a standing scope; edit the arguments and approve; reject with a message).
// The decision goes back through the state, which resumes the run; afterwards the card stays as a
// record of what was decided.
//
// The card shows the approval of `message` (which keeps it alive) and follows the state: a
// decision, or one taken back because the service never got it, is drawn on the next turn.
// Children: "approvalHeader", "approvalTainted", "approvalRequest" (one per action, with
// "approvalRequestTitle", "approvalArgKey", "approvalArgValue" and "approvalMore"),
// "approvalScopeLabel", "approvalScope", "approvalApprove", "approvalEdit", "approvalReject".
class ApprovalCard : public CardFrame {
    Q_OBJECT
public:
    ApprovalCard(AppState& state, const ChatMessagePtr& message, bool interactive, QWidget* parent = nullptr);
    ~ApprovalCard() override;

    // Whether the decision controls may be shown; the message row sets it on each drawing.
    void setInteractive(bool interactive);

    // The value of the scope selector: "once" for no standing permission.
    QString scope() const { return m_scope; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void rebuild();
    QWidget* header();
    QWidget* taintedRow();
    QWidget* selector();
    QWidget* buttons();
    void chooseScope(const QString& scope);
    std::optional<QString> chosenGrant() const;
    bool canDecide() const;

    void approve();
    void edit();
    void editNext(qsizetype index, QList<Json> decisions);
    void reject();
    // Opens a dialog over this card; `answered` runs with its text when the action closed it.
    void ask(ApprovalDialog* dialog, std::function<void(const QString&)> answered);

    AppState& m_state;
    ChatMessagePtr m_message;
    bool m_interactive;
    QString m_scope = QStringLiteral("once");
    // What the card was last drawn from.
    std::optional<Approval> m_drawn;
    bool m_drawnInteractive = false;
    QVBoxLayout* m_layout;
    QPushButton* m_approve = nullptr;
    QPointer<ApprovalDialog> m_dialog;
    ViewBinding* m_binding;
};
