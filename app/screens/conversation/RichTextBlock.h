#pragma once
#include "ui/TextColor.h"

#include "ui/TextColor.h"
#include <QColor>
#include <QTextDocument>
#include <QWidget>

#include "ui/TextColor.h"
// One laid-out rich or plain text, drawn without an editor: the block of a markdown answer, the
#include "ui/TextColor.h"
// code of a code block or a reasoning text. Not selectable; links report their target when
#include "ui/TextColor.h"
// clicked, if links are active.
#include "ui/TextColor.h"
class RichTextBlock : public QWidget {
#include "ui/TextColor.h"
    Q_OBJECT
#include "ui/TextColor.h"
public:
#include "ui/TextColor.h"
    explicit RichTextBlock(QWidget* parent = nullptr);
#include "ui/TextColor.h"

#include "ui/TextColor.h"
    // Rich text with the given style sheet and base font.
#include "ui/TextColor.h"
    void setHtml(const QString& html, const QString& css, const QFont& font);
#include "ui/TextColor.h"
    // Plain text in `font` with lines `lineHeight` times the font's height.
#include "ui/TextColor.h"
    void setPlainText(const QString& text, const QFont& font, qreal lineHeight);
#include "ui/TextColor.h"
    // Unwrapped text takes its natural width.
#include "ui/TextColor.h"
    void setWrapping(bool wrap);
#include "ui/TextColor.h"
    void setTextColor(const QColor& color);
#include "ui/TextColor.h"
    // A `width`-wide rule at the left edge in `color`, the text `indent` in from the edge.
#include "ui/TextColor.h"
    void setRule(int width, int indent, const QColor& color);
#include "ui/TextColor.h"
    void setLinksActive(bool active) {
        m_linksActive = active;
    }
#include "ui/TextColor.h"

#include "ui/TextColor.h"
    QString toPlainText() const {
        return m_doc.toPlainText();
    }
#include "ui/TextColor.h"
    // The link target under `pos` (widget coordinates), or the empty text.
#include "ui/TextColor.h"
    QString anchorAt(const QPoint& pos) const;
#include "ui/TextColor.h"
    const QTextDocument& document() const {
        return m_doc;
    }
#include "ui/TextColor.h"

#include "ui/TextColor.h"
    bool hasHeightForWidth() const override {
        return m_wrap;
    }
#include "ui/TextColor.h"
    int heightForWidth(int width) const override;
#include "ui/TextColor.h"
    QSize sizeHint() const override;
#include "ui/TextColor.h"
    QSize minimumSizeHint() const override;
#include "ui/TextColor.h"

#include "ui/TextColor.h"
Q_SIGNALS:
#include "ui/TextColor.h"
    void linkActivated(const QString& href);
#include "ui/TextColor.h"

#include "ui/TextColor.h"
protected:
#include "ui/TextColor.h"
    void paintEvent(QPaintEvent* event) override;
#include "ui/TextColor.h"
    void resizeEvent(QResizeEvent* event) override;
#include "ui/TextColor.h"
    void mouseMoveEvent(QMouseEvent* event) override;
#include "ui/TextColor.h"
    void mousePressEvent(QMouseEvent* event) override;
#include "ui/TextColor.h"
    void mouseReleaseEvent(QMouseEvent* event) override;
#include "ui/TextColor.h"

#include "ui/TextColor.h"
private:
#include "ui/TextColor.h"
    void layoutFor(int width) const;
#include "ui/TextColor.h"
    void contentChanged();
#include "ui/TextColor.h"

#include "ui/TextColor.h"
    mutable QTextDocument m_doc;
#include "ui/TextColor.h"
    QColor m_textColor;
#include "ui/TextColor.h"
    QColor m_ruleColor;
#include "ui/TextColor.h"
    int m_ruleWidth = 0;
#include "ui/TextColor.h"
    int m_indent = 0;
#include "ui/TextColor.h"
    bool m_wrap = true;
#include "ui/TextColor.h"
    bool m_linksActive = true;
#include "ui/TextColor.h"
    QString m_pressedAnchor;
#include "ui/TextColor.h"
};
#include "ui/TextColor.h"
