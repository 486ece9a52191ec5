#pragma once

#include <QFrame>

class QVBoxLayout;

// One framed box: page-coloured fill, a one-pixel border and rounded corners around a column of
// content with the same inner margin on every side.
class CardFrame : public QFrame {
    Q_OBJECT
public:
    explicit CardFrame(QWidget* parent = nullptr, int radius = 14, int margin = 14);

    QVBoxLayout* content() const { return m_content; }
    int radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_radius;
    QVBoxLayout* m_content;
};
