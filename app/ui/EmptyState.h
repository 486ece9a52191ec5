#pragma once

#include <QWidget>

class QLabel;

// The box shown in place of an empty list, a failure or while loading: a centred text on a faint
// rounded surface that fills the width.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    explicit EmptyState(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    QLabel* m_label;
};
