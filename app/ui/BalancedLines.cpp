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

// Re-centres the label's text whenever the label is shown, resized or given another font.
class Balancer : public QObject {
public:
    explicit Balancer(QLabel* label)
        : QObject(label)
        , m_label(label) {
        setObjectName(QStringLiteral("ui::Balancer"));
        label->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange ||
            event->type() == QEvent::Show)
            balance();
        return false;
    }

private:
    void balance() {
        const int width = m_label->width();
        const int fit = balancedWidth(m_label->text(), m_label->font(), width);
        const int side = std::max(0, (width - fit) / 2);
        if (m_label->contentsMargins() != QMargins(side, 0, side, 0))
            m_label->setContentsMargins(side, 0, side, 0);
    }

    QLabel* m_label;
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
