#pragma once

#include <QTextEdit>

// A plain multi-line text field without frame or fill that grows with its text from `minLines`
// to `maxLines` lines and scrolls beyond that. `padding` is the space above and below the text;
// `lineHeight` scales each line (1.5: half a line more).
class GrowingTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit GrowingTextEdit(QWidget* parent = nullptr);

    void setTextFont(const QFont& font, qreal lineHeight = 1.0);
    void setLineRange(int minLines, int maxLines);
    void setPadding(int padding);
    void setColors(const QColor& text, const QColor& hint);
    // Replaces the text and puts the caret at its end.
    void setText(const QString& text);

    // The number of laid-out lines of the text (at least 1).
    int lineCount() const;
    // The height the field takes for its text at its current width.
    int wantedHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLineHeight();
    void fit();

    qreal m_lineHeight = 1.0;
    int m_minLines = 1;
    int m_maxLines = 8;
    int m_padding = 0;
};
