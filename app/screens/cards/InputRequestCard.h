#pragma once

#include <QFrame>
#include <QString>
#include <functional>

class AppState;
class BusyRing;
class QLabel;
class GrowingTextEdit;
class QPushButton;
class QVBoxLayout;
class ViewBinding;

// The question of a task that waits for the user, with an answer field; the answer goes to the
// state, and the task then continues by itself on the service. Used in the conversation (one
// per input request of a message) and on the work screen.
//
// The card counts as answered when it was created answered, when its own answer was accepted, or
// when an input request of the open thread for the same task is marked answered (an answer given
// on another card of that task). An answer that arrives after the card closed is dropped, and
// `onAnswered` with it.
// Children: "inputHeader", "inputQuestion", "inputField", "inputAnswer", "inputNote".
class InputRequestCard : public QFrame {
    Q_OBJECT
public:
    InputRequestCard(AppState& state, const QString& taskId, const QString& title, const QString& question,
                     bool answered, std::function<void()> onAnswered = {}, QWidget* parent = nullptr);

    bool isAnswered() const;
    bool busy() const { return m_busy; }
    // The place that shows the card passes the request's flag again when it redraws.
    void setAnswered(bool answered);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void submit();
    void refresh();
    void rebuild();
    void showBusy();
    bool answeredInThread() const;

    AppState& m_state;
    QString m_taskId;
    QString m_title;
    QString m_question;
    bool m_answered;
    std::function<void()> m_onAnswered;
    bool m_busy = false;
    bool m_done = false;
    bool m_drawnAnswered = false;
    QVBoxLayout* m_layout;
    GrowingTextEdit* m_field = nullptr;
    QPushButton* m_button = nullptr;
    BusyRing* m_ring = nullptr;
    ViewBinding* m_binding;
};
