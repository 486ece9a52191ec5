#pragma once

#include <QTextEdit>

// A plain multi-line text field that grows with its text from `minLines` to `maxLines` lines and
// scrolls beyond that. Bare, it has no frame or fill (it sits in a box of its own), `padding` is
// the space above and below the text and `lineHeight` scales each line (1.5: half a line more).
// Framed, it has the theme's input frame, fill and padding, Tab moves the focus on, and
// Ctrl+Enter emits submitted() where Enter starts a new line.
class GrowingTextEdit : public QTextEdit {
    Q_OBJECT
public:
    enum class Look { Bare, Framed };

    explicit GrowingTextEdit(QWidget* parent = nullptr, Look look = Look::Bare);

    void setTextFont(const QFont& font, qreal lineHeight = 1.0);
    void setLineRange(int minLines, int maxLines);
    void setPadding(int padding);
    // The text's colour; the hint takes the theme's, which the style sheet derives from its text
    // colour again on every theme change.
    void setTextColor(const QColor& text);
    // Replaces the text and puts the caret at its end.
    void setText(const QString& text);

    // The number of laid-out lines of the text (at least 1).
    int lineCount() const;
    // The height the field takes for its text at its current width.
    int wantedHeight() const;
    // Framed: the height of `lines` lines of text, frame and padding included.
    int heightFor(int lines) const;

Q_SIGNALS:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyLineHeight();
    void fit();

    qreal m_lineHeight = 1.0;
    int m_minLines = 1;
    int m_maxLines = 8;
    int m_padding = 0;
    Look m_look;
};
