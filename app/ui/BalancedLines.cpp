#include "BalancedLines.h"

#include <QEvent>
#include <QLabel>
#include <QTextLayout>
#include <algorithm>

namespace ui {

namespace {

int lineCount(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

// Narrows the label's text to its balanced width whenever the label is shown, resized, given
// another font or another text (seen at its next paint), keeping the margins it had: centred
// text keeps to the middle, other text to its leading side.
class Balancer : public QObject {
public:
    explicit Balancer(QLabel* label)
        : QObject(label)
        , m_label(label)
        , m_base(label->contentsMargins()) {
        setObjectName(QStringLiteral("ui::Balancer"));
        label->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::FontChange:
        case QEvent::Show:
            balance();
            return false;
        case QEvent::Paint:
            // A new text: this picture would show it at the old margins; the next one follows.
            return m_label->text() != m_text && balance();
        default:
            return false;
        }
    }

private:
    // Whether the margins changed.
    bool balance() {
        m_text = m_label->text();
        const int room = m_label->width() - m_base.left() - m_base.right();
        const int spare = std::max(0, room - balancedWidth(m_text, m_label->font(), room));
        QMargins margins = m_base;
        if (m_label->alignment() & Qt::AlignHCenter) {
            margins.setLeft(m_base.left() + spare / 2);
            margins.setRight(m_base.right() + spare / 2);
        } else if (m_label->alignment() & Qt::AlignRight) {
            margins.setLeft(m_base.left() + spare);
        } else {
            margins.setRight(m_base.right() + spare);
        }
        if (m_label->contentsMargins() == margins) return false;
        m_label->setContentsMargins(margins);
        return true;
    }

    QLabel* m_label;
    const QMargins m_base;
    QString m_text;
};

} // namespace

int balancedWidth(const QString& text, const QFont& font, int width) {
    if (width <= 1 || text.isEmpty()) return width;
    const int lines = lineCount(text, font, width);
    if (lines <= 1) return width;
    // The count only grows as the width shrinks: the smallest width that keeps it.
    int lo = width / lines;
    int hi = width;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (lineCount(text, font, mid) <= lines)
            hi = mid;
        else
            lo = mid + 1;
    }
    return hi;
}

void balanceLines(QLabel* label) {
    if (label->findChild<QObject*>(QStringLiteral("ui::Balancer"), Qt::FindDirectChildrenOnly)) return;
    new Balancer(label);
}

} // namespace ui
