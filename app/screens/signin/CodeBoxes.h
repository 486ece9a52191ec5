#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class AuthFlow;
class QLineEdit;
class QVariantAnimation;

// Six square boxes over one hidden input for a six-digit code. The input keeps digits only and at
// most six (typed or pasted); every change of the code that leaves six digits runs the completion
// action once.
class CodeBoxes : public QWidget {
    Q_OBJECT
public:
    static constexpr int length = 6;
    static constexpr int gap = 10;

    CodeBoxes(AuthFlow* flow, std::function<void()> complete, QWidget* parent = nullptr);

    // The boxes of a row `width` wide: six squares, `gap` apart, sharing the width equally.
    static QList<QRectF> boxRects(double width);
    // The box that carries the focus border: the next one to fill, or the last one when full.
    static int focusBox(qsizetype codeLength);
    // Digits only, at most six.
    static QString filtered(const QString& text);

    QLineEdit* input() const { return m_input; }
    // How strongly each box shows its focus border now (0 to 1).
    double borderStrength(int box) const { return m_shown[box]; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEdited(const QString& text);
    void animateBorders();

    AuthFlow* m_flow;
    std::function<void()> m_complete;
    QLineEdit* m_input;
    QVariantAnimation* m_animation;
    std::array<double, length> m_from{};
    std::array<double, length> m_shown{};
};
