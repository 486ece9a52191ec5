#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QPushButton>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

// Small pieces the security, parental-controls and trusted-contact sections share: a hidden
// field, a letter in a circle, a value with a chevron and a flat text button.
namespace seckit {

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
