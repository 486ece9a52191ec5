#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class AuthFlow;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The base of the sign-in steps' views: one centred column of the shared blocks (head, error
// line, main button, text buttons, terms line) that follows the flow. A step view is made for one
// step and dropped when the step changes, so each step starts with fresh view state.
class StepView : public QWidget {
    Q_OBJECT
public:
    explicit StepView(AuthFlow* flow, QWidget* parent = nullptr);

    AuthFlow* flow() const { return m_flow; }
    // Re-reads the flow; runs on every change of it.
    void refresh();

    // An inline link in a rich-text label.
    static QString link(const QString& href, const QString& label, double px, bool semibold);
    static QString escaped(const QString& text);

protected:
    // The step's own part of refresh().
    virtual void refreshStep() {}

    QVBoxLayout* column() const { return m_column; }
    // The lockup, the title and the subtitle (rich text, so it can carry inline links).
    QLabel* addHead(const QString& title, const QString& subtitle);
    // The error line, shown while the flow has one.
    QLabel* addError();
    // The full-width main button. Disabled without an action, while busy, or while `enabled`
    // says no; shows `busyLabel` while busy when one is given.
    QPushButton* addPrimary(const QString& label, const QString& busyLabel, std::function<void()> action,
                            std::function<bool()> enabled = {});
    QPushButton* addTextButton(const QString& objectName, const QString& label, std::function<void()> action);
    // One line: the lead text, then links to the terms and the privacy pages.
    QLabel* addTerms(const QString& lead);
    // A text input in the look of the steps.
    QLineEdit* makeField(const QString& objectName, const QString& hint);

private:
    void applyStyle();

    AuthFlow* m_flow;
    QVBoxLayout* m_column;
    QLabel* m_error = nullptr;
    QPushButton* m_primary = nullptr;
    QString m_primaryLabel;
    QString m_busyLabel;
    bool m_primaryHasAction = false;
    std::function<bool()> m_primaryEnabled;
};
