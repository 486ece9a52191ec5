#pragma once

#include <QDialog>
#include <QList>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// A dialog of fields: a heading, content added in order, an optional error line, and "Cancel" beside one
// filled action. By default the action accepts the dialog; a dialog that must stay open while its
// request runs (and show the failure) reacts to actionPressed() instead. Cancel, Escape or closing
// gives no answer. Children: "dialogTitle", name + "Error", name + "Cancel", name + "Action".
class FormDialog : public QDialog {
    Q_OBJECT
public:
    FormDialog(const QString& name, const QString& title, const QString& action, int width, QWidget* parent,
               bool actionAccepts = true);

    // A label over the field and an optional note under it; the first field takes the focus.
    void addField(const QString& label, QLineEdit* field, const QString& note = {});
    // A line of text in the secondary colour.
    QLabel* addText(const QString& name, const QString& text, qreal size);
    void addWidget(QWidget* widget);
    // Shown in the danger colour under the content; none hides it.
    void setError(const std::optional<QString>& error);
    // The action stays off while `field` holds nothing but blanks.
    void requireText(QLineEdit* field);
    // Focuses `field` with its text selected, so that typing again replaces what was refused.
    static void retype(QLineEdit* field);
    QPushButton* actionButton() const { return m_action; }

Q_SIGNALS:
    void actionPressed();

private:
    void restyle();

    QVBoxLayout* m_content;
    QLabel* m_error;
    QPushButton* m_action;
    QList<QLabel*> m_secondary;
    bool m_focused = false;
};
