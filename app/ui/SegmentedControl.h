#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QAbstractButton;

// A track of pills, one per option in order; the pill of the current value stands out. Every tap,
// on the current pill too, emits picked() with the pill's value; the view decides what changes.
// The pills are named "segment_<value>".
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    using Options = QList<QPair<int, QString>>;
    static constexpr int inset = 3;
    static constexpr int radius = 20;

    explicit SegmentedControl(const Options& options, int current, QWidget* parent = nullptr);

    void setCurrent(int value);
    int current() const { return m_current; }
    QAbstractButton* pill(int value) const;

Q_SIGNALS:
    void picked(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_current;
    QList<QPair<int, QAbstractButton*>> m_pills;
};
