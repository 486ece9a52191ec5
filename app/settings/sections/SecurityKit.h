#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QPushButton>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

// Small pieces the security, parental-controls and trusted-contact sections share: a dialog of
// fields, a letter in a circle, a value with a chevron and a flat text button.
namespace seckit {

// A dialog: a heading, content added in order, an optional error line, and "Cancel" beside one
// filled action. By default the action accepts the dialog; a dialog that must stay open while its
// request runs (and show the failure) reacts to actionPressed() instead. Cancel, Escape or closing
// gives no answer. Children: "dialogTitle", name + "Error", name + "Cancel", name + "Action".
class FieldDialog : public QDialog {
    Q_OBJECT
public:
    FieldDialog(const QString& name, const QString& title, const QString& action, int width, QWidget* parent,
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

// A line field whose text shows as bullets.
QLineEdit* hiddenField(const QString& name, QWidget* parent);

// A circle in the secondary surface colour holding a letter in the text colour.
class LetterCircle : public QWidget {
    Q_OBJECT
public:
    LetterCircle(int radius, const QString& letter, QWidget* parent = nullptr);
    void setLetter(const QString& letter);
    QString letter() const { return m_letter; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_radius;
    QString m_letter;
};

// A value in the text colour followed by a muted chevron; the whole of it is one button.
class ValueChevron : public QAbstractButton {
    Q_OBJECT
public:
    explicit ValueChevron(const QString& value, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A flat button drawn as its label, in the text colour or, with `danger`, the danger colour.
class TextButton : public QPushButton {
    Q_OBJECT
public:
    TextButton(const QString& name, const QString& label, bool danger = false, QWidget* parent = nullptr,
               const QString& icon = {});

private:
    void restyle();
    bool m_danger;
    QString m_icon;
};

} // namespace seckit
